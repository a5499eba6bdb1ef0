// popup_editor_test.cpp - the line editor: every editing key, the field limits,
// the cursor shapes, the one-line history and the angle-mode key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popup_screen.h"

namespace {

using namespace PopupTesting;
using SimPc::kbAltM;
using SimPc::kbBackspace;
using SimPc::kbDel;
using SimPc::kbEnd;
using SimPc::kbEnter;
using SimPc::kbEsc;
using SimPc::kbF1;
using SimPc::kbGreyLeft;
using SimPc::kbHome;
using SimPc::kbIns;
using SimPc::kbLeft;
using SimPc::kbRight;
using SimPc::kbUp;

// Keys gives a script of typed text and Key one of a single key code; the case tables join such
// pieces with +.
KeyScript Keys(const std::string& text) {
  return KeyScript() << text;
}
KeyScript Key(uint16_t key) {
  return KeyScript() << key;
}

// One run of the editor: the keys to press and the state expected just before the closing ESC.
// CursorPos counts from 1, and 39 is the place behind the last visible character.
struct EditCase {
  const char* Name;
  KeyScript Script;
  std::string Field; // characters 1 to 38 of InputLine, trailing blanks cut
  int CursorPos;
  bool InsertMode;
  uint16_t Shape;
};

// Used to fill the field up to its limits and to write the blank gaps in the expected lines.
std::string Times(char c, int count) {
  return std::string(count, c);
}

// The parts one after the other. Appended, not "x" + Times(...): GCC 12 reports
// a false overlap (-Wrestrict) in the insert at 0 of that operator+ when
// optimising.
std::string Line(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts)
    line += part;
  return line;
}

