// popup_pick_test.cpp - picking a number off the program's screen: the numbers
// found on a screen, the text typed for each, the moves between them, the view
// and what it leaves behind, and the number typed into the line as keys would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/real_text.h"
#include "popup/screen_numbers.h"
#include "popup_screen.h"

namespace {

using namespace PopupTesting;
using SimPc::kbAltS;
using SimPc::kbBackspace;
using SimPc::kbDown;
using SimPc::kbEnd;
using SimPc::kbEnter;
using SimPc::kbEsc;
using SimPc::kbF1;
using SimPc::kbGreyRight;
using SimPc::kbHome;
using SimPc::kbIns;
using SimPc::kbLeft;
using SimPc::kbRight;
using SimPc::kbUp;

constexpr uint8_t Highlighted = 0x70;

// A screen of blanks with rows of text from its top row on.
std::vector<uint16_t> ScreenOf(const std::vector<std::string>& rows) {
  std::vector<uint16_t> cells(ScreenCellCount, 0x0720);
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t column = 0; column < rows[row].size() && column < ScreenColumns; ++column)
      cells[row * ScreenColumns + column] =
          static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(rows[row][column]));
  return cells;
}

std::string TextOfNumber(const std::vector<uint16_t>& cells, ScreenNumber number) {
  std::string text;
  for (int i = 0; i < number.Length; ++i)
    text += static_cast<char>(cells[number.Start + i]);
  return text;
}

std::vector<std::string> NumbersOn(const std::vector<uint16_t>& cells) {
  std::vector<std::string> numbers;
  for (ScreenNumber n = FindScreenNumber(cells.data(), 0); n.Length != 0;
       n = FindScreenNumber(cells.data(), n.Start + n.Length))
    numbers.push_back(TextOfNumber(cells, n));
  return numbers;
}

struct Placed {
  int Column;
  const char* Text;
};

// A row with texts at their columns.
std::string Row(std::initializer_list<Placed> texts) {
  std::string row(ScreenColumns, ' ');
  for (const Placed& t : texts)
    row.replace(t.Column - 1, std::string(t.Text).size(), t.Text);
  return row;
}

// A whole screen's rows: blank but for the ones given (1-based).
std::vector<std::string> RowsAt(std::initializer_list<std::pair<int, std::string>> rows) {
  std::vector<std::string> screen(ScreenRows);
  for (const auto& [row, text] : rows)
    screen[row - 1] = text;
  return screen;
}

struct FindCase {
  const char* Name;
  std::vector<std::string> Rows;
  std::vector<std::string> Numbers;
};

TEST(ScreenNumbers, FoundInReadingOrderWithTheirSignsSeparatorsAndExponents) {
  const FindCase cases[] = {
      {"none", {"no digits here", "", "-.,E+"}, {}},
      {"thousands separators", {"Total 1,234.50 due, 1,234,567 paid"}, {"1,234.50", "1,234,567"}},
      {"a comma between other groups",
       {"12,34 1,2345 1234,567 1,234,56"},
       {"12", "34", "1", "2345", "1234", "567", "1,234", "56"}},
      {"a comma after the point", {"1.5,000"}, {"1.5", "000"}},
      {"one point between digits", {"1.2.3 4. .5 6.x"}, {"1.2", "3", "4", "5", "6"}},
      {"a minus after a blank or a sign", {"x = -3 (-2.5) --4 =-1"}, {"-3", "-2.5", "-4", "-1"}},
      {"a minus after a digit, letter or point",
       {"10-3 a-5 .-7 5.-8"},
       {"10", "3", "5", "7", "5", "8"}},
      {"a minus at the start of a row", {"-9"}, {"-9"}},
      {"exponents",
       {"1.5E+03 2e-7 -4.25E-123 6E+1234 7E+ 8E5 9E+1X"},
       {"1.5E+03", "2e-7", "-4.25E-123", "6", "1234", "7", "8", "5", "9E+1"}},
      {"an exponent on separated digits", {"1,500E+02"}, {"1,500E+02"}},
      {"digits touching letters", {"A12B x2y3 COM1"}, {"12", "2", "3", "1"}},
      {"no number goes on into the next row",
       {std::string(78, 'x') + "12", "34", std::string(79, ' ') + "-", "5"},
       {"12", "34", "5"}},
      {"a number in the last cell", RowsAt({{1, "7"}, {25, Row({{80, "8"}})}}), {"7", "8"}},
      {"a number that fills a row", {std::string(80, '9')}, {std::string(80, '9')}},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(NumbersOn(ScreenOf(c.Rows)), c.Numbers);
  }
}

