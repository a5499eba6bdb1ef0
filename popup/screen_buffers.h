// screen_buffers.h - the copy of the text screen under the calculator, the copy of
// the calculator's window under the help page, and the operations that fill and
// empty them, without snow on a first-generation colour adapter. They belong to
// the pop-up: the help page puts the screen around the window back from the copy
// under the calculator, which the keyboard hook (resident/) fills and empties.
#pragma once

#include <cstdint>

#include "display/display.h"
#include "platform/pc_constants.h"

// A raw image of the first 4000 bytes of the video buffer: character byte, then
// attribute byte, for each cell from the upper left.
struct ScreenBuffer {
  uint16_t Words[ScreenCellCount];
};

// The cells of the calculator's window, frame included, row by row from its upper
// left. The help page covers the whole screen, but while the calculator is open
// only its window differs from the screen under it, which PopupScreenBuffer
// holds: the help page keeps the window alone and takes the rest from there.
struct WindowCells {
  uint16_t Words[FrameWidth * FrameHeight];
};

extern ScreenBuffer PopupScreenBuffer; // the screen under the calculator
extern WindowCells HelpScreenBuffer;   // the calculator's window under the help page
extern uint16_t VideoSegment;
extern bool AvoidSnow;

// Sets VideoSegment and AvoidSnow for the video mode the BIOS reports now.
void DetectVideo();

// Writes count words to the screen from cell `first` on (counted from 0 at the
// upper left), in the video buffer the last DetectVideo found, without snow.
void WriteCells(int first, const uint16_t* words, int count);

void SavePopupScreen();
void RestorePopupScreen();
// Inside the pop-up's pair only (after SavePopupScreen, nothing drawn outside the
// window since): the screen comes back cell for cell.
void SaveHelpScreen();
void RestoreHelpScreen();
