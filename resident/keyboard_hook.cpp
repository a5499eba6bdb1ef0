// keyboard_hook.cpp - the keyboard hook: every INT 16h request passes to the
// previous handler; a function 00h read of the hot key (or 10h with /E) opens
// the calculator.
#include "engine/engine.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "resident/resident.h"
#include "resident/screen_buffers.h"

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

} // namespace

void KeyboardHook(Registers& caller) {
  Registers previous = caller;
  RaiseInterrupt(SpareVector, previous);

  uint8_t function = static_cast<uint8_t>(caller.ax >> 8);
  if (function != ReadKeyFunction && !(function == ExtendedReadKeyFunction && ExtendedReadOpens)) {
    // Everything the previous handler returned, with the caller's own
    // interrupt flag.
    uint16_t interruptFlag = caller.flags & InterruptFlag;
    caller = previous;
    caller.flags = static_cast<uint16_t>((previous.flags & ~InterruptFlag) | interruptFlag);
    return;
  }

  // Function 00h (and 10h with /E): the key in AX, every other register and the
  // flags as on entry.
  caller.ax = previous.ax;
  if (IsHotKey(previous.ax) && !PopupActive) OpenCalculator();
}
