// terminal_keys.h - turns the keys a terminal reports (through curses) into the
// key words of a PC keyboard: scan code in the high byte, character code low.
#pragma once

#include <cstdint>
#include <functional>

namespace SimTerminal {

// What one terminal key gives: no PC key (a key the PC has no match for, a
// resize, an escape sequence curses did not know), one key, or up to three
// (ESC followed by keys that make no Alt pair and no escape sequence).
struct PcKeys {
  int Count = 0;
  uint16_t Keys[3] = {0, 0, 0};
};

// How long a lone ESC waits for a letter that makes it Alt and that letter.
constexpr int EscapeWaitMilliseconds = 50;

// key is what curses' getch gave. After an ESC (27), nextKey is asked for the
// key that follows within the escape wait, and returns -1 when none comes (and
// for the rest of an escape sequence that curses did not know, which gives no
// key: "ESC [", or "ESC O", then parameters and a final byte); after the lead
// byte of a UTF-8 character, for the bytes that complete it. A
// character that is not ASCII is typed as its code page 437 byte with scan code
// 0, as on a DOS keyboard; one that code page 437 lacks gives no key.
// eightBitMeta: the terminal sends Alt as the top bit of the character (only
// sound when its character set is not UTF-8, whose lead bytes look the same).
PcKeys PcKeysOf(int key, const std::function<int()>& nextKey, bool eightBitMeta);

} // namespace SimTerminal
