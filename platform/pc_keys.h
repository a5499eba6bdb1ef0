// pc_keys.h - the keys of the PC keyboard by name: their character codes, their
// scan codes on a US keyboard, and the key word INT 16h gives for a key (the
// scan code in the high byte, the character code in the low one). The line
// editor's keys and the simulated PC's key words come from here.
#pragma once

#include <cstdint>

// Character codes of keys that type no character.
constexpr uint8_t BackspaceCharacter = 0x08;
constexpr uint8_t TabCharacter = 0x09;
constexpr uint8_t EnterCharacter = 0x0D;
constexpr uint8_t EscCharacter = 0x1B;
// In place of the character of an enhanced keyboard's grey cursor keys, as
// function 10h gives them; function 00h gives 0 there instead.
constexpr uint8_t GreyKeyCharacter = 0xE0;

// Scan codes of the keys without a letter.
constexpr uint8_t EscScan = 0x01;
constexpr uint8_t BackspaceScan = 0x0E;
constexpr uint8_t TabScan = 0x0F;
constexpr uint8_t EnterScan = 0x1C;
constexpr uint8_t SpaceScan = 0x39;
constexpr uint8_t F1Scan = 0x3B; // F1 to F10 one after the other
constexpr uint8_t HomeScan = 0x47;
constexpr uint8_t UpScan = 0x48;
constexpr uint8_t PgUpScan = 0x49;
constexpr uint8_t LeftScan = 0x4B;
constexpr uint8_t RightScan = 0x4D;
constexpr uint8_t EndScan = 0x4F;
constexpr uint8_t DownScan = 0x50;
constexpr uint8_t PgDnScan = 0x51;
constexpr uint8_t InsertScan = 0x52;
constexpr uint8_t DeleteScan = 0x53;
constexpr uint8_t F11Scan = 0x85;
constexpr uint8_t F12Scan = 0x86;

// The rows of character keys of the US keyboard: each key's character
// unshifted and shifted, the scan codes counting up from the row's first.
struct KeyRow {
  const char* Plain;
  const char* Shifted;
  uint8_t FirstScan;
};
inline constexpr KeyRow KeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

// The scan code of the key that types c, 0 for none. With Alt, a letter's key
// gives its scan code and character 0.
constexpr uint8_t ScanOf(char c) {
  if (c == ' ') return SpaceScan;
  if (c == '\0') return 0;
  for (const KeyRow& row : KeyRows) {
    for (int i = 0; row.Plain[i] != '\0'; ++i)
      if (row.Plain[i] == c || row.Shifted[i] == c) return static_cast<uint8_t>(row.FirstScan + i);
  }
  return 0;
}

constexpr uint8_t AltCScan = ScanOf('c');
constexpr uint8_t AltHScan = ScanOf('h');
constexpr uint8_t AltMScan = ScanOf('m');
constexpr uint8_t AltPScan = ScanOf('p');
constexpr uint8_t AltSScan = ScanOf('s');

// The key word of a key: scan code high, character code low.
constexpr uint16_t KeyWord(uint8_t scan, uint8_t character = 0) {
  return static_cast<uint16_t>((scan << 8) | character);
}
