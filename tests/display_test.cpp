// display_test.cpp - the status row, the result row and the error rows on the
// simulated PC: where they are written, in which colours, and where the cursor,
// the window and the colour stand afterwards.
#include <gtest/gtest.h>

#include <string>

#include "display/display.h"
#include "engine/engine.h"
#include "engine/real_text.h"
#include "platform/pc/simulated_pc.h"
#include "platform/platform.h"
#include "popup_screen.h"

namespace {

using namespace SimPc;
using PopupTesting::ColoursOf;
using PopupTesting::TextOf;

Real ValueOf(const char* text, bool negative = false) {
  int length = 0;
  while (text[length] != '\0')
    ++length;
  Real value = RealFromDecimal(text, length);
  return negative ? Negate(value) : value;
}

// The engine's result as ShowResult takes it: the value of the slot taken last.
void SetResult(Real value) {
  ResetSlots();
  SlotValue(NewSlot()) = value;
}

std::string InteriorRow(int row) {
  std::string text =
      TextOf(InteriorLeft, InteriorTop + row - 1, InteriorRight, InteriorTop + row - 1);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

class Display : public ::testing::Test {
protected:
  void SetUp() override {
    ResetMachine();
    InitConsole();
    ClearRegisters();
    ErrorCode = 0;
    TargetRegister = ' ';
    AngleFactor = DegreesFactor;
    // The status row as the frame leaves it: its cells Blue on Cyan, empty.
    for (int column = InteriorLeft; column <= InteriorRight; ++column)
      SetCell(column, StatusRow, ' ', 0x31);
    SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
    SetBackground(Black);
    SetTextColour(LightGray);
  }

  // The attribute later writes get: one character written and read back.
  static uint8_t AttributeInForce() {
    int column = CursorColumn(), row = CursorRow();
    WriteChar('x');
    uint8_t attribute = CellAt(InteriorLeft + column - 1, InteriorTop + row - 1).Attribute;
    MoveCursor(column, row);
    return attribute;
  }
};

TEST_F(Display, StatusRowNamesEachModeAndShowsZInBlueOnCyan) {
  struct {
    Real Factor;
    const char* Name;
  } const cases[] = {
      {RealOne, "RADIANS "}, {DegreesFactor, "DEGREES "}, {GradiansFactor, "GRADIANS"}};
  RegisterOf('Z') = ValueOf("2.5", true);
  for (const auto& c : cases) {
    AngleFactor = c.Factor;
    ShowStatusRows();
    EXPECT_EQ(TextOf(ModeCellColumn, StatusRow, ModeCellColumn + 7, StatusRow), c.Name);
    EXPECT_EQ(TextOf(ZCellColumn, StatusRow, InteriorRight, StatusRow), "-2.5000000000E+00");
    EXPECT_EQ(ColoursOf(InteriorLeft, StatusRow, InteriorRight, StatusRow),
              std::string(InteriorWidth, 'b'));
  }
  // Nothing else of the row is written.
  EXPECT_EQ(TextOf(InteriorLeft, StatusRow, ModeCellColumn - 1, StatusRow), std::string(8, ' '));
  EXPECT_EQ(TextOf(ModeCellColumn + 8, StatusRow, ZCellColumn - 1, StatusRow), std::string(8, ' '));
}

TEST_F(Display, AFactorOfNoModeLeavesTheModeCellAsItWas) {
  ShowStatusRows();
  AngleFactor = ValueOf("57.3");
  RegisterOf('Z') = ValueOf("7");
  ShowStatusRows();
  EXPECT_EQ(TextOf(ModeCellColumn, StatusRow, ModeCellColumn + 7, StatusRow), "DEGREES ");
  EXPECT_EQ(TextOf(ZCellColumn, StatusRow, InteriorRight, StatusRow), " 7.0000000000E+00");
}

TEST_F(Display, StatusRowPutsTheCursorBackCountedInTheWindowOfTheCall) {
  // From the whole screen at (1,1): the first prompt's place, the interior's corner.
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ShowStatusRows();
  EXPECT_EQ(CursorPosition().Column, InteriorLeft);
  EXPECT_EQ(CursorPosition().Row, InteriorTop);

  // From inside the interior, right of the field: the same cell again.
  MoveCursor(InteriorWidth, 3);
  ShowStatusRows();
  EXPECT_EQ(CursorColumn(), InteriorWidth);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorShapeWord(), UnderlineCursor);
  EXPECT_EQ(AttributeInForce(), 0x07); // LightGray on Black, in the interior
}

TEST_F(Display, ResultGoesToZAndTheTargetAndIsWrittenInBothForms) {
  RegisterOf('B') = ValueOf("3");
  TargetRegister = 'B';
  SetResult(ValueOf("2.5", true));
  MoveCursor(1, 2);
  SetTextColour(LightGreen);
  ShowResult();

  EXPECT_EQ(InteriorRow(2), " -2.5                 -2.5000000000E+00");
  // The cells between the two forms are not written.
  EXPECT_EQ(ColoursOf(InteriorLeft, InteriorTop + 1, InteriorLeft + 38, InteriorTop + 1),
            "ggggg" + std::string(17, '.') + std::string(17, 'g'));
  EXPECT_TRUE(RegisterOf('B') == ValueOf("2.5", true));
  EXPECT_TRUE(RegisterOf('Z') == ValueOf("2.5", true));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(AttributeInForce(), 0x07);
}

TEST_F(Display, ResultWithoutATargetChangesZAlone) {
  RegisterOf('A') = ValueOf("4");
  SetResult(ValueOf("1000000000000000"));
  ShowResult();
  EXPECT_EQ(InteriorRow(1), "  1.0000000000E+15     1.0000000000E+15");
  EXPECT_TRUE(RegisterOf('A') == ValueOf("4"));
  EXPECT_TRUE(RegisterOf('Z') == ValueOf("1000000000000000"));
}

TEST_F(Display, ErrorRowsAreRedAndClearTheError) {
  ErrorCode = ErrorDivisionByZero;
  ShowError();
  EXPECT_EQ(InteriorRow(1), "ERROR #2");
  EXPECT_EQ(InteriorRow(2), "  DIVISION BY ZERO");
  EXPECT_EQ(ColoursOf(InteriorLeft, InteriorTop, InteriorLeft + 7, InteriorTop), "rrrrrrrr");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(AttributeInForce(), 0x07);
}

TEST_F(Display, ACodeWithoutAMessageShowsTheNumberRowAlone) {
  for (uint16_t code : {18, 19, 22}) {
    ClearWindow();
    ErrorCode = code;
    ShowError();
    EXPECT_EQ(InteriorRow(1), "ERROR #" + std::to_string(code));
    EXPECT_EQ(InteriorRow(2), "");
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(ErrorCode, 0);
  }
}

} // namespace
