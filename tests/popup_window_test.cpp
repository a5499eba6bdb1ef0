// popup_window_test.cpp - the pop-up's frame, its cycle of lines, scrolling inside
// the interior window and the end of the pop-up, on the simulated PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popup_screen.h"

namespace {

using namespace PopupTesting;
using SimPc::kbAltC;
using SimPc::kbAltM;
using SimPc::kbEnter;
using SimPc::kbEsc;
using SimPc::kbUp;

// Sixteen strings for screen rows 1 to 16, so index n stands for row n + 1; each is 43 cells wide,
// columns 38 to 80. Index 14 is the status row, the one place where a test swaps in another Z
// value.
const std::vector<std::string> FreshWindow = {
    "┌─────────────────────────────────────────┐", "│ ZENTROX Memory resident calculator V2.4 │",
    "├─────────────────────────────────────────┤", "│>                                        │",
    "│                                         │", "│                                         │",
    "│                                         │", "│                                         │",
    "│                                         │", "│                                         │",
    "│                                         │", "│                                         │",
    "│                                         │", "├───────────────────┬─────────────────────┤",
    "│ MODE:  DEGREES    │  Z= 0.0000000000E+00│", "└───────────────────┴─────────────────────┘",
};

// Same shape as FreshWindow, one LetterOf letter per cell. In the status row the divider at column
// 58 keeps the frame colour, so the blue runs are 19 and 21 cells long.
const std::vector<std::string> FreshColours = {
    "###########################################", "#bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb#",
    "###########################################", "#.........................................#",
    "#.........................................#", "#.........................................#",
    "#.........................................#", "#.........................................#",
    "#.........................................#", "#.........................................#",
    "#.........................................#", "#.........................................#",
    "#.........................................#", "###########################################",
    "#bbbbbbbbbbbbbbbbbbb#bbbbbbbbbbbbbbbbbbbbb#", "###########################################",
};

// The rows of the window outside the interior: frame, title and status row.
std::string FixedRows(const std::string& window) {
  std::vector<std::string> rows;
  // Byte positions, not columns: a frame character takes several bytes in UTF-8, so rows are cut
  // at '\n' and not at a fixed width.
  size_t start = 0;
  for (int row = 1; row <= 16; ++row) {
    size_t end = window.find('\n', start);
    std::string text =
        window.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (row <= 3 || row >= 14) rows.push_back(text);
    // After the last row end is npos and start wraps to 0. The loop ends there because the text
    // has exactly 16 rows; with fewer, it would begin again at the first row.
    start = end + 1;
  }
  return Join(rows);
}

using PopupWindow = PopupTest;

TEST_F(PopupWindow, FreshPopupDrawsItsFrameAndPromptsInTheInteriorsUpperLeftCell) {
  // Taken while the screen still holds the fixture's pattern, whose neighbouring cells differ, so
  // a stray write outside the window shows up in the comparison below.
  std::vector<uint16_t> before = SimPc::ScreenWords();
  auto snaps = RunPopup(KeyScript() << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].Window, Join(FreshWindow));
  EXPECT_EQ(snaps[0].Colours, Join(FreshColours));
  // The field begins right of "> ", at screen column 41 of row 4.
  EXPECT_EQ(snaps[0].Cursor.Column, 41);
  EXPECT_EQ(snaps[0].Cursor.Row, 4);
  EXPECT_EQ(snaps[0].CursorShape, UnderlineCursor);
  // Nothing outside the window is touched.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      if (column >= 38 && row <= 16) continue;
      // Cells are stored row by row from 0: column 38 of row 17, just under the window, is 16 * 80
      // + 37 = 1317.
      int i = (row - 1) * 80 + column - 1;
      // ASSERT stops at the first changed cell; EXPECT could report over a thousand of them.
      ASSERT_EQ(snaps[0].Screen[i], before[i]) << "column " << column << ", row " << row;
    }
}

// A plain TEST, because the PopupTest fixture would prepare the default machine; this one needs
// its own setup handed to PrepareMachine.
TEST(PopupWindowMonochrome, TheSameWindowIsDrawnIntoTheMonochromeBuffer) {
  SimPc::MachineSetup setup;
  setup.VideoMode = 7;
  setup.Ega = false;
  PrepareMachine(setup);
  auto snaps = RunPopup(KeyScript() << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].Window, Join(FreshWindow));
  EXPECT_EQ(snaps[0].Colours, Join(FreshColours));
  // Reads video memory directly to prove which buffer was drawn into. Column 38 of row 1 is cell
  // 37, two bytes per cell with the character first, so offset 74 holds the upper left corner.
  EXPECT_EQ(SimPc::PeekByte(0xB000, (0 * 80 + 37) * 2), 0xDA);
}

