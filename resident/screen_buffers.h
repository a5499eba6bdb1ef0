// screen_buffers.h - the two copies of the text screen and the operations that fill
// and empty them, without snow on a first-generation colour adapter.
#pragma once

#include <cstdint>

#include "platform/pc_constants.h"

// A raw image of the first 4000 bytes of the video buffer: character byte, then
// attribute byte, for each cell from the upper left.
struct ScreenBuffer {
  uint16_t Words[ScreenCellCount];
};

extern ScreenBuffer PopupScreenBuffer; // the screen under the calculator
extern ScreenBuffer HelpScreenBuffer;  // the screen under the help page
extern uint16_t VideoSegment;
extern bool AvoidSnow;

void DetectVideo();
bool EgaPresent();

void SavePopupScreen();
void RestorePopupScreen();
void SaveHelpScreen();
void RestoreHelpScreen();
