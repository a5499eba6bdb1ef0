// terminal_screen.h - draws the simulated PC's 80x25 text screen in a curses
// terminal: code page 437 as Unicode, the PC's 16 colours, the BIOS cursor.
#pragma once

#include <cstdint>

namespace SimTerminal {

constexpr int PcColumns = 80;
constexpr int PcRows = 25;

// The Unicode character of a code page 437 byte as the PC shows it (the
// graphic glyphs of 01h to 1Fh and 7Fh included; 00h shows as a blank).
char32_t UnicodeOf(uint8_t character);

// How a PC text attribute looks in curses colour numbers: the background has
// three bits, bit 7 is the blink bit.
struct CellLook {
  short Foreground; // COLOR_BLACK .. COLOR_WHITE
  short Background;
  bool Bright; // foreground colours 8 to 15
  bool Blink;
};
CellLook LookOf(uint8_t attribute);

// Once, after initscr: colour pairs for every attribute the terminal can show.
void InitialiseColours();
// The whole screen and the cursor, or a message when the terminal is smaller
// than 80x25.
void DrawScreen();
bool TerminalBigEnough();

} // namespace SimTerminal
