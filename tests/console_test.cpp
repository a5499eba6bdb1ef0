// console_test.cpp - the text console on the simulated PC: window arithmetic,
// wrapping and scrolling inside the window, attributes, the cursor, the key
// conventions, and the monochrome buffer.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/pc/simulated_pc.h"
#include "platform/platform.h"

namespace {

using namespace SimPc;

// The window used by most tests, in 1-based screen coordinates with both ends included: columns 39
// to 79 are 41 cells and rows 4 to 13 are 10. The literals 41, 42, 10 and 11 in the tests follow
// from these numbers and must change with them.
constexpr uint8_t InteriorLeft = 39, InteriorTop = 4, InteriorRight = 79, InteriorBottom = 13;

class Console : public ::testing::Test {
protected:
  // The reset comes first because InitConsole takes its attribute from the cell under the cursor,
  // so it must already see the fresh machine.
  void SetUp() override {
    ResetMachine();
    InitConsole();
  }

  // Every cell a different character, so a cell that moves or changes shows.
  static void FillWithPattern(uint8_t attribute = 0x07) {
    // The characters run from '!' (33) to 'z' (122), so none is a space and a blanked cell stands
    // out. Cells side by side differ by 1 and cells one above the other by 7, modulo 90. Row 1,
    // column 1 gives 33 + 8, which is ')'.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        SetCell(column, row, static_cast<char>('!' + (row * 7 + column) % 90), attribute);
  }
};

ScreenPosition ScreenCursor() {
  return CursorPosition();
}

// Line breaks stand between rows but not after the last, the form in which ScreenText returns a
// rectangle.
std::string BlankRows(int width, int rows) {
  std::string text;
  for (int row = 0; row < rows; ++row)
    text += (row > 0 ? "\n" : "") + std::string(width, ' ');
  return text;
}

TEST_F(Console, SetWindowPutsTheCursorAtItsUpperLeftCell) {
  SetWindow(38, 1, 80, 16);
  EXPECT_EQ(ScreenCursor().Column, 38);
  EXPECT_EQ(ScreenCursor().Row, 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);

  // MoveCursor and CursorColumn count from the window's corner, CursorPosition from the screen's.
  // Column 43 of a window starting at 38 is screen column 38 + 43 - 1 = 80.
  MoveCursor(43, 16);
  EXPECT_EQ(ScreenCursor().Column, 80);
  EXPECT_EQ(ScreenCursor().Row, 16);
  EXPECT_EQ(CursorColumn(), 43);
  EXPECT_EQ(CursorRow(), 16);
}

TEST_F(Console, RectanglesThatAreEmptyOrLeaveTheScreenAreIgnored) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // One coordinate at a time goes just past its limit, then the right edge lies left of the left
  // one, the bottom above the top, and last the corner is negative.
  const Case cases[] = {
      {0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
      {10, 5, 9, 5},  {10, 5, 10, 4}, {-3, -3, 5, 5},
  };
  for (const Case& c : cases) {
    // The window is set again for each case so that a rectangle wrongly accepted cannot spoil the
    // next one. The cursor is moved off the corner because an accepted SetWindow would send it to
    // the new corner.
    SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
    MoveCursor(3, 2);
    SetWindow(c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    EXPECT_EQ(ScreenCursor().Column, InteriorLeft + 2);
    EXPECT_EQ(ScreenCursor().Row, InteriorTop + 1);
    // The old window is still in force: its last column is still reachable.
    MoveCursor(41, 10);
    // Column 41 of the old window is 39 + 41 - 1 = 79.
    EXPECT_EQ(ScreenCursor().Column, InteriorRight);
  }
}

TEST_F(Console, OneCellWindowIsAccepted) {
  SetWindow(5, 6, 5, 6);
  EXPECT_EQ(ScreenCursor().Column, 5);
  EXPECT_EQ(ScreenCursor().Row, 6);
}

TEST_F(Console, MoveCursorOutsideTheWindowIsIgnored) {
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  MoveCursor(5, 5);
  const ScreenPosition before = ScreenCursor();
  // The window is 41 by 10, so 42 and 11 are the first column and row outside it. Such a move is
  // dropped whole, not clipped to the edge.
  for (auto [column, row] :
       std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {42, 1}, {1, 11}, {-1, -1}}) {
    MoveCursor(column, row);
    EXPECT_EQ(ScreenCursor().Column, before.Column) << column << "," << row;
    EXPECT_EQ(ScreenCursor().Row, before.Row) << column << "," << row;
  }
}

// What the keyboard hook puts back: any screen position the BIOS can hold,
// whatever the window, a coordinate of 0 standing for 256 as in its byte.
TEST_F(Console, PlaceCursorReachesEveryPositionOfTheBios) {
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  struct Case {
    int Column, Row;
    int BiosColumn, BiosRow; // 1-based, as CursorPosition counts
  };
  // The BIOS keeps each coordinate zero-based in one byte: 0 becomes 0 - 1 = 255 in that byte,
  // which reads back as 256. Row 26 and column 81 are just off the visible screen and must still
  // be kept.
  const Case cases[] = {
      {1, 1, 1, 1},     {80, 25, 80, 25}, {InteriorLeft, InteriorTop, InteriorLeft, InteriorTop},
      {1, 26, 1, 26},   {81, 1, 81, 1},   {256, 256, 256, 256},
      {0, 0, 256, 256}, {0, 26, 256, 26},
  };
  for (const Case& c : cases) {
    PlaceCursor(c.Column, c.Row);
    EXPECT_EQ(ScreenCursor().Column, c.BiosColumn) << c.Column << "," << c.Row;
    EXPECT_EQ(ScreenCursor().Row, c.BiosRow) << c.Column << "," << c.Row;
  }
}

TEST_F(Console, TextPastTheRightEdgeContinuesAtColumnOneOfTheNextRow) {
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  const std::string text = "0123456789012345678901234567890123456789ABCDE"; // 45 characters
  WriteText(text.c_str());
  // Four runs of ten digits and the 'A' fill the 41 columns. "BCDE" goes to the next row and
  // leaves the cursor in column 5.
  EXPECT_EQ(ScreenText(InteriorLeft, 4, InteriorRight, 4), text.substr(0, 41));
  EXPECT_EQ(ScreenText(InteriorLeft, 5, InteriorLeft + 3, 5), "BCDE");
  EXPECT_EQ(CellAt(InteriorLeft - 1, 5).Character, ' ');
  EXPECT_EQ(CellAt(InteriorRight + 1, 4).Character, ' ');
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(Console, FillingARowExactlyMovesTheCursorToTheNextRow) {
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  // The wrap happens with the 41st character itself and does not wait for a 42nd.
  WriteText(std::string(41, 'x').c_str());
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(Console, NewLineBelowTheLastRowScrollsTheWindowAlone) {
  // Attribute 0x1E differs from the 0x0A set below, so the row scrolled in can be told from the
  // rows that only moved.
  FillWithPattern(0x1E);
  const std::string before = ScreenText(1, 1, 80, 25);
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  SetTextColour(10);
  SetBackground(0);
  MoveCursor(7, 10);
  WriteNewLine();

  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 10);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
      const bool inside = column >= InteriorLeft && column <= InteriorRight && row >= InteriorTop &&
                          row <= InteriorBottom;
      // ScreenText puts a line break after each row but the last, so a row takes 81 characters,
      // not 80. Column 39 of row 5 is at 4 * 81 + 38 = 362, and adding 81 gives the cell below.
      const size_t cell = static_cast<size_t>((row - 1) * 81 + column - 1);
      if (!inside) {
        EXPECT_EQ(CellAt(column, row).Character, before[cell]);
        EXPECT_EQ(CellAt(column, row).Attribute, 0x1E);
      } else if (row < InteriorBottom) {
        EXPECT_EQ(CellAt(column, row).Character, before[cell + 81]); // the cell below it, before
        EXPECT_EQ(CellAt(column, row).Attribute, 0x1E);
      } else {
        EXPECT_EQ(CellAt(column, row).Character, ' ');
        // The new row takes the colours in force, 10 on 0, while the moved cells above keep their
        // own attributes.
        EXPECT_EQ(CellAt(column, row).Attribute, 0x0A);
      }
    }
  }
}

