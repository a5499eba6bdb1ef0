// popup_help_test.cpp - the help page: every row as it stands, in its colours, and
// the screen and the editor afterwards exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popup/help_page.h"
#include "popup_screen.h"

namespace {

using namespace PopupTesting;
using SimPc::kbAltH;
using SimPc::kbEnter;
using SimPc::kbEsc;
using SimPc::kbF1;
using SimPc::kbIns;
using SimPc::kbLeft;
using SimPc::kbUp;

// The whole 80x25 screen while the page is shown. Colours, all on Black: c Cyan,
// B LightBlue, r Red, G Green, . LightGray, L LightRed, m Magenta.
const std::vector<std::string> HelpPageText = {
    "   ┌──────────┬─────────────────────────────────────────────────┬─────────┐     ",
    "   │          │ Zentrox memory resident calculator  VERSION 2.4 │         │     ",
    "   │          └──────────────────╥────────╥─────────────────────┘         │     ",
    "   ├─────────────────────────────╢  HELP  ╟───────────────────────────────┤     ",
    "   │                             ╚════════╝                               │     ",
    "   │    COMMANDS:    UP-ARROW.............Previous expression             │     ",
    "   │                 ALT-M................Change Trig. mode               │     ",
    "   │                 ALT-P................Type result into program        │     ",
    "   │                 ALT-S................Pick a number off the screen    │     ",
    "   │                 ESC..................Return to program               │     ",
    "   │                 HOME.................Move cursor to start of line    │     ",
    "   │                 END..................Move cursor to end of line      │     ",
    "   │                 INSERT...............Toggle Insert/Overwrite modes   │     ",
    "   │                 ENTER................Evaluate expression             │     ",
    "   │    REGISTERS:    A-Y.................Holds result of an expression   │     ",
    "   │                    Assign with  [Reg.]=Expression                    │     ",
    "   │                  Z...................Holds result of last operation  │     ",
    "   │                  Registers can be used in expressions                │     ",
    "   │                       Ex.:   Sin(R-2P)+Log(Z)                        │     ",
    "   │                 To use a negative of an operator, use -X             │     ",
    "   │    FUNCTIONS:   Sin,Cos,Tan,ArcSin,ArcCos,ArcTan,Exp,Ln,Log,Sqrt     │     ",
    "   │    OPERATORS:   *  +  -  /  A^X (A to the X)  N (See above)          │     ",
    "   │            Zentrox keeps all 26 registers until the machine restarts.│     ",
    "   ╞══════════════════════════════════════════════════════════════════════╡     ",
    "   └───────────────── PRESS ANY KEY TO RETURN TO ZENTROX ─────────────────┘     ",
};

// One letter for each of the 80 cells of the 25 rows, at the same place as its character in
// HelpPageText. Blanks have a colour too and are compared, although the eye would not see a
// difference.
const std::vector<std::string> HelpPageColours = {
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "ccccccccccccccccBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBcccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "ccccccccccccccccccccccccccccccccccccrrrrcccccccccccccccccccccccccccccccccccccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "ccccccccGGGGGGGGG.........................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccGGGGGGGGGG........................................................cccccc",
    "cccccccccccccccccccccccc..................................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "cccccccccccccccccccccc....................................................cccccc",
    "ccccccccccccccccccccccccccc...............................................cccccc",
    "ccccccccccccccccccccc.....................................................cccccc",
    "ccccccccGGGGGGGGGG........................................................cccccc",
    "ccccccccGGGGGGGGGG........................................................cccccc",
    "ccccccccccccccccLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLcccccc",
    "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    "ccccccccccccccccccccccmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmcccccccccccccccccccccccc",
};

// Checks the source table itself, without a machine. A row may be made of several pieces in
// different colours, so widths are added up until a piece ends the row.
TEST(HelpPage, EveryRowIsSeventyEightCharactersAndOnlyTheLastHasNoLineEnd) {
  int rows = 0;
  int width = 0;
  for (const Cp437::PieceSource& piece : HelpPageSource) {
    width += Cp437::Length(piece.Text);
    // The last piece is recognised by its address. It has no line end, so without this test the
    // last row would be neither measured nor counted.
    bool last = &piece == &HelpPageSource[Cp437::CountOf(HelpPageSource) - 1];
    if (piece.EndsRow || last) {
      ++rows;
      // The width is in characters on the screen, as Cp437::Length counts them, and must come to
      // 78 for each row, which leaves the last two of the 80 columns unwritten.
      EXPECT_EQ(width, HelpRowWidth) << "row " << rows;
      // True is expected for the rows before the last and false for the last. A line end in the
      // bottom row would scroll the page up and lose its first row.
      EXPECT_EQ(piece.EndsRow, rows < HelpRowCount) << "row " << rows;
      // The next piece starts a new row, so its width must not be added to the finished one.
      width = 0;
    }
  }
  // Catches a row missing or added, which the checks in the loop need not notice when the table is
  // too short.
  EXPECT_EQ(rows, HelpRowCount);
}

using PopupHelp = PopupTest;

TEST_F(PopupHelp, ThePageCoversTheWholeScreenInItsColours) {
  // The snapshot is taken while the page waits for a key. The first ESC closes the page and the
  // second one the calculator.
  auto snaps = RunPopup(KeyScript() << "12" << kbAltH << Snap << kbEsc << kbEsc);
  ASSERT_EQ(snaps.size(), 1u);
  // Text and colours are compared separately, so a failure tells which of the two is wrong, and
  // both cover the whole screen, not just the calculator's window.
  EXPECT_EQ(TextOfWords(snaps[0].Screen), Join(HelpPageText));
  EXPECT_EQ(ColoursOfWords(snaps[0].Screen), Join(HelpPageColours));
  // The cursor is only hidden, not parked: its position still follows the writing, which the next
  // checks rely on.
  EXPECT_EQ(snaps[0].CursorShape, HiddenCursor);
  // Row 25 ends without a line end: nothing scrolled, the cursor is behind it.
  EXPECT_EQ(snaps[0].Cursor.Column, 79);
  EXPECT_EQ(snaps[0].Cursor.Row, 25);
}

TEST_F(PopupHelp, TheScreenAfterThePageIsTheScreenBeforeIt) {
  // ALT-H opens the page and ESC closes it, so these two keys together should leave no trace. The
  // comparison is in a shared helper, which the number picking tests use as well.
  ExpectCoveringPageLeavesTheCalculator(KeyScript() << kbAltH << kbEsc);
}

// An extended key is delivered in two parts, a zero and then the scan code, and the page has to
// take both. "12" is typed but not entered, so a recall of the empty history would show as an
// empty field.
TEST_F(PopupHelp, AnExtendedKeyClosesThePageAndLeavesNoScanCodeBehind) {
  // Were UP-ARROW's scan code left, the editor would recall the blank history.
  for (uint16_t closing : {kbUp, kbF1, kbAltH}) {
    // Each closing key gets its own machine; otherwise the second round would start with the
    // screen and the line of the first.
    PrepareMachine();
    auto snaps = RunPopup(KeyScript() << "12" << kbAltH << closing << Snap << kbEsc);
    ASSERT_EQ(snaps.size(), 1u);
    // The key code is printed in hex on failure to tell which of the closing keys left something
    // behind.
    EXPECT_EQ(snaps[0].Field, "12") << std::hex << closing;
    // Two characters were typed, so the cursor belongs at position 3, as it was before the page
    // opened.
    EXPECT_EQ(snaps[0].CursorPos, 3);
  }
}

// These two keys have a meaning in the editor as well: ESC ends the calculator and ENTER evaluates
// the line. Used on the page they must not reach the editor, so the typed "12" has to be there
// still.
TEST_F(PopupHelp, EscOrEnterOnThePageOnlyClosesThePage) {
  for (uint16_t closing : {kbEsc, kbEnter}) {
    PrepareMachine();
    auto snaps = RunPopup(KeyScript() << "12" << kbAltH << closing << Snap << kbEsc);
    // Had ESC ended the calculator together with the page, no further key would be asked for and
    // the snapshot would be missing.
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].Field, "12");
    EXPECT_EQ(snaps[0].Interior[1], ""); // nothing was evaluated
  }
}

} // namespace
