// resident.h - the resident shell: start-up, the hot key and the keyboard hook.
#pragma once

#include <cstdint>

#include "platform/pc_constants.h"
#include "platform/pc_keys.h"

// The key that opens the calculator: character code (always 0) and scan code.
struct HotKeyCodes {
  uint8_t Character;
  uint8_t Scan;
};

constexpr uint16_t HotKeyDefaultScan = AltCScan;
// The scan codes a hot-key number may give.
constexpr int16_t HotKeyFirstScan = 1;
constexpr int16_t HotKeyLastScan = 255;
constexpr uint8_t FirstSpareVector = 0x60;
constexpr uint8_t LastSpareVector = 0x67;

extern HotKeyCodes HotKey;
extern uint8_t SpareVector;
extern bool PopupActive;
extern uint8_t SavedCursorColumn;
extern uint8_t SavedCursorRow;

// Reads a hot-key number as start-up takes it: an optional sign, then decimal
// digits or "$" and hexadecimal digits, nothing after them, within 16 bits.
bool ParseHotKeyNumber(const char* text, int length, int16_t& value);

// The whole start-up run: installs the calculator, removes it (/U), shows the
// usage (/?) or says why not, and ends the program either way (resident or
// not); the exit code is 0 but for /U (1 not resident, 2 not removable).
[[noreturn]] void StartUp();

// The program's entry from the platform's start-up code.
int ZentroxMain();
