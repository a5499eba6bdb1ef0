// terminal_keys.cpp - the table from curses keys to PC key words, and the
// ESC prefix by which terminals send Alt.
#include "tools/sim/terminal_keys.h"

#include <curses.h>

#include "platform/pc/simulated_pc.h"
#include "tools/sim/terminal_screen.h"

namespace SimTerminal {

namespace {

constexpr int EscapeCharacter = 27;
constexpr int DeleteCharacter = 127;
// After ESC, the introducers of the sequences that terminals send for keys:
// CSI, "ESC [" (INSERT's "ESC [ 2 ~"), and SS3, "ESC O" (F1's "ESC O P").
constexpr int ControlSequenceIntroducer = '[';
constexpr int SingleShiftThree = 'O';

struct NamedKey {
  int Curses;
  uint16_t Pc;
};

// Home and End arrive as KEY_FIND and KEY_SELECT where the terminal
// description follows the VT220 editing keypad (tmux, screen).
const NamedKey NamedKeys[] = {
    {KEY_UP, SimPc::kbUp},
    {KEY_DOWN, SimPc::kbDown},
    {KEY_LEFT, SimPc::kbLeft},
    {KEY_RIGHT, SimPc::kbRight},
    {KEY_HOME, SimPc::kbHome},
    {KEY_END, SimPc::kbEnd},
    {KEY_FIND, SimPc::kbHome},
    {KEY_SELECT, SimPc::kbEnd},
    {KEY_PPAGE, SimPc::kbPgUp},
    {KEY_NPAGE, SimPc::kbPgDn},
    {KEY_IC, SimPc::kbIns},
    {KEY_DC, SimPc::kbDel},
    {KEY_BACKSPACE, SimPc::kbBackspace},
    {KEY_ENTER, SimPc::kbEnter},
    {KEY_BTAB, 0x0F00},
    {KEY_F(1), SimPc::kbF1},
    {KEY_F(2), SimPc::kbF2},
    {KEY_F(3), SimPc::kbF3},
    {KEY_F(4), SimPc::kbF4},
    {KEY_F(5), SimPc::kbF5},
    {KEY_F(6), SimPc::kbF6},
    {KEY_F(7), SimPc::kbF7},
    {KEY_F(8), SimPc::kbF8},
    {KEY_F(9), SimPc::kbF9},
    {KEY_F(10), SimPc::kbF10},
    {KEY_F(11), SimPc::kbF11},
    {KEY_F(12), SimPc::kbF12},
};

bool IsLetter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// Alt with a letter or a digit; 0 when the PC keyboard has no such Alt key.
uint16_t AltKeyOf(int c) {
  if (IsLetter(c)) return SimPc::AltKeyOf(static_cast<char>(c));
  // Alt-1 to Alt-9 and Alt-0 are scan codes 78h to 81h.
  if (IsDigit(c)) return static_cast<uint16_t>((c == '0' ? 0x81 : 0x77 + (c - '0')) << 8);
  return 0;
}

// One key without an ESC before it; 0 where the PC has no match.
uint16_t PlainKeyOf(int key) {
  for (const NamedKey& named : NamedKeys)
    if (named.Curses == key) return named.Pc;
  if (key == DeleteCharacter || key == 8) return SimPc::kbBackspace;
  if (key == '\r' || key == '\n') return SimPc::kbEnter;
  if (key == '\t') return SimPc::kbTab;
  if (key >= 1 && key <= 26) {
    // Ctrl with a letter: the letter's scan code, the control character.
    uint16_t letter = SimPc::KeyOf(static_cast<char>('a' + key - 1));
    return static_cast<uint16_t>((letter & 0xFF00) | key);
  }
  if (key >= 0x20 && key < DeleteCharacter) return SimPc::KeyOf(static_cast<char>(key));
  return 0;
}

void Add(PcKeys& keys, uint16_t key) {
  if (key != 0) keys.Keys[keys.Count++] = key;
}

bool IsUtf8Lead(int key) {
  return key >= 0xC2 && key <= 0xF4;
}
bool IsUtf8Continuation(int key) {
  return key >= 0x80 && key <= 0xBF;
}

// The code page 437 byte (80h to FFh) that shows the character, or 0: a DOS
// keyboard gives such a character with scan code 0, as Alt and the keypad do.
uint16_t Cp437KeyOf(char32_t character) {
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    if (UnicodeOf(static_cast<uint8_t>(byte)) == character) return static_cast<uint16_t>(byte);
  return 0;
}

// The rest of a UTF-8 character whose lead byte was `lead`, from nextKey. A
// byte that cannot continue it ends it, and is a key of its own.
void AddUtf8Character(PcKeys& keys, int lead, const std::function<int()>& nextKey) {
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t character = static_cast<char32_t>(lead & (0x3F >> more));
  for (int i = 0; i < more; ++i) {
    int next = nextKey();
    if (!IsUtf8Continuation(next)) {
      if (next >= 0) Add(keys, PlainKeyOf(next));
      return;
    }
    character = (character << 6) | static_cast<char32_t>(next & 0x3F);
  }
  Add(keys, Cp437KeyOf(character));
}

// A key read after ESC that is not part of what ESC began: ESC again is ESC.
uint16_t KeyAfterEscape(int key) {
  return key == EscapeCharacter ? SimPc::kbEsc : PlainKeyOf(key);
}

// The bytes of an escape sequence after its introducer: parameters and
// intermediates, then the final byte that ends it.
bool IsSequenceMiddle(int key) {
  return key >= 0x20 && key <= 0x3F;
}
bool IsSequenceFinal(int key) {
  return key >= 0x40 && key <= 0x7E;
}

// The rest of an escape sequence that curses did not know (INSERT where the
// terminal description lacks it, say), from its first byte after the
// introducer: read up to its final byte and dropped, so that none of it is
// typed. A key that cannot go on with it ends it, and is a key of its own.
void SkipEscapeSequence(PcKeys& keys, int introducer, int first,
                        const std::function<int()>& nextKey) {
  int next = first;
  // The Linux console's function keys: "ESC [ [" and a letter.
  if (introducer == ControlSequenceIntroducer && next == '[') next = nextKey();
  while (IsSequenceMiddle(next))
    next = nextKey();
  if (next >= 0 && !IsSequenceFinal(next)) Add(keys, KeyAfterEscape(next));
}

// What follows an ESC: a letter or digit that makes it Alt, an escape
// sequence, or nothing (ESC alone) or another key (ESC, then that key).
void AddEscaped(PcKeys& keys, const std::function<int()>& nextKey) {
  int next = nextKey();
  int first = -1;
  if (next == ControlSequenceIntroducer || next == SingleShiftThree) {
    first = nextKey();
    if (IsSequenceMiddle(first) || IsSequenceFinal(first)) {
      SkipEscapeSequence(keys, next, first, nextKey);
      return;
    }
  }
  uint16_t alt = next < 0 ? 0 : AltKeyOf(next);
  if (alt != 0) {
    Add(keys, alt);
  } else {
    Add(keys, SimPc::kbEsc);
    if (next >= 0) Add(keys, KeyAfterEscape(next));
  }
  // ESC [ or ESC O with a key after it that begins no sequence: that key too.
  if (first >= 0) Add(keys, KeyAfterEscape(first));
}

} // namespace

PcKeys PcKeysOf(int key, const std::function<int()>& nextKey, bool eightBitMeta) {
  PcKeys keys;
  if (key == EscapeCharacter) {
    AddEscaped(keys, nextKey);
    return keys;
  }
  if (eightBitMeta && key >= 0x80 && key <= 0xFF) {
    Add(keys, AltKeyOf(key & 0x7F));
    return keys;
  }
  if (!eightBitMeta && IsUtf8Lead(key)) {
    AddUtf8Character(keys, key, nextKey);
    return keys;
  }
  Add(keys, PlainKeyOf(key));
  return keys;
}

} // namespace SimTerminal
