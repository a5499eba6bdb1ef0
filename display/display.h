// display.h - the screen layout and colours of the calculator, and the
// operations that write what it has to say: the status row, the result row, the
// error rows and the lines of a run-time error. The pop-up and the batch
// evaluator share this one copy.
#pragma once

#include <cstdint>

#include "engine/real_text.h"
#include "platform/pc_constants.h"

// The frame of the pop-up window.
constexpr int FrameLeft = 38;
constexpr int FrameTop = 1;
constexpr int FrameRight = 80;
constexpr int FrameBottom = 16;
constexpr int FrameWidth = FrameRight - FrameLeft + 1;  // 43
constexpr int FrameHeight = FrameBottom - FrameTop + 1; // 16

// InteriorWindow: prompts, results and errors scroll inside it.
constexpr int InteriorLeft = 39;
constexpr int InteriorTop = 4;
constexpr int InteriorRight = 79;
constexpr int InteriorBottom = 13;
constexpr int InteriorWidth = InteriorRight - InteriorLeft + 1;  // 41
constexpr int InteriorHeight = InteriorBottom - InteriorTop + 1; // 10

// StatusRow: the MODE cell (columns 47 to 54) and the Z cell (63 to 79).
constexpr int StatusRow = 15;
constexpr int ModeCellColumn = 47;
constexpr int ZCellColumn = 63;

// The result row: the scientific form from this column of the InteriorWindow.
constexpr int ScientificColumn = 23;

// The console window made the whole screen, or the InteriorWindow.
void SetScreenWindow();
void SetInteriorWindow();

// Rewrites the mode name and Z in the StatusRow. Afterwards the console window is
// the InteriorWindow, LightGray on Black, the cursor underlined and where it
// stood, counted in the window that was current before the call.
void ShowStatusRows();

// Stores the engine's result in Z (and in TargetRegister's register) and writes
// it at the cursor in the fixed and the scientific form; the cursor goes to
// column 1 of the next row.
void ShowResult();
// The result row's text up to its scientific form (its blank, then the fixed
// form), as ShowResult wrote it last in this pop-up: ResultLength characters of
// ResultText. It is Z's value, as an error changes no register. None (length 0)
// in a fresh pop-up and once a blank line has cleared Z.
extern char ResultText[1 + MaxResultWidth];
extern uint8_t ResultLength;

// Writes "ERROR #" with ErrorCode and the message row, then sets ErrorCode to 0.
void ShowError();

// Writes text and a line end at the cursor.
void WriteLine(const char* text);

// Writes the first lines of run-time error `code` in the console window:
// "SCREWED!" for a floating-point error, whose calculator error then goes into
// ErrorCode, else the fatal lines in a cleared window. True for a floating-point
// error. The pop-up's fault handler and the batch evaluator both write these.
bool WriteRunErrorLines(uint16_t code);
