// dos_prompt_test.cpp - the stand-in DOS prompt on the simulated PC: line input,
// its commands, and the calculator installed from it and opened by the hot key
// while the prompt waits for a key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/simulated_pc.h"
#include "tools/sim/dos_prompt.h"
#include "tools/sim/terminal_keys.h"

namespace {

using namespace SimPc;
using SimTerminal::DosPromptMain;

using Keys = std::vector<uint16_t>;

// Control characters go through KeyOf like the letters, so "\r" in a text is ENTER, "\b" is
// BACKSPACE and "\x1B" is ESC.
Keys Typed(const std::string& text) {
  Keys keys;
  for (char c : text)
    keys.push_back(KeyOf(c));
  return keys;
}

// Only blanks at the end go. A test comparing rows therefore cannot see trailing blanks, such as
// those typed after a command.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// A copy of the screen, so what the prompt writes later does not change it. Rows counts from 0 and
// the screen from 1: screen row r is Rows[r - 1].
struct Moment {
  std::vector<std::string> Rows; // 25 rows, trailing blanks removed
  ScreenPosition Cursor;
  std::string Text; // the whole screen
};

Moment Now() {
  Moment m;
  for (int row = 1; row <= 25; ++row)
    m.Rows.push_back(Trimmed(ScreenRow(row)));
  m.Cursor = CursorPosition();
  m.Text = ScreenText(1, 1, 80, 25);
  return m;
}

struct PromptRun {
  ProgramResult Result;
  bool Ended = false; // by EXIT, not by running out of keys
  // The screen each time the prompt waited for a key with none left: before
  // the first stage, and after each stage.
  std::vector<Moment> Moments;
};

// Runs the prompt from a fresh machine; each stage of keys is given when the
// one before it has been read to the end.
PromptRun RunPrompt(const std::vector<Keys>& stages) {
  // A resident program is still counted after EXIT, so without a reset one run's calculator could
  // be found by the next.
  ResetMachine();
  PromptRun run;
  size_t next = 0;
  // Called when the prompt wants a key and none is left. The screen is taken before the next stage
  // is pushed, so Moments[0] is the untouched start and Moments[n] shows the effect of stage n.
  // Once the stages are used up nothing is pushed, and the run ends by KeyboardStarved.
  OnKeyboardStarved([&] {
    run.Moments.push_back(Now());
    if (next < stages.size())
      for (uint16_t key : stages[next++])
        PushKey(key);
  });
  try {
    run.Result = RunProgram("", DosPromptMain);
    run.Ended = true;
  } catch (const KeyboardStarved&) {
  }
  // The callback refers to this function's locals and must not outlive them.
  OnKeyboardStarved(nullptr);
  return run;
}

// Three welcome lines fill rows 1 to 3 and row 4 is empty.
constexpr int FirstPromptRow = 5;

TEST(DosPromptTest, StartsWithTheWelcomeAndThePrompt) {
  PromptRun run = RunPrompt({Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  const Moment& start = run.Moments.at(0);
  EXPECT_NE(start.Rows[0].find("ZENTROX"), std::string::npos);
  // The two rows are joined because the hot key may be named on either.
  EXPECT_NE((start.Rows[0] + start.Rows[1]).find("Alt-C"), std::string::npos);
  EXPECT_EQ(start.Rows[2], SimTerminal::LeaveText);
  EXPECT_EQ(start.Rows[FirstPromptRow - 1], "C:\\>");
  // The prompt "C:\>" takes columns 1 to 4.
  EXPECT_EQ(start.Cursor.Column, 5);
  EXPECT_EQ(start.Cursor.Row, FirstPromptRow);
  EXPECT_EQ(run.Result.ExitCode, 0);
  EXPECT_FALSE(run.Result.Resident);
}

struct CommandCase {
  const char* Typed;
  std::vector<std::string> Rows; // from the prompt's row on
};

TEST(DosPromptTest, CommandsWriteTheirLinesAndAFreshPrompt) {
  const std::string version = SimTerminal::VersionText;
  const std::string bad = SimTerminal::BadCommandText;
  // Upper and lower case run the same command but are echoed as typed. BACKSPACE on an empty line
  // does nothing, and "vex", BACKSPACE, "R" leaves "veR", which runs VER. VER writes an empty line
  // before its answer, an unknown command does not, and a blank line brings the next prompt
  // directly below.
  const CommandCase cases[] = {
      {"ver", {"C:\\>ver", "", version, "", "C:\\>"}},
      {"VER", {"C:\\>VER", "", version, "", "C:\\>"}},
      {"  Ver  ", {"C:\\>  Ver", "", version, "", "C:\\>"}},
      {"vex\bR", {"C:\\>veR", "", version, "", "C:\\>"}},
      {"\b\bver", {"C:\\>ver", "", version, "", "C:\\>"}},
      {"dir", {"C:\\>dir", bad, "", "C:\\>"}},
      {"verx", {"C:\\>verx", bad, "", "C:\\>"}},
      {"ver\b\b\b", {"C:\\>", "C:\\>"}},
      {"", {"C:\\>", "C:\\>"}},
      {"   ", {"C:\\>", "C:\\>"}},
      {"help",
       {"C:\\>help",
        "ZENTROX [parameters]  installs the memory resident calculator (Alt-C opens it)",
        "CLS                   clears the screen", "VER                   shows the DOS version",
        "HELP                  lists these commands",
        "EXIT                  ends the simulated PC (so does Ctrl-C, at any time)", "", "C:\\>"}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.Typed + "'");
    // EXIT is a stage of its own, so Moments[1] shows the command's output before EXIT is echoed.
    PromptRun run = RunPrompt({Typed(std::string(c.Typed) + "\r"), Typed("exit\r")});
    ASSERT_TRUE(run.Ended);
    const Moment& after = run.Moments.at(1);
    for (size_t i = 0; i < c.Rows.size(); ++i)
      EXPECT_EQ(after.Rows[FirstPromptRow - 1 + i], c.Rows[i]) << "row " << i;
    // Nothing may follow the new prompt. For "ver" the five expected rows are 5 to 9, so row 10 is
    // empty and the cursor is on row 9.
    EXPECT_EQ(after.Rows[FirstPromptRow - 1 + c.Rows.size()], "");
    EXPECT_EQ(after.Cursor.Row, FirstPromptRow + static_cast<int>(c.Rows.size()) - 1);
    EXPECT_EQ(after.Cursor.Column, 5);
  }
}

TEST(DosPromptTest, EscapeErasesTheTypedLine) {
  PromptRun run = RunPrompt({Typed("dir\x1B"
                                   "ver\r"),
                             Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Moments.at(1).Rows[FirstPromptRow - 1], "C:\\>ver");
  // The prompt is on row 5, the empty line on row 6 and the version on row 7, which is Rows[6].
  EXPECT_EQ(run.Moments.at(1).Rows[FirstPromptRow + 1], SimTerminal::VersionText);
}

TEST(DosPromptTest, ClsLeavesOnlyThePrompt) {
  // VER runs first so that there is output below the welcome to clear. CLS skips the empty line
  // other commands end with, which puts the prompt on row 1.
  PromptRun run = RunPrompt({Typed("ver\rcls\r"), Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  const Moment& after = run.Moments.at(1);
  EXPECT_EQ(after.Rows[0], "C:\\>");
  for (int row = 2; row <= 25; ++row)
    EXPECT_EQ(after.Rows[row - 1], "") << "row " << row;
  EXPECT_EQ(after.Cursor.Column, 5);
  EXPECT_EQ(after.Cursor.Row, 1);
}

TEST(DosPromptTest, ALineLongerThanTheRowStopsAtItsEnd) {
  // The line holds 80 - 4 - 1 = 75 characters, so the last 25 are dropped and the cursor never
  // wraps to the next row. ENTER is a separate stage to show the full line before it runs, and
  // must still be accepted then.
  PromptRun run = RunPrompt({Typed(std::string(100, 'x')), Typed("\r"), Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  const Moment& typed = run.Moments.at(1);
  EXPECT_EQ(typed.Rows[FirstPromptRow - 1], "C:\\>" + std::string(75, 'x'));
  EXPECT_EQ(typed.Rows[FirstPromptRow], "");
  EXPECT_EQ(run.Moments.at(2).Rows[FirstPromptRow], SimTerminal::BadCommandText);
}

TEST(DosPromptTest, ThePromptScrollsAtTheBottomOfTheScreen) {
  std::string many;
  // Each "dir" takes three rows: the prompt's line, the message and an empty line. Twelve of them
  // need 36 rows from row 5 on, well past row 25.
  for (int i = 0; i < 12; ++i)
    many += "dir\r";
  PromptRun run = RunPrompt({Typed(many), Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  const Moment& after = run.Moments.at(1);
  EXPECT_EQ(after.Rows[24], "C:\\>");
  EXPECT_EQ(after.Rows[23], "");
  EXPECT_EQ(after.Rows[22], SimTerminal::BadCommandText);
  EXPECT_EQ(after.Cursor.Row, 25);
}

TEST(DosPromptTest, ZentroxInstallsOnceAndThenSaysItIsInstalled) {
  PromptRun run = RunPrompt({Typed("zentrox ns\r"), Typed("ZENTROX 59\r"), Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  const Moment& first = run.Moments.at(1);
  EXPECT_EQ(first.Rows[FirstPromptRow], " Halvorn's memory resident calculator now resident");
  EXPECT_EQ(first.Rows[FirstPromptRow + 1], "               Hot-Key is ALT-C");
  EXPECT_EQ(first.Rows[FirstPromptRow + 2], "");
  EXPECT_EQ(first.Rows[FirstPromptRow + 3], "C:\\>");
  const Moment& second = run.Moments.at(2);
  // The first install left the prompt on row 9, so the second command is echoed there and its
  // answer starts on row 10, Rows[9].
  EXPECT_EQ(second.Rows[FirstPromptRow + 4], "Zentrox is already Installed!");
  EXPECT_EQ(second.Rows[FirstPromptRow + 5], "");
  EXPECT_EQ(second.Rows[FirstPromptRow + 6], "");
  EXPECT_EQ(second.Rows[FirstPromptRow + 7], "C:\\>");
  // Still one, although the second command had other parameters and the prompt itself has ended.
  EXPECT_EQ(ResidentPrograms(), 1);
}

TEST(DosPromptTest, ZentroxParametersReachTheStartUp) {
  PromptRun run = RunPrompt({Typed("zentrox altc\r"), Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  // The message can only come from the calculator's start-up, so the text after the command name
  // was passed on; a refused start must leave nothing resident.
  EXPECT_EQ(run.Moments.at(1).Rows[FirstPromptRow], " Invalid parameters");
  EXPECT_EQ(ResidentPrograms(), 0);
}

TEST(DosPromptTest, AltCOpensTheCalculatorOverThePromptAndEscBringsThePromptBack) {
  PromptRun run = RunPrompt(
      {Typed("zentrox ns\r"), {kbAltC}, Typed("2+3\r"), {kbEsc}, Typed("ver\r"), Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  const Moment& installed = run.Moments.at(1);
  // Moments[2] is the calculator just opened, Moments[3] follows the sum and Moments[4] follows
  // ESC.
  const Moment& open = run.Moments.at(3);
  const Moment& closed = run.Moments.at(4);
  EXPECT_NE(open.Text.find(" ZENTROX Memory resident calculator V2.4 "), std::string::npos);
  EXPECT_NE(open.Text.find("5.0000000000E+00"), std::string::npos);
  // The hot key handed back to the prompt adds nothing to its line.
  EXPECT_EQ(closed.Text, installed.Text);
  EXPECT_EQ(closed.Cursor.Column, installed.Cursor.Column);
  EXPECT_EQ(closed.Cursor.Row, installed.Cursor.Row);
  // The prompt writes in its own colours after the calculator's.
  const Moment& later = run.Moments.at(5);
  // VER is typed on the installed prompt's row, with an empty line below it and the version under
  // that: from row 9, row 11.
  int versionRow = installed.Cursor.Row + 2;
  EXPECT_EQ(later.Rows[versionRow - 1], SimTerminal::VersionText);
  // Two hex digits for each cell, so ten digits cover the first five; 07 is light gray on black.
  EXPECT_EQ(AttributeRow(versionRow).substr(0, 2 * 5), "0707070707");
}

// The keys of terminal bytes as zentrox-sim types them, in a UTF-8 terminal.
Keys FromTerminal(const std::string& bytes) {
  Keys keys;
  size_t at = 0;
  // The cast keeps bytes from 80h up positive. As a signed char, FFh would be -1 and look like the
  // end of the input.
  auto next = [&] { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : -1; };
  while (at < bytes.size()) {
    // The translation takes the rest of a character through the same reader, which moves the
    // position on, so each pass handles a whole character: C3h A9h gives one key, 0082h. The last
    // argument makes a set top bit text, not Alt.
    SimTerminal::PcKeys pc = SimTerminal::PcKeysOf(next(), next, false);
    keys.insert(keys.end(), pc.Keys, pc.Keys + pc.Count);
  }
  return keys;
}

TEST(DosPromptTest, ACharacterThatIsNotAsciiIsTypedAsInDosAndGivesError16) {
  PromptRun run = RunPrompt({Typed("zentrox ns\r"),
                             {kbAltC},
                             FromTerminal("2\xC2\xB2+\xC3\xA9\r"),
                             {kbEsc},
                             Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  // Stage 3 is the line with its ENTER, so both the echo and the error are on this screen, before
  // ESC closes the calculator.
  const Moment& open = run.Moments.at(3);
  // The line as typed, in code page 437 (FDh the superscript two, 82h e acute),
  // then the error a DOS keyboard's line gets.
  EXPECT_NE(open.Text.find("> 2\xFD+\x82"), std::string::npos) << open.Text;
  EXPECT_NE(open.Text.find("ERROR #16"), std::string::npos) << open.Text;
  EXPECT_NE(open.Text.find("UNKNOWN CHARACTER OR WORD"), std::string::npos) << open.Text;
}

TEST(DosPromptTest, AltCBeforeZentroxIsJustAKeyThePromptIgnores) {
  // With nothing resident to take it, the key reaches the prompt with character code 0, which is
  // below the blank and is neither echoed nor stored.
  PromptRun run = RunPrompt({{kbAltC}, Typed("exit\r")});
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Moments.at(1).Text, run.Moments.at(0).Text);
}

} // namespace
