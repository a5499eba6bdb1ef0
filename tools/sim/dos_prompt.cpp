// dos_prompt.cpp - the stand-in command prompt: line input with echo and
// BACKSPACE, and the commands ZENTROX, CLS, VER, HELP and EXIT.
#include "tools/sim/dos_prompt.h"

#include <string>

#include "platform/pc/simulated_pc.h"
#include "platform/pc_constants.h"
#include "platform/platform.h"
#include "resident/resident.h"

namespace SimTerminal {

namespace {

// The line stays on the prompt's row.
constexpr int LineCapacity = ScreenColumns - (sizeof PromptText - 1) - 1;

constexpr char EnterCharacter = '\r';
constexpr char BackspaceCharacter = '\b';
constexpr char EscapeCharacter = 0x1B;

const char* const WelcomeLines[] = {
    "Zentrox simulated PC. Type ZENTROX and press Enter to install the calculator,",
    "then press Alt-C to open it. HELP lists the commands.",
    LeaveText,
};

const char* const HelpLines[] = {
    "ZENTROX [parameters]  installs the memory resident calculator (Alt-C opens it)",
    "CLS                   clears the screen",
    "VER                   shows the DOS version",
    "HELP                  lists these commands",
    "EXIT                  ends the simulated PC (so does Ctrl-C, at any time)",
};

// The PC's usual text colours, whatever the last program left.
void UsualColours() {
  SetTextColour(LightGray);
  SetBackground(Black);
}

void WriteLine(const std::string& text) {
  UsualColours();
  WriteText(text.c_str(), static_cast<int>(text.size()));
  WriteNewLine();
}

void WriteEmptyLine() {
  if (CursorColumn() != 1) WriteNewLine();
  WriteNewLine();
}

// A key through INT 16h function 00h, as any DOS program would read it.
uint16_t ReadKey() {
  Registers regs = {};
  regs.ax = ReadKeyFunction << 8;
  RaiseInterrupt(KeyboardInterrupt, regs);
  return regs.ax;
}

void EraseLastCharacter(std::string& line) {
  line.pop_back();
  MoveCursor(CursorColumn() - 1, CursorRow());
  WriteChar(' ');
  MoveCursor(CursorColumn() - 1, CursorRow());
}

// One command line up to ENTER. Extended keys (character code 0), the hot key
// handed back after the calculator closed among them, are not part of it.
std::string ReadCommandLine() {
  std::string line;
  for (;;) {
    char c = static_cast<char>(ReadKey() & 0xFF);
    UsualColours();
    if (c == EnterCharacter) break;
    if (c == BackspaceCharacter) {
      if (!line.empty()) EraseLastCharacter(line);
    } else if (c == EscapeCharacter) {
      while (!line.empty())
        EraseLastCharacter(line);
    } else if (static_cast<uint8_t>(c) >= 0x20 && static_cast<int>(line.size()) < LineCapacity) {
      line.push_back(c);
      WriteChar(c);
    }
  }
  WriteNewLine();
  return line;
}

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

struct CommandLine {
  std::string Name; // upper case
  std::string Tail; // what follows the name, as typed, a leading blank included
};

// The name ends at a blank or at the characters DOS takes as starting a switch
// or a redirection.
CommandLine Split(const std::string& line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  size_t end = line.find_first_of(" /<>|", start);
  if (end == std::string::npos) end = line.size();
  return CommandLine{UpperCase(line.substr(start, end - start)), line.substr(end)};
}

void RunZentrox(const std::string& tail) {
  try {
    SimPc::RunProgram(tail, ZentroxMain);
  } catch (const SimPc::FatalRunErrorRaised& error) {
    WriteEmptyLine();
    WriteLine("Run-time error " + std::to_string(error.Code));
  }
}

void ClearScreen() {
  UsualColours();
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ClearWindow();
}

} // namespace

int DosPromptMain() {
  InitConsole();
  UsualColours();
  for (const char* line : WelcomeLines)
    WriteLine(line);
  WriteNewLine();
  for (;;) {
    UsualColours();
    WriteText(PromptText);
    CommandLine command = Split(ReadCommandLine());
    const std::string& name = command.Name;
    if (name.empty()) continue;
    if (name == "EXIT") return 0;
    if (name == "CLS") {
      ClearScreen();
      continue;
    }
    if (name == "ZENTROX" || name == "ZENTROX.COM") {
      RunZentrox(command.Tail);
    } else if (name == "VER") {
      WriteNewLine();
      WriteLine(VersionText);
    } else if (name == "HELP") {
      for (const char* line : HelpLines)
        WriteLine(line);
    } else {
      WriteLine(BadCommandText);
    }
    WriteEmptyLine();
  }
}

} // namespace SimTerminal