TEST_F(PopupWindow, ResultRowsAreLightGreenAndErrorRowsRed) {
  auto snaps = RunPopup(KeyScript() << "1+2" << kbEnter << "1/0" << kbEnter << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  // InteriorRows cuts trailing blanks, so a waiting prompt reads ">" and the unused rows are empty
  // strings.
  EXPECT_EQ(Join(snaps[0].Interior), Join({
                                         "> 1+2",
                                         ResultRow("3", "3.0000000000E+00"),
                                         "> 1/0",
                                         "ERROR #2",
                                         "  DIVISION BY ZERO",
                                         ">",
                                         "",
                                         "",
                                         "",
                                         "",
                                     }));
  // The colour covers just the cells written: " 3" gives two green cells, the gap up to column 60
  // stays LightGray, and the blank plus 16 characters of the scientific form give 17 more. This
  // reads the live screen after Esc, where the window is still standing.
  EXPECT_EQ(ColoursOf(39, 4, 79, 9), Join({
                                         ".........................................",
                                         "gg....................ggggggggggggggggg..",
                                         ".........................................",
                                         "rrrrrrrr.................................",
                                         "rrrrrrrrrrrrrrrrrr.......................",
                                         ".........................................",
                                     }));
  // The Z cell shows the last result; the error left it alone.
  EXPECT_EQ(TextOf(59, 15, 79, 15), "  Z= 3.0000000000E+00");
  EXPECT_EQ(ColoursOf(59, 15, 79, 15), "bbbbbbbbbbbbbbbbbbbbb");
}

TEST_F(PopupWindow, AssignmentShowsTheNewZAtTheNextLineStart) {
  auto snaps = RunPopup(KeyScript() << "b=2*3" << kbEnter << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(TextOf(38, 15, 80, 15), "│ MODE:  DEGREES    │  Z= 6.0000000000E+00│");
  // The name was typed in lower case, yet the value lands in register B, and in Z as well.
  EXPECT_EQ(RegisterOf('B'), RealFromInteger(6));
  EXPECT_EQ(RegisterOf('Z'), RealFromInteger(6));
}

TEST_F(PopupWindow, EnterOnABlankLineClearsZ) {
  // RunPopup does not clear registers, so this 7 is what the first snapshot must show; otherwise
  // the later zero would prove nothing.
  RegisterOf('Z') = RealFromInteger(7);
  auto snaps = RunPopup(KeyScript() << Snap << "   " << kbEnter << Snap << kbUp << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(TextOf(59, 15, 79, 15), "  Z= 0.0000000000E+00");
  EXPECT_NE(snaps[0].Window.find("7.0000000000E+00"), std::string::npos);
  EXPECT_EQ(snaps[1].Interior[0], ">");
  EXPECT_EQ(snaps[1].Interior[1], " Register Z cleared");
  // Columns 39 to 57 are the 19 characters of the message, its leading blank included.
  EXPECT_EQ(ColoursOf(39, 5, 57, 5), "ggggggggggggggggggg");
  EXPECT_EQ(snaps[1].Interior[2], ">");
  EXPECT_TRUE(IsZero(RegisterOf('Z')));
  // The blank line became the history.
  EXPECT_EQ(snaps[2].Field, "");
}

TEST_F(PopupWindow, TheTenthRowScrollsTheInteriorOnly) {
  KeyScript script;
  // to_string picks the text overload of KeyScript; a bare int would be pushed as a key code.
  for (int i = 1; i <= 7; ++i)
    script << std::to_string(i) << kbEnter;
  script << Snap << kbEsc;
  auto snaps = RunPopup(script);
  ASSERT_EQ(snaps.size(), 1u);
  std::vector<std::string> expected = FreshWindow;
  expected[14] = "│ MODE:  DEGREES    │  Z= 7.0000000000E+00│";
  EXPECT_EQ(FixedRows(snaps[0].Window), FixedRows(Join(expected)));
  EXPECT_EQ(FixedRows(snaps[0].Colours), FixedRows(Join(FreshColours)));
  // 7 lines of two rows and the prompt: the first five rows scrolled away.
  EXPECT_EQ(Join(snaps[0].Interior), Join({
                                         ResultRow("3", "3.0000000000E+00"),
                                         "> 4",
                                         ResultRow("4", "4.0000000000E+00"),
                                         "> 5",
                                         ResultRow("5", "5.0000000000E+00"),
                                         "> 6",
                                         ResultRow("6", "6.0000000000E+00"),
                                         "> 7",
                                         ResultRow("7", "7.0000000000E+00"),
                                         ">",
                                     }));
  // FixedRows leaves these rows out, so their side borders are checked here. A scroll that took
  // column 38 or 80 along would leave a gap in row 13.
  for (int row = 4; row <= 13; ++row) {
    EXPECT_EQ(TextOf(38, row, 38, row), "│");
    EXPECT_EQ(TextOf(80, row, 80, row), "│");
  }
  EXPECT_EQ(snaps[0].Cursor.Row, 13);
}

TEST_F(PopupWindow, EveryFreshPopupStartsInDegrees) {
  // No PrepareMachine runs between the two pop-ups, so the return to degrees has to come from
  // starting the second one.
  RunPopup(KeyScript() << kbAltM << kbEsc);
  EXPECT_EQ(AngleFactor, RealOne);
  EXPECT_EQ(TextOf(47, 15, 54, 15), "RADIANS ");
  auto snaps = RunPopup(KeyScript() << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(TextOf(47, 15, 54, 15), "DEGREES ");
  EXPECT_TRUE(SameBits(AngleFactor, DegreesFactor));
}

TEST_F(PopupWindow, RegistersSurviveFromOnePopupToTheNext) {
  RunPopup(KeyScript() << "a=5" << kbEnter << kbEsc);
  auto snaps = RunPopup(KeyScript() << "a+1" << kbEnter << Snap << kbEsc);
  EXPECT_EQ(snaps[0].Interior[1], ResultRow("6", "6.0000000000E+00"));
}

TEST_F(PopupWindow, HistoryDoesNotSurviveThePopup) {
  RunPopup(KeyScript() << "1+1" << kbEnter << kbEsc);
  auto snaps = RunPopup(KeyScript() << kbUp << Snap << kbEsc);
  EXPECT_EQ(snaps[0].Field, "");
}

TEST_F(PopupWindow, EscInTheMiddleOfALineEndsThePopupWithoutEvaluatingIt) {
  RegisterOf('Z') = RealFromInteger(4);
  RunPopup(KeyScript() << "12+" << kbEsc);
  // The unfinished line stays as typed, and the empty row below it shows that neither a result nor
  // an error was printed.
  EXPECT_EQ(InteriorRows()[0], "> 12+");
  EXPECT_EQ(InteriorRows()[1], "");
  EXPECT_EQ(RegisterOf('Z'), RealFromInteger(4));
  // The console window is the whole screen again.
  MoveCursor(80, 25);
  EXPECT_EQ(SimPc::CursorPosition().Column, 80);
  EXPECT_EQ(SimPc::CursorPosition().Row, 25);
}

TEST_F(PopupWindow, KeysAheadOfEscAreEditedAndKeysBehindItAreThrownAway) {
  // Everything typed at once, more keys than the BIOS buffer holds.
  SimPc::PushKeys({SimPc::KeyOf('2'), SimPc::KeyOf('*'), SimPc::KeyOf('4'), kbEnter, kbEsc});
  for (int i = 0; i < 20; ++i)
    SimPc::PushKey(SimPc::KeyOf('9'));
  SimPc::PushKeys({SimPc::kbUp, kbAltC, kbEnter});
  // Called directly, without RunPopup's feeding of keys at each wait, so that all 28 keys are
  // queued before the first read. Five are used up to Esc and 23 remain to be discarded.
  CalcPopup();
  EXPECT_EQ(RegisterOf('Z'), RealFromInteger(8));
  EXPECT_EQ(SimPc::KeysInBuffer(), 0);
  EXPECT_EQ(SimPc::KeysQueued(), 0);
  EXPECT_FALSE(KeyWaiting());
  // The third row is the prompt after "2*4" and its result; a 9 read from behind Esc would appear
  // here.
  EXPECT_EQ(InteriorRows()[2], ">");
}

TEST_F(PopupWindow, TheHotKeyInsideThePopupIsAnIgnoredExtendedKey) {
  auto snaps = RunPopup(KeyScript() << "1" << kbAltC << "2" << Snap << kbEsc);
  EXPECT_EQ(snaps[0].Field, "12");
}

TEST_F(PopupWindow, ThePopupWindowStaysOnTheScreenAfterEsc) {
  auto snaps = RunPopup(KeyScript() << "5" << kbEnter << Snap << kbEsc);
  // The left side is read after the pop-up has ended, the right side before Esc. Other tests rely
  // on this when they read the screen once RunPopup has returned.
  EXPECT_EQ(WindowText(), snaps[0].Window);
}

} // namespace
