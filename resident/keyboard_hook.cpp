// keyboard_hook.cpp - the keyboard hook: every INT 16h request passes to the
// previous handler; a read (function 00h or 10h) of the hot key opens the
// calculator, and the read then goes on with the next key: the keys of the
// result that Alt-P put into the program first, then those of the previous
// handler.
#include "display/display.h"
#include "engine/engine.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "popup/screen_buffers.h"
#include "resident/resident.h"

uint8_t SavedCursorColumn = 0;
uint8_t SavedCursorRow = 0;

namespace {

bool IsHotKey(uint16_t key) {
  return key == KeyWord(HotKey.Scan, HotKey.Character);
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

// The scan codes on a US keyboard of the characters "+" to "9", which with "E"
// are those of a result ("," and "/" never occur in one).
constexpr char FirstTableCharacter = '+';
struct ScanTable {
  uint8_t Scans['9' - FirstTableCharacter + 1];
};
constexpr ScanTable MakeScanTable() {
  ScanTable table = {};
  for (int i = 0; i < int(sizeof table.Scans); ++i)
    table.Scans[i] = ScanOf(static_cast<char>(FirstTableCharacter + i));
  return table;
}
constexpr ScanTable ResultScans = MakeScanTable();

// The key of a character of a result, with the scan code it has on a US keyboard.
uint16_t KeyOfCharacter(char c) {
  uint8_t scan = c == 'E' ? ScanOf('E') : ResultScans.Scans[c - FirstTableCharacter];
  return KeyWord(scan, static_cast<uint8_t>(c));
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
    // Alt-P's keys come first, to reads (00h, 10h) and key tests (01h, 11h:
    // the extended functions are the older ones plus 10h, so these are the
    // functions that are 11h at most with 10h added), and never to the
    // calculator's own reads as it closes.
    uint8_t function = static_cast<uint8_t>(caller.ax >> 8);
    constexpr uint8_t LastKeyFunction = ExtendedReadKeyFunction | KeyStatusFunction;
    if (!PopupActive && QueueNext < QueueEnd &&
        static_cast<uint8_t>(function | ExtendedReadKeyFunction) <= LastKeyFunction) {
      // A test sees the key waiting and leaves it in the queue; the previous
      // handler is not asked.
      caller.ax = KeyOfCharacter(ResultText[QueueNext]);
      if (function & KeyStatusFunction)
        caller.flags &= static_cast<uint16_t>(~ZeroFlag);
      else
        ++QueueNext;
      return;
    }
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
    // closed, the same read (the caller's registers again) goes on with the
    // first key Alt-P queued, or asks the previous handler for the next key.
    OpenCalculator();
  }
  // The key in AX, every other register and the flags as on entry.
  caller.ax = previous.ax;
}