TEST(ScreenNumbers, FoundAlikeFromTheEndOfTheNumberBefore) {
  std::vector<uint16_t> cells = ScreenOf({"  -12,345.6E-05x 7"});
  ScreenNumber first = FindScreenNumber(cells.data(), 0);
  EXPECT_EQ(first.Start, 2);
  EXPECT_EQ(first.Length, 13);
  ScreenNumber second = FindScreenNumber(cells.data(), first.Start + first.Length);
  EXPECT_EQ(second.Start, 17);
  EXPECT_EQ(second.Length, 1);
  EXPECT_EQ(FindScreenNumber(cells.data(), first.Start).Start, first.Start);
  EXPECT_EQ(FindScreenNumber(cells.data(), second.Start + 1).Length, 0);
}

std::string InsertedText(const std::string& shown) {
  std::vector<uint16_t> cells = ScreenOf({shown});
  LineString text;
  text.Clear();
  AppendNumberText(cells.data(), FindScreenNumber(cells.data(), 0), text);
  return std::string(text.Chars, text.Length);
}

TEST(ScreenNumbers, TheTextTypedIsWhatTheCalculatorReadsAsTheNumber) {
  const struct {
    const char* Shown;
    const char* Typed;
  } cases[] = {
      {"42", "42"},
      {"-0012.50", "-0012.50"},
      {"1,234,567.25", "1234567.25"},
      {"1.5E+03", "(1.5*10^3)"},
      {"-2.5e-05", "(-2.5/10^5)"},
      {"1.5000000000E+15", "(1.5*10^15)"},
      {"1.0000000000E-10", "(1/10^10)"},
      {"100E+02", "(100*10^2)"},
      {"12.0E+00", "(12*10^0)"},
      {"0.0E+00", "(0*10^0)"},
      {"1,500.00E+01", "(1500*10^1)"},
      {"7E-123", "(7/10^123)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InsertedText(c.Shown), c.Typed) << c.Shown;
}

// ---------------------------------------------------------------------------
// In the pop-up

// The program's screen: the rows of text from row 1 in LightGray on Black.
void ShowProgram(const std::vector<std::string>& rows) {
  std::vector<uint16_t> cells = ScreenOf(rows);
  for (int i = 0; i < ScreenCellCount; ++i)
    SimPc::SetCell(i % ScreenColumns + 1, i / ScreenColumns + 1, static_cast<char>(cells[i]),
                   static_cast<uint8_t>(cells[i] >> 8));
}

// The text of the highlighted cells of a snapshot's screen.
std::string HighlightedText(const Snapshot& s) {
  std::string text;
  for (uint16_t word : s.Screen)
    if ((word >> 8) == Highlighted) text += static_cast<char>(word);
  return text;
}

constexpr char PickText[] = "Pick a number: arrows move, ENTER takes it, ESC returns";

// cells with a status line in row `row`, in the calculator frame's colours.
std::vector<uint16_t> WithStatusLine(std::vector<uint16_t> cells, int row, const char* text) {
  std::string line = text;
  line.resize(ScreenColumns, ' ');
  for (int i = 0; i < ScreenColumns; ++i)
    cells[(row - 1) * ScreenColumns + i] =
        static_cast<uint16_t>(0x3000 | static_cast<uint8_t>(line[i]));
  return cells;
}

// Numbers at known places; 38 and 4,000 stand where the calculator's window
// covers them, and 6 in the screen's last cell.
const std::vector<std::string> MovesScreen = RowsAt({
    {1, Row({{3, "11"}, {10, "22"}, {20, "33"}, {45, "38"}})},
    {3, Row({{11, "44"}, {60, "4,000"}})},
    {5, Row({{1, "55"}, {21, "66"}})},
    {25, Row({{80, "6"}})},
});

KeyScript KeyList(std::initializer_list<uint16_t> keys) {
  KeyScript script;
  for (uint16_t key : keys)
    script << key;
  return script;
}

TEST(PopupPick, TheMovesChooseTheNumber) {
  const struct {
    const char* Name;
    KeyScript Moves;
    const char* Chosen;
  } cases[] = {
      {"the first number first", KeyList({}), "11"},
      {"RIGHT goes on in reading order", KeyList({kbRight, kbRight, kbRight, kbRight}), "44"},
      {"LEFT goes back", KeyList({kbRight, kbRight, kbLeft}), "22"},
      {"LEFT at the first number stays", KeyList({kbLeft}), "11"},
      {"END, and RIGHT there stays", KeyList({kbEnd, kbRight}), "6"},
      {"HOME after END", KeyList({kbEnd, kbHome}), "11"},
      {"DOWN to the nearest start on the next row with a number", KeyList({kbRight, kbDown}), "44"},
      {"DOWN to a number under the window", KeyList({kbRight, kbRight, kbRight, kbDown}), "4,000"},
      {"DOWN on a tie takes the one further left", KeyList({kbRight, kbDown, kbDown}), "55"},
      {"UP to the nearest start on the row above", KeyList({kbEnd, kbLeft, kbUp}), "44"},
      {"UP from the last cell", KeyList({kbEnd, kbUp}), "66"},
      {"UP from the first row stays", KeyList({kbRight, kbUp}), "22"},
      {"DOWN from the last row stays", KeyList({kbEnd, kbDown}), "6"},
      {"grey arrow keys move too", KeyList({kbGreyRight}), "22"},
      {"other keys are ignored", KeyList({kbRight, kbF1, kbBackspace, kbIns, SimPc::KeyOf('x')}),
       "22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PrepareMachine();
    ShowProgram(MovesScreen);
    auto snaps = RunPopup(KeyList({kbAltS}) + c.Moves + (KeyScript() << Snap << kbEsc << kbEsc));
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(HighlightedText(snaps[0]), c.Chosen);
  }
}

// While the view is up: the program's screen whole (the saved copy, the window
// not on it), the chosen number in black on light grey (light grey on black
// where it had that already), the status line in the bottom row, or in the top
// one while the number stands in the bottom row; the cursor hidden.
TEST(PopupPick, TheViewIsTheProgramsScreenWithTheNumberAndTheStatusLine) {
  PrepareMachine();
  ShowProgram(MovesScreen);
  SimPc::SetCell(10, 1, '2', Highlighted); // "22" at 10, its first cell black on grey already
  std::vector<uint16_t> program = SimPc::ScreenWords();
  auto snaps =
      RunPopup(KeyScript() << "7" << kbAltS << kbRight << Snap << kbEnd << Snap << kbEsc << kbEsc);
  ASSERT_EQ(snaps.size(), 2u);
  for (const Snapshot& s : snaps)
    EXPECT_EQ(s.CursorShape, HiddenCursor);

  std::vector<uint16_t> expected = WithStatusLine(program, ScreenRows, PickText);
  expected[9] = 0x0700 | '2';
  expected[10] = (Highlighted << 8) | '2';
  EXPECT_EQ(snaps[0].Screen, expected);

  // The last cell chosen: the status line moves to the top row.
  expected = WithStatusLine(program, 1, PickText);
  expected[ScreenCellCount - 1] = (Highlighted << 8) | '6';
  EXPECT_EQ(snaps[1].Screen, expected);
}

TEST(PopupPick, EscGivesTheCalculatorBackAsItWas) {
  PrepareMachine();
  ShowProgram(MovesScreen);
  ExpectCoveringPageLeavesTheCalculator(KeyScript() << kbAltS << kbDown << kbRight << kbEsc);
}

TEST(PopupPick, AScreenWithoutANumberSaysSoUntilAKey) {
  for (uint16_t closing : {kbEnter, kbUp, kbF1}) {
    PrepareMachine();
    ShowProgram({"no digits", "here"});
    auto snaps =
        RunPopup(KeyScript() << "12" << Snap << kbAltS << Snap << closing << Snap << kbEsc);
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(snaps[1].Screen, WithStatusLine(ScreenOf({"no digits", "here"}), ScreenRows,
                                              "No number on this screen"));
    // The key is gone, scan code and all: the line is as it was.
    EXPECT_EQ(snaps[2].Screen, snaps[0].Screen);
    EXPECT_EQ(snaps[2].Field, "12");
    EXPECT_EQ(snaps[2].CursorPos, 3);
  }
}

// The chosen number goes into the line exactly as its text typed would: the
// same line, cursor, mode and screen, in overwrite and insert mode, at the end
// of the field and with the field full.
TEST(PopupPick, EnterTypesTheNumberIntoTheLineAsKeysWould) {
  const struct {
    const char* Name;
    KeyScript Before;
  } cases[] = {
      {"an empty line", KeyScript()},
      {"after an operator", KeyScript() << "2*"},
      {"over a line in overwrite mode", KeyScript() << "abcdefgh" << kbHome << kbRight},
      {"into a line in insert mode", KeyScript() << "2+" << kbIns << "+1" << kbLeft << kbLeft},
      {"at the end of the field", KeyScript() << std::string(35, 'x')},
      {"into a full field in insert mode", KeyScript()
                                               << std::string(34, 'x') << kbHome << kbIns << "y"},
      {"with the cursor behind the field",
       (KeyScript() << "ab" << kbIns) + Repeat(kbRight, 40) + (KeyScript() << "X")},
  };
  const std::vector<std::string> screen = {Row({{5, "Total:"}, {12, "-1,234.5E+02"}, {40, "7"}})};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PrepareMachine();
    ShowProgram(screen);
    auto typed = RunPopup(c.Before + (KeyScript() << "(-1234.5*10^2)" << Snap << kbEsc));
    PrepareMachine();
    ShowProgram(screen);
    auto picked = RunPopup(c.Before + (KeyScript() << kbAltS << kbEnter << Snap << kbEsc));
    ASSERT_EQ(typed.size(), 1u);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].Field, typed[0].Field);
    EXPECT_EQ(picked[0].CursorPos, typed[0].CursorPos);
    EXPECT_EQ(picked[0].InsertMode, typed[0].InsertMode);
    EXPECT_EQ(picked[0].Screen, typed[0].Screen);
    EXPECT_EQ(picked[0].Cursor.Column, typed[0].Cursor.Column);
  }
}