TEST_F(Console, WritingTheLastCellOfTheWindowScrollsAtOnce) {
  SetWindow(10, 2, 14, 4); // 5 columns, 3 rows
  // Fifteen characters fill the 5 by 3 window. The last one scrolls it straight away, so "aaaaa"
  // is lost and the bottom row is blank before anything more is written.
  WriteText("aaaaabbbbbccccc");
  EXPECT_EQ(ScreenText(10, 2, 14, 4), "bbbbb\nccccc\n" + BlankRows(5, 1));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);
  WriteText("dd");
  EXPECT_EQ(ScreenText(10, 2, 14, 4), "bbbbb\nccccc\ndd   ");
}

TEST_F(Console, AWindowAtTheLowerRightCornerScrollsWithinTheScreen) {
  FillWithPattern();
  const std::string rowAbove = ScreenRow(22);
  // Only columns 70 to 79 are kept, because 'x' replaces column 80 before the row scrolls up.
  const std::string lastRow = ScreenText(70, 25, 79, 25);
  SetWindow(70, 23, 80, 25);
  // This is screen cell (80, 25). Writing 'x' there scrolls the window, so 'y' lands at the start
  // of the new bottom row.
  MoveCursor(11, 3);
  WriteText("xy");
  EXPECT_EQ(ScreenText(70, 24, 80, 25), lastRow + "x\ny" + std::string(10, ' '));
  EXPECT_EQ(ScreenRow(22), rowAbove);
  EXPECT_EQ(CursorColumn(), 2);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(Console, ColoursSetForegroundAndBackgroundApart) {
  struct Step {
    bool background;
    uint8_t colour;
    uint8_t attribute; // the attribute of a cell written afterwards
  };
  // The steps build on each other from 0x07, each changing one half of the attribute and keeping
  // the other. In the last, background 9 is cut to 9 & 7 = 1, which gives 0x1F with the foreground
  // 15 set earlier.
  const Step steps[] = {
      {false, 10, 0x0A}, {true, 3, 0x3A}, {false, 0, 0x30},
      {false, 15, 0x3F}, {true, 0, 0x0F}, {true, 9, 0x1F}, // background keeps 3 bits
  };
  SetTextColour(7);
  SetBackground(0);
  for (const Step& s : steps) {
    if (s.background)
      SetBackground(s.colour);
    else
      SetTextColour(s.colour);
    MoveCursor(1, 1);
    WriteChar('A');
    EXPECT_EQ(CellAt(1, 1).Attribute, s.attribute) << int(s.colour);
  }
}

TEST_F(Console, ClearWindowBlanksOnlyTheWindowInTheCurrentAttribute) {
  FillWithPattern();
  const std::string outsideRow = ScreenRow(3);
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  SetTextColour(7);
  SetBackground(4);
  MoveCursor(5, 5);
  ClearWindow();
  EXPECT_EQ(ScreenRow(3), outsideRow);
  EXPECT_EQ(ScreenText(InteriorLeft, 4, InteriorRight, 13), BlankRows(41, 10));
  // Background 4 is in the high half of the attribute and foreground 7 in the low half.
  EXPECT_EQ(CellAt(InteriorLeft, 4).Attribute, 0x47);
  EXPECT_EQ(CellAt(InteriorRight, 13).Attribute, 0x47);
  // The pattern contains no spaces, so a neighbour that is not blank was not cleared.
  EXPECT_NE(CellAt(InteriorLeft - 1, 4).Character, ' ');
  EXPECT_NE(CellAt(InteriorRight + 1, 13).Character, ' ');
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(Console, ClearToRowEndBlanksFromTheCursorToTheRightEdge) {
  FillWithPattern();
  const std::string before = ScreenRow(6);
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  MoveCursor(30, 3);
  ClearToRowEnd();
  const std::string after = ScreenRow(6);
  // Window column 30 is screen column 68, index 67 or InteriorLeft + 28 in the string. The 12
  // cells from there to column 79 are blanked; index InteriorRight is column 80, outside the
  // window.
  EXPECT_EQ(after.substr(0, InteriorLeft + 28), before.substr(0, InteriorLeft + 28));
  EXPECT_EQ(after.substr(InteriorLeft + 28, 12), std::string(12, ' '));
  EXPECT_EQ(after.substr(InteriorRight), before.substr(InteriorRight));
  EXPECT_EQ(CursorColumn(), 30);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(Console, ControlCharactersAreStoredAsGlyphs) {
  WriteChar('\t');
  WriteText("a\nb\r");
  // Each of the five characters takes one cell and moves the cursor one column; none acts as a
  // tab, line feed or carriage return.
  EXPECT_EQ(ScreenText(1, 1, 5, 1), "\ta\nb\r");
  EXPECT_EQ(CursorColumn(), 6);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(Console, WriteIntegerRightAlignsInItsWidth) {
  struct Case {
    int32_t value;
    int width;
    const char* text;
  };
  // The width is a minimum: shorter numbers are padded on the left, the sign counts as a
  // character, and 123456 in width 3 is not cut. INT32_MIN is included because its positive
  // counterpart does not fit in 32 bits.
  const Case cases[] = {
      {0, 0, "0"},
      {7, 0, "7"},
      {-5, 0, "-5"},
      {42, 5, "   42"},
      {-42, 5, "  -42"},
      {123456, 3, "123456"},
      {INT32_MIN, 0, "-2147483648"},
      {INT32_MAX, 11, " 2147483647"},
  };
  for (const Case& c : cases) {
    MoveCursor(1, 1);
    ClearToRowEnd();
    WriteInteger(c.value, c.width);
    const std::string expected = c.text;
    EXPECT_EQ(ScreenText(1, 1, static_cast<int>(expected.size()), 1), expected);
    EXPECT_EQ(CursorColumn(), static_cast<int>(expected.size()) + 1) << c.text;
  }
}

TEST_F(Console, InitConsoleTakesTheAttributeUnderTheCursor) {
  SetCell(5, 3, 'q', 0x1E);
  // Setting a one-cell window puts the cursor on the prepared cell, where InitConsole then reads
  // 0x1E.
  SetWindow(5, 3, 5, 3);
  InitConsole();
  WriteChar('x');
  EXPECT_EQ(CellAt(5, 3).Character, 'x');
  EXPECT_EQ(CellAt(5, 3).Attribute, 0x1E);
  // The window is the whole screen again.
  MoveCursor(80, 25);
  EXPECT_EQ(ScreenCursor().Column, 80);
  EXPECT_EQ(ScreenCursor().Row, 25);
}

TEST_F(Console, TheCursorIsTheBiosCursorOfPageZero) {
  WriteText("abc");
  // The word holds the zero-based column in its low byte and the row in its high byte: after three
  // characters, column 3 of row 0.
  EXPECT_EQ(PeekWord(0x40, 0x50), 0x0003);
  // Moved by someone else through the BIOS, the console follows.
  Registers regs{};
  // Function 02h sets the cursor. BH, the page, is 0 because the registers start zeroed.
  regs.ax = 0x0200;
  regs.dx = 0x0A14; // row 11, column 21
  RaiseInterrupt(0x10, regs);
  EXPECT_EQ(CursorColumn(), 21);
  EXPECT_EQ(CursorRow(), 11);
}

TEST_F(Console, SetCursorShapeGoesToTheBios) {
  for (CursorShape shape : {BlockCursor, UnderlineCursor, HiddenCursor}) {
    SetCursorShape(shape);
    EXPECT_EQ(CursorShapeWord(), shape);
    EXPECT_EQ(PeekByte(0x40, 0x60), shape & 0xFF); // end line first
    EXPECT_EQ(PeekByte(0x40, 0x61), shape >> 8);
  }
}

TEST_F(Console, MonochromeModeWritesAtB000) {
  // Video mode 7 is the monochrome text mode. InitConsole must run again, since the call in SetUp
  // saw the machine before this reset.
  ResetMachine(MachineSetup{7, false, 0x07});
  InitConsole();
  // A marker in the colour buffer, which would change if the text were also written there.
  PokeWord(0xB800, 0, 0x1234);
  SetTextColour(15);
  WriteText("Hi");
  // The character is the low byte and the attribute the high byte: 'H' is 0x48, in 15 on 0.
  EXPECT_EQ(PeekWord(0xB000, 0), 0x0F48);
  EXPECT_EQ(PeekWord(0xB000, 2), 0x0F69);
  EXPECT_EQ(PeekWord(0xB800, 0), 0x1234);
}

// --- keys ------------------------------------------------------------------

TEST_F(Console, KeysGiveTheirCharacterOrZeroThenTheScanCode) {
  struct Case {
    const char* name;
    uint16_t key;
    std::vector<uint8_t> codes;
  };
  // The low byte decides: 0 marks a key without a character, and E0h does too when a scan code
  // stands above it. With a zero high byte, E0h is an ordinary character and gives one code.
  const Case cases[] = {
      {"letter", KeyOf('a'), {'a'}},
      {"ENTER", kbEnter, {13}},
      {"Alt-C", kbAltC, {0, 0x2E}},
      {"F1", kbF1, {0, 0x3B}},
      {"grey up arrow, stored with E0h", kbGreyUp, {0, 0x48}},
      {"Ctrl-Break", kbCtrlBreak, {3}},
      {"character E0h itself", 0x00E0, {0xE0}},
  };
  for (const Case& c : cases) {
    ClearKeys();
    // The 'z' behind each key shows that neither a code too many nor one too few was delivered.
    PushKeys({c.key, KeyOf('z')});
    for (uint8_t code : c.codes)
      EXPECT_EQ(ReadKeyCode(), code) << c.name;
    EXPECT_EQ(ReadKeyCode(), 'z') << c.name << ": a code too many";
  }
}

TEST_F(Console, ThePendingScanCodeCountsAsAWaitingKey) {
  PushKey(kbUp);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 0);
  // The first read already took the key out of the BIOS buffer, so the scan code still due is held
  // by the console and KeyWaiting must count it.
  EXPECT_EQ(KeysInBuffer(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 0x48);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(Console, KeyWaitingLeavesTheKeyAndNeverWaits) {
  EXPECT_FALSE(KeyWaiting()); // a wait would throw KeyboardStarved
  PushKey(KeyOf('x'));
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 'x');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(Console, DrainingWithKeyWaitingReadsEveryCode) {
  // The last key gives two codes. If KeyWaiting looked at the BIOS buffer alone, the loop would
  // stop before the final 0x23.
  PushKeys({KeyOf('1'), kbF10, kbCtrlBreak, kbAltH});
  std::vector<uint8_t> codes;
  while (KeyWaiting())
    codes.push_back(ReadKeyCode());
  EXPECT_EQ(codes, (std::vector<uint8_t>{'1', 0, 0x44, 3, 0, 0x23}));
}

TEST_F(Console, ReadKeyCodeGoesThroughVector16hFunction00h) {
  std::vector<uint16_t> seen;
  // The old vector is fetched before it is replaced, since the handler passes each call on to it;
  // fetched later, it would lead back to the handler.
  const FarPointer bios = VectorOf(0x16);
  BindHandler({0x0000, 0x9000}, {0x80, 0xFC, 0x00, 0x75}, [&](Registers& regs) {
    seen.push_back(regs.ax);
    CallHandlerAt(bios, regs);
  });
  SetVectorOf(0x16, {0x0000, 0x9000});
  PushKeys({kbAltC});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(ReadKeyCode(), 0x2E);
  // KeyWaiting asks with function 01h and the first read fetches with 00h. The second read makes
  // no call, because the scan code is already held.
  EXPECT_EQ(seen, (std::vector<uint16_t>{0x0100, 0x0000}));
}

TEST_F(Console, AReadWithNoKeyLeftEndsTheTest) {
  // On the simulated PC an endless wait becomes an exception, so a test that reads one key too
  // many fails instead of hanging.
  EXPECT_THROW(ReadKeyCode(), KeyboardStarved);
}

} // namespace