TEST(PopupEditorKeys, EachKeyAndTheFieldLimits) {
  // Overwriting stops with the cursor at 38, so 40 keystrokes leave 37 characters. Inserting can
  // fill position 38 and move the cursor to 39, where only moving keys still act: "ab", 35 blanks
  // and "X" make 38 characters. With 36 characters an insertion still shifts the line; with 37 the
  // typed character replaces the one under the cursor and insert mode is switched off.
  const EditCase cases[] = {
      {"typed characters overwrite", Keys("abc"), "abc", 4, false, UnderlineCursor},
      {"overwrite stops at 37 characters from an empty line", Repeat(SimPc::KeyOf('x'), 40),
       Times('x', 37), 38, false, UnderlineCursor},
      {"overwrite replaces the character under the cursor", Keys("abc") + Key(kbHome) + Keys("X"),
       "Xbc", 2, false, UnderlineCursor},
      {"insert puts characters before the cursor",
       Keys("abc") + Key(kbHome) + Key(kbIns) + Keys("XY"), "XYabc", 3, true, BlockCursor},
      {"INSERT twice is overwrite again",
       Key(kbIns) + Key(kbIns) + Keys("ab") + Key(kbHome) + Keys("X"), "Xb", 2, false,
       UnderlineCursor},
      {"insert while the last character stands at 36",
       Keys(Times('a', 36)) + Key(kbHome) + Key(kbIns) + Keys("Y"), Line({"Y", Times('a', 36)}), 2,
       true, BlockCursor},
      {"a full field falls back to overwrite",
       Keys(Times('a', 37)) + Key(kbHome) + Key(kbIns) + Keys("Y"), Line({"Y", Times('a', 36)}), 2,
       false, UnderlineCursor},
      {"insert at position 38 leaves the cursor at 39",
       Keys("ab") + Key(kbIns) + Repeat(kbRight, 40) + Keys("X"), Line({"ab", Times(' ', 35), "X"}),
       39, true, BlockCursor},
      {"at 39 BS, DEL and characters do nothing",
       Keys("ab") + Key(kbIns) + Repeat(kbRight, 40) + Keys("X") + Key(kbBackspace) + Key(kbDel) +
           Keys("Y"),
       Line({"ab", Times(' ', 35), "X"}), 39, true, BlockCursor},
      {"LEFT-ARROW brings the cursor back from 39",
       Keys("ab") + Key(kbIns) + Repeat(kbRight, 40) + Keys("X") + Key(kbLeft),
       Line({"ab", Times(' ', 35), "X"}), 38, true, BlockCursor},
      {"BS deletes the character left of the cursor", Keys("abc") + Key(kbLeft) + Key(kbBackspace),
       "ac", 2, false, UnderlineCursor},
      {"BS at position 1 does nothing", Keys("ab") + Key(kbHome) + Key(kbBackspace), "ab", 1, false,
       UnderlineCursor},
      {"BS in insert mode shows the block cursor", Keys("abc") + Key(kbIns) + Key(kbBackspace),
       "ab", 3, true, BlockCursor},
      {"DEL deletes the character under the cursor", Keys("abc") + Key(kbHome) + Key(kbDel), "bc",
       1, false, UnderlineCursor},
      {"DEL behind the last character does nothing", Keys("abc") + Key(kbDel), "abc", 4, false,
       UnderlineCursor},
      {"DEL pulls the rest of the line left",
       Keys("a b c") + Key(kbHome) + Key(kbRight) + Key(kbDel), "ab c", 2, false, UnderlineCursor},
      {"LEFT-ARROW stops at 1", Keys("ab") + Repeat(kbLeft, 5), "ab", 1, false, UnderlineCursor},
      {"RIGHT-ARROW stops at 38", Repeat(kbRight, 50), "", 38, false, UnderlineCursor},
      {"the grey arrow keys act like the others", Keys("ab") + Key(kbGreyLeft), "ab", 2, false,
       UnderlineCursor},
      {"HOME goes to position 1", Keys("abc") + Key(kbHome), "abc", 1, false, UnderlineCursor},
      {"END on a blank line goes to position 1", Repeat(kbRight, 5) + Key(kbEnd), "", 1, false,
       UnderlineCursor},
      {"END goes behind the last character", Keys("12+3") + Key(kbHome) + Key(kbEnd), "12+3", 5,
       false, UnderlineCursor},
      {"END behind a character at 38 goes to 39",
       Keys("a") + Key(kbIns) + Repeat(kbRight, 40) + Keys("X") + Key(kbHome) + Key(kbEnd),
       Line({"a", Times(' ', 36), "X"}), 39, true, BlockCursor},
      {"INSERT shows the block cursor", Key(kbIns), "", 1, true, BlockCursor},
      {"other extended keys do nothing",
       Keys("ab") + Key(kbF1) + Key(SimPc::kbPgUp) + Key(SimPc::kbDown), "ab", 3, false,
       UnderlineCursor},
      {"control characters are typed like any other", Keys("\t1"), "\t1", 3, false,
       UnderlineCursor},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case needs a fresh machine, or the line, the mode and the screen of the case before
    // would still be there.
    PrepareMachine();
    // The snapshot is placed behind the case's last key, and ESC then ends the pop-up so that
    // RunPopup returns.
    auto snaps = RunPopup(c.Script + (KeyScript() << Snap << kbEsc));
    // Stops here when the count is wrong, because the next line reads the first snapshot.
    ASSERT_EQ(snaps.size(), 1u);
    const Snapshot& s = snaps[0];
    EXPECT_EQ(s.Field, c.Field);
    EXPECT_EQ(s.CursorPos, c.CursorPos);
    EXPECT_EQ(s.InsertMode, c.InsertMode);
    EXPECT_EQ(s.CursorShape, c.Shape);
    // The field on the screen shows the line, the cursor stands on CursorPos.
    std::string shown = TextOf(41, 4, 78, 4);
    // The screen text comes as UTF-8, so each expected character is converted too; the case with a
    // typed tab depends on it.
    std::string expected;
    for (char ch : c.Field)
      expected += Utf8Of(ch);
    // The field is 38 columns wide and padded with blanks, while the expected text has its
    // trailing blanks cut.
    while (!shown.empty() && shown.back() == ' ')
      shown.pop_back();
    EXPECT_EQ(shown, expected);
    // Position 1 lies in column 41, behind the frame and the prompt. Position 39 gives column 79,
    // one past the field.
    EXPECT_EQ(s.Cursor.Column, 40 + c.CursorPos);
    EXPECT_EQ(s.Cursor.Row, 4);
    // The line always keeps 50 characters.
    EXPECT_EQ(InputLine.Length, LineCapacity);
  }
}

