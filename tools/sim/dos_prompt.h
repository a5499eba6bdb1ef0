// dos_prompt.h - a stand-in for the DOS command prompt, run as a program on the
// simulated PC: it reads keys through INT 16h, so the calculator's hook sees
// them, and starts the calculator's start-up as the program ZENTROX.
#pragma once

namespace SimTerminal {

// The prompt's whole run, until EXIT; the entry for SimPc::RunProgram.
int DosPromptMain();

constexpr char PromptText[] = "C:\\>";
constexpr char VersionText[] = "Zentrox simulated PC, DOS version 6.22";
constexpr char BadCommandText[] = "Bad command or file name";
constexpr char LeaveText[] = "To leave, type EXIT at this prompt, or press Ctrl-C at any time.";

} // namespace SimTerminal
