// cursor_style.h - the PC's cursor shape on the terminal: block or underline
// through the terminal's cursor-style sequence (DECSCUSR, terminfo's Ss and
// Se) where it has one, else in words on the simulator's status line.
#pragma once

#include <cstdint>

namespace SimTerminal {

enum class CursorLook { Hidden, Underline, Block };

// The look of a BIOS cursor shape word (start line high, end line low): hidden
// when bit 5 of the start line is set, a block when it starts in the upper half
// of the cell, else an underline.
CursorLook CursorLookOf(uint16_t shapeWord);
// The DECSCUSR style of a look: 2 a steady block, 4 a steady underline (0, the
// terminal's own, for a hidden cursor).
int CursorStyleNumber(CursorLook look);
// What the status line says of a look where the terminal cannot show it.
const char* CursorLookText(CursorLook look);

// Once, after initscr: whether the terminal can set the cursor's style.
bool StartCursorStyles();
bool CursorStylesAvailable();
// Sets the terminal's cursor style to the look, when it differs from the last.
void ShowCursorLook(CursorLook look);
// The terminal's own cursor style back; safe inside a signal handler.
void RestoreCursorStyle();

} // namespace SimTerminal