using PopupEditor = PopupTest;

// The line typed so far, "7", is dropped and the prompt stays on its row: the expression is in row
// 4, its result in row 5 and the prompt in row 6. A second UP-ARROW brings the same line again, as
// the history holds just one. Insert mode, switched on before, must be off after the recall.
TEST_F(PopupEditor, UpArrowBringsBackThePreviousLineInOverwriteMode) {
  auto snaps = RunPopup(KeyScript() << "12+3" << kbEnter << kbIns << "7" << kbUp << Snap << kbUp
                                    << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 2u);
  for (const Snapshot& s : snaps) {
    EXPECT_EQ(s.Field, "12+3");
    EXPECT_EQ(s.CursorPos, 1);
    EXPECT_FALSE(s.InsertMode);
    EXPECT_EQ(s.CursorShape, UnderlineCursor);
    EXPECT_EQ(s.Cursor.Column, 41);
    EXPECT_EQ(s.Cursor.Row, 6);
    EXPECT_EQ(s.Interior[2], "> 12+3");
    EXPECT_EQ(s.Interior[3], "");
  }
}

// Nothing has been entered yet, so the history is empty and recalling it wipes the "abc" that was
// being typed.
TEST_F(PopupEditor, UpArrowAsTheFirstKeyRecallsAnEmptyLine) {
  auto snaps = RunPopup(KeyScript() << "abc" << kbUp << Snap << kbEsc);
  EXPECT_EQ(snaps[0].Field, "");
  EXPECT_EQ(snaps[0].Interior[0], ">");
}

// A rejected line goes into the history as well. The recall puts the cursor at position 1, so END
// is needed before the missing parenthesis can be added. The error takes two rows below the line,
// and the corrected line follows in the fourth.
TEST_F(PopupEditor, UpArrowAfterAnErrorBringsTheLineBackForCorrection) {
  auto snaps = RunPopup(KeyScript() << "(1+2" << kbEnter << kbUp << Snap << kbEnd << ")" << kbEnter
                                    << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(snaps[0].Field, "(1+2");
  EXPECT_EQ(Join(snaps[1].Interior), Join({
                                         "> (1+2",
                                         "ERROR #1",
                                         "  PARENTHESES DO NOT MATCH",
                                         "> (1+2)",
                                         ResultRow("3", "3.0000000000E+00"),
                                         ">",
                                         "",
                                         "",
                                         "",
                                         "",
                                     }));
}

TEST_F(PopupEditor, AltMStepsThroughTheAngleModes) {
  // Z gets a known value so that the test can see it in the window after each change of mode.
  RegisterOf('Z') = RealFromInteger(42);
  auto snaps = RunPopup(KeyScript() << kbIns << "ab" << kbLeft << kbAltM << Snap << kbAltM << Snap
                                    << kbAltM << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 3u);
  // The calculator starts in degrees, so the third key comes round to DEGREES again. The names are
  // padded to eight characters: the blank proves that the last letter of GRADIANS is gone when a
  // shorter name replaces it.
  const char* names[] = {"RADIANS ", "GRADIANS", "DEGREES "};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_NE(snaps[i].Window.find(std::string("│ MODE:  ") + names[i]), std::string::npos);
    EXPECT_NE(snaps[i].Window.find("Z= 4.2000000000E+01"), std::string::npos);
    // The cursor is back on the field, with the underline shape even in insert mode.
    EXPECT_EQ(snaps[i].Cursor.Column, 42);
    // "ab" leaves the cursor at position 3 and LEFT-ARROW moves it to 2, which is column 42 of the
    // first prompt row.
    EXPECT_EQ(snaps[i].Cursor.Row, 4);
    EXPECT_EQ(snaps[i].CursorShape, UnderlineCursor);
    EXPECT_TRUE(snaps[i].InsertMode);
    EXPECT_EQ(snaps[i].Field, "ab");
  }
  // After the full round the factor must be the degrees factor again bit for bit, not merely close
  // to it.
  EXPECT_TRUE(SameBits(AngleFactor, DegreesFactor));
}

