// screen_buffers.cpp - saving and restoring the text screen: a block move, or on a
// CGA one word at a time inside the display's retrace periods.
#include "resident/screen_buffers.h"

#include "platform/platform.h"

// Each save overwrites its buffer whole before any restore reads it.
ScreenBufferStorage ScreenBuffer PopupScreenBuffer;
ScreenBufferStorage ScreenBuffer HelpScreenBuffer;
uint16_t VideoSegment = ColourSegment;
bool AvoidSnow = false;

namespace {

constexpr uint16_t GetVideoMode = 0x0F00;
constexpr uint16_t AlternateSelect = 0x1200;
constexpr uint16_t EgaInformation = 0x0010; // BL
constexpr uint16_t UntouchedCx = 0xFFFF;

constexpr uint16_t DisplayStatusPort = 0x3DA;
constexpr uint8_t HorizontalRetrace = 0x01; // display disabled
constexpr uint8_t VerticalRetrace = 0x08;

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

void ReadScreen(ScreenBuffer& buffer) {
  DetectVideo();
  if (!AvoidSnow) {
    CopyWordsFromFar(VideoSegment, 0, buffer.Words, ScreenCellCount);
    return;
  }
  for (int i = 0; i < ScreenCellCount; ++i) {
    DisableInterrupts();
    WaitForRetrace();
    uint16_t word = ReadFarWord(VideoSegment, static_cast<uint16_t>(2 * i));
    EnableInterrupts();
    buffer.Words[i] = word;
  }
}

void WriteScreen(const ScreenBuffer& buffer) {
  DetectVideo();
  if (!AvoidSnow) {
    CopyWordsToFar(VideoSegment, 0, buffer.Words, ScreenCellCount);
    return;
  }
  for (int i = 0; i < ScreenCellCount; ++i) {
    uint16_t word = buffer.Words[i];
    DisableInterrupts();
    WaitForRetrace();
    WriteFarWord(VideoSegment, static_cast<uint16_t>(2 * i), word);
    EnableInterrupts();
  }
}

} // namespace

bool EgaPresent() {
  Registers regs = {};
  regs.ax = AlternateSelect;
  regs.bx = EgaInformation;
  regs.cx = UntouchedCx;
  RaiseInterrupt(VideoInterrupt, regs);
  return regs.cx != UntouchedCx;
}

void DetectVideo() {
  Registers regs = {};
  regs.ax = GetVideoMode;
  RaiseInterrupt(VideoInterrupt, regs);
  if ((regs.ax & 0xFF) == MonochromeTextMode) {
    VideoSegment = MonochromeSegment;
    AvoidSnow = false;
  } else {
    VideoSegment = ColourSegment;
    AvoidSnow = !EgaPresent();
  }
}

void SavePopupScreen() {
  ReadScreen(PopupScreenBuffer);
}
void RestorePopupScreen() {
  WriteScreen(PopupScreenBuffer);
}
void SaveHelpScreen() {
  ReadScreen(HelpScreenBuffer);
}
void RestoreHelpScreen() {
  WriteScreen(HelpScreenBuffer);
}
