// screen_buffers.cpp - saving and restoring the text screen and the calculator's
// window: block moves, or on a CGA one word at a time inside the display's
// retrace periods.
#include "popup/screen_buffers.h"

#include "platform/platform.h"

// Each save overwrites its buffer whole before any restore reads it.
ScreenBufferStorage ScreenBuffer PopupScreenBuffer;
HelpScreenStorage WindowCells HelpScreenBuffer;
uint16_t VideoSegment = ColourSegment;
bool AvoidSnow = false;

namespace {

// Returns at the start of a horizontal retrace or anywhere in a vertical one, the
// only moments a CGA's memory can be touched without snow. Called with
// interrupts disabled, so that the moment is not lost to an interrupt.
void WaitForRetrace() {
  for (;;) {
    uint8_t status = ReadPort(DisplayStatusPort);
    if (status & VerticalRetrace) return;
    if (!(status & HorizontalRetrace)) break; // the running retrace may be nearly over
  }
  while (!(ReadPort(DisplayStatusPort) & HorizontalRetrace)) {
  }
}

// Copies count cells of the screen from cell `first` on into words; one block move
// where there is no snow to avoid.
void ReadCells(int first, uint16_t* words, int count) {
  if (!AvoidSnow) {
    CopyWordsFromFar(VideoSegment, static_cast<uint16_t>(2 * first), words, count);
    return;
  }
  for (int i = 0; i < count; ++i) {
    DisableInterrupts();
    WaitForRetrace();
    uint16_t word = ReadFarWord(VideoSegment, static_cast<uint16_t>(2 * (first + i)));
    EnableInterrupts();
    words[i] = word;
  }
}

} // namespace

void WriteCells(int first, const uint16_t* words, int count) {
  if (!AvoidSnow) {
    CopyWordsToFar(VideoSegment, static_cast<uint16_t>(2 * first), words, count);
    return;
  }
  for (int i = 0; i < count; ++i) {
    uint16_t word = words[i];
    DisableInterrupts();
    WaitForRetrace();
    WriteFarWord(VideoSegment, static_cast<uint16_t>(2 * (first + i)), word);
    EnableInterrupts();
  }
}

// The window reaches the right edge of the screen: each of its rows is one piece
// of PopupScreenBuffer, then one of HelpScreenBuffer.
static_assert(FrameRight == ScreenColumns && FrameTop == 1);

// Only a colour adapter without an EGA-class BIOS (a CGA) shows snow; the EGA
// call is made for the colour segment alone.
void DetectVideo() {
  VideoSegment = VideoBufferSegment();
  AvoidSnow = VideoSegment == ColourSegment && !EgaPresent();
}

void SavePopupScreen() {
  DetectVideo();
  ReadCells(0, PopupScreenBuffer.Words, ScreenCellCount);
}
void RestorePopupScreen() {
  DetectVideo();
  WriteCells(0, PopupScreenBuffer.Words, ScreenCellCount);
}
void SaveHelpScreen() {
  DetectVideo();
  for (int row = 0; row < FrameHeight; ++row)
    ReadCells(row * ScreenColumns + FrameLeft - 1, HelpScreenBuffer.Words + row * FrameWidth,
              FrameWidth);
}
void RestoreHelpScreen() {
  DetectVideo();
  for (int row = 0; row < FrameHeight; ++row) {
    WriteCells(row * ScreenColumns, PopupScreenBuffer.Words + row * ScreenColumns, FrameLeft - 1);
    WriteCells(row * ScreenColumns + FrameLeft - 1, HelpScreenBuffer.Words + row * FrameWidth,
               FrameWidth);
  }
  int below = FrameHeight * ScreenColumns;
  WriteCells(below, PopupScreenBuffer.Words + below, ScreenCellCount - below);
}