// Each number shown in scientific form, picked and evaluated, is the number
// shown wherever the calculator can compute it as ten to a power (up to about
// 5.5E+34 in magnitude, down to 1E-34); beyond, an error and never another
// value.
TEST(PopupPick, APickedNumberWithAnExponentHasTheValueShown) {
  for (const char* mantissa : {"1.2345678901", "-9.9999999999", "1.0000000000"}) {
    for (int exponent = -40; exponent <= 40; ++exponent) {
      char shown[32];
      snprintf(shown, sizeof shown, "%sE%c%02d", mantissa, exponent < 0 ? '-' : '+',
               exponent < 0 ? -exponent : exponent);
      SCOPED_TRACE(shown);
      PrepareMachine();
      ShowProgram({Row({{3, shown}})});
      auto snaps = RunPopup(KeyScript() << kbAltS << kbEnter << kbEnter << Snap << kbEsc);
      ASSERT_EQ(snaps.size(), 1u);
      if (snaps[0].Interior[1].rfind("ERROR", 0) == 0) {
        EXPECT_TRUE(exponent < -34 || exponent >= 34) << snaps[0].Interior[1];
      } else {
        char value[ScientificWidth];
        FormatScientific(RegisterOf('Z'), value);
        std::string expected = std::string(mantissa[0] == '-' ? "" : " ") + shown;
        EXPECT_EQ(std::string(value, ScientificWidth), expected);
      }
    }
  }
}

// On a CGA every cell of the view is written inside a retrace.
TEST(PopupPick, ACgaShowsNoSnow) {
  PrepareMachine({3, false});
  ShowProgram(MovesScreen);
  SimPc::VideoAccessRecord record;
  int starved = 0;
  SimPc::OnKeyboardStarved([&] {
    if (starved++ == 0) {
      SimPc::ResetVideoAccesses();
      for (uint16_t key : {kbAltS, kbRight, kbDown, kbEnd, kbEsc})
        SimPc::PushKey(key);
    } else {
      record = SimPc::VideoAccesses();
      SimPc::PushKey(kbEsc);
    }
  });
  SavePopupScreen();
  CalcPopup();
  SimPc::OnKeyboardStarved(nullptr);
  EXPECT_GT(record.Accesses, ScreenCellCount);
  EXPECT_EQ(record.Snow, 0);
}

} // namespace
