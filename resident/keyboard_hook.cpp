// keyboard_hook.cpp - the keyboard hook: every INT 16h request passes to the
// previous handler; a read (function 00h or 10h) of the hot key opens the
// calculator, and the read then goes on with the next key.
#include "engine/engine.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "popup/screen_buffers.h"
#include "resident/resident.h"

uint8_t SavedCursorColumn = 0;
uint8_t SavedCursorRow = 0;

namespace {

bool IsHotKey(uint16_t key) {
  return (key >> 8) == HotKey.Scan && (key & 0xFF) == HotKey.Character;
}

void OpenCalculator() {
  PopupActive = true;
  SavedCursorColumn = static_cast<uint8_t>(CursorColumn());
  SavedCursorRow = static_cast<uint8_t>(CursorRow());
  SavePopupScreen();
  CalcPopup();
  RestorePopupScreen();
  SetCursorShape(UnderlineCursor);
  // Where the BIOS had it, also off the screen (MoveCursor keeps to the window).
  PlaceCursor(SavedCursorColumn, SavedCursorRow);
  PopupActive = false;
}

// The caller asks for a key (function 00h or 10h), as against a test for one
// or another request.
bool IsRead(const Registers& caller) {
  uint8_t function = static_cast<uint8_t>(caller.ax >> 8);
  return function == ReadKeyFunction || function == ExtendedReadKeyFunction;
}

} // namespace

void KeyboardHook(Registers& caller) {
  Registers previous;
  for (;;) {
    previous = caller;
    RaiseInterrupt(SpareVector, previous);
    if (!IsRead(caller)) {
      // Everything the previous handler returned, with the caller's own
      // interrupt flag.
      uint16_t interruptFlag = caller.flags & InterruptFlag;
      caller = previous;
      caller.flags = static_cast<uint16_t>((previous.flags & ~InterruptFlag) | interruptFlag);
      return;
    }
    if (!IsHotKey(previous.ax) || PopupActive) break;
    // The hot key never reaches the reading program: once the calculator has
    // closed, the same read (the caller's registers again) asks for the next key.
    OpenCalculator();
  }
  // The key in AX, every other register and the flags as on entry.
  caller.ax = previous.ax;
}