// The editor accepts the tab as a character, here at position 2 and so in column 42. The error
// appears only when ENTER has the line evaluated.
TEST_F(PopupEditor, ATypedTabIsStoredAndRejectedOnEnter) {
  auto snaps = RunPopup(KeyScript() << "1\t2" << Snap << kbEnter << Snap << kbEsc);
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(SimPc::CellAt(42, 4).Character, '\t');
  EXPECT_EQ(snaps[1].Interior[1], "ERROR #16");
  EXPECT_EQ(snaps[1].Interior[2], "  UNKNOWN CHARACTER OR WORD");
}

// HOME puts the cursor on the first character before ENTER. The result 5 shows that the line is
// not cut off at the cursor.
TEST_F(PopupEditor, EnterInTheMiddleOfTheLineTakesTheWholeLine) {
  auto snaps = RunPopup(KeyScript() << "2+3" << kbHome << kbEnter << Snap << kbEsc);
  EXPECT_EQ(snaps[0].Interior[1], ResultRow("5", "5.0000000000E+00"));
}

} // namespace

namespace {

// Every cursor shape the calculator sets, in order, seen through a handler in
// front of the video BIOS.
std::vector<uint16_t> ShapesSetBy(const KeyScript& script) {
  std::vector<uint16_t> shapes;
  constexpr FarPointer Recorder = {0x0100, 0x9000};
  // The handler notes CX when AH is 1, the BIOS call that sets the cursor shape, and passes every
  // call on to the video BIOS, so the screen behaves as it would without it.
  SimPc::BindHandler(Recorder, {0xCF}, [&](Registers& regs) {
    if ((regs.ax >> 8) == 0x01) shapes.push_back(regs.cx);
    SimPc::CallHandlerAt(SimPc::VideoBiosEntry, regs);
  });
  // The vector has to be changed after PrepareMachine and before the run, so that the shapes set
  // while the pop-up opens are recorded too.
  SimPc::SetVectorOf(0x10, Recorder);
  RunPopup(script);
  return shapes;
}

// One-letter names keep the sequences below short: {B, H, B} reads as block, hidden, block.
constexpr uint16_t H = HiddenCursor, U = UnderlineCursor, B = BlockCursor;

TEST(PopupEditorShapes, TheCursorShowsTheModeAndHidesWhileTheFieldIsRewritten) {
  struct Case {
    const char* Name;
    KeyScript Script;
    std::vector<uint16_t> Shapes; // after the first status row and prompt
  };
  // Overwriting touches one cell and leaves the shape alone, while inserting and deleting hide the
  // cursor during the rewrite and then restore the shape of the mode. Alt-M and the help page end
  // with the underline even in insert mode. In a full field the typed character only switches from
  // block to underline, with no hidden step between.
  const Case cases[] = {
      {"overwriting a character changes nothing", Keys("a"), {}},
      {"INSERT toggles block and underline", Key(kbIns) + Key(kbIns), {B, U}},
      {"an insertion rewrites the field hidden", Key(kbIns) + Keys("a"), {B, H, B}},
      {"BS in overwrite mode", Keys("ab") + Key(kbBackspace), {H, U}},
      {"DEL in insert mode", Keys("ab") + Key(kbHome) + Key(kbIns) + Key(kbDel), {B, H, B}},
      {"the fall-back to overwrite",
       Keys(Times('a', 37)) + Key(kbHome) + Key(kbIns) + Keys("b"),
       {B, U}},
      {"Alt-M rewrites the status row hidden", Key(kbIns) + Key(kbAltM), {B, H, U}},
      {"the help page hides the cursor", Key(kbIns) + Key(SimPc::kbAltH) + Key(kbEsc), {B, H, U}},
      {"UP-ARROW starts a prompt in overwrite mode", Key(kbIns) + Key(kbUp), {B, U}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PrepareMachine();
    // Each run begins with the same three shapes: the status row hides the cursor and shows it
    // again, then the prompt sets the underline.
    std::vector<uint16_t> expected = {H, U, U}; // status row, prompt
    expected.insert(expected.end(), c.Shapes.begin(), c.Shapes.end());
    // The whole sequence is compared, so a superfluous change of shape fails as well, and so would
    // one made by the closing ESC.
    EXPECT_EQ(ShapesSetBy(c.Script + Key(kbEsc)), expected);
  }
}

} // namespace
