// terminal_keys_test.cpp - terminal keys to PC key words: named keys, control
// characters, and the ESC prefix and top bit by which terminals send Alt.
#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/simulated_pc.h"
#include "tools/sim/terminal_keys.h"

namespace {

using namespace SimPc;
using SimTerminal::PcKeys;
using SimTerminal::PcKeysOf;

constexpr int NoKey = -1;

struct KeyCase {
  const char* Name;
  // The first key, then what follows within the escape wait; NoKey where the
  // wait ends with nothing. The translation must read all of it and no more.
  std::vector<int> Terminal;
  bool EightBitMeta;
  std::vector<uint16_t> Pc;
};

std::vector<uint16_t> Translate(const KeyCase& c, int& asked) {
  size_t next = 1;
  asked = 0;
  PcKeys keys = PcKeysOf(
      c.Terminal[0],
      [&] {
        ++asked;
        return next < c.Terminal.size() ? c.Terminal[next++] : NoKey;
      },
      c.EightBitMeta);
  return std::vector<uint16_t>(keys.Keys, keys.Keys + keys.Count);
}

TEST(TerminalKeysTest, TerminalKeysBecomePcKeys) {
  const KeyCase cases[] = {
      {"letter", {'a'}, false, {0x1E61}},
      {"capital", {'Z'}, false, {0x2C5A}},
      {"digit", {'7'}, false, {0x0837}},
      {"plus", {'+'}, false, {0x0D2B}},
      {"blank", {' '}, false, {kbSpace}},
      {"return", {'\r'}, false, {kbEnter}},
      {"line feed", {'\n'}, false, {kbEnter}},
      {"keypad enter", {KEY_ENTER}, false, {kbEnter}},
      {"tab", {'\t'}, false, {kbTab}},
      {"delete character", {127}, false, {kbBackspace}},
      {"control H", {8}, false, {kbBackspace}},
      {"backspace key", {KEY_BACKSPACE}, false, {kbBackspace}},
      {"control A", {1}, false, {0x1E01}},
      {"up", {KEY_UP}, false, {kbUp}},
      {"down", {KEY_DOWN}, false, {kbDown}},
      {"left", {KEY_LEFT}, false, {kbLeft}},
      {"right", {KEY_RIGHT}, false, {kbRight}},
      {"home", {KEY_HOME}, false, {kbHome}},
      {"end", {KEY_END}, false, {kbEnd}},
      {"vt220 home", {KEY_FIND}, false, {kbHome}},
      {"vt220 end", {KEY_SELECT}, false, {kbEnd}},
      {"insert", {KEY_IC}, false, {kbIns}},
      {"delete", {KEY_DC}, false, {kbDel}},
      {"page up", {KEY_PPAGE}, false, {kbPgUp}},
      {"F1", {KEY_F(1)}, false, {kbF1}},
      {"F10", {KEY_F(10)}, false, {kbF10}},
      {"lone escape", {27, NoKey}, false, {kbEsc}},
      {"escape c", {27, 'c'}, false, {kbAltC}},
      {"escape C", {27, 'C'}, false, {kbAltC}},
      {"escape h", {27, 'h'}, false, {kbAltH}},
      {"escape m", {27, 'm'}, false, {kbAltM}},
      {"escape 1", {27, '1'}, false, {0x7800}},
      {"escape 0", {27, '0'}, false, {0x8100}},
      {"escape then up", {27, KEY_UP}, false, {kbEsc, kbUp}},
      {"escape then enter", {27, '\r'}, false, {kbEsc, kbEnter}},
      {"escape escape", {27, 27}, false, {kbEsc, kbEsc}},
      // Escape sequences that curses did not know are read whole and give no key,
      // however long; a key that cannot go on with one ends it and is typed.
      {"vt100 insert", {27, '[', '2', '~'}, false, {}},
      {"vt100 delete", {27, '[', '3', '~'}, false, {}},
      {"csi letter", {27, '[', 'A'}, false, {}},
      {"csi with parameters", {27, '[', '1', ';', '5', 'A'}, false, {}},
      {"csi private and intermediate", {27, '[', '?', '2', '5', ' ', 'q'}, false, {}},
      {"csi function key", {27, '[', '2', '4', ';', '2', '~'}, false, {}},
      {"linux console F1", {27, '[', '[', 'A'}, false, {}},
      {"ss3", {27, 'O', 'P'}, false, {}},
      {"ss3 lower case", {27, 'O', 'x'}, false, {}},
      {"ss3 with a parameter", {27, 'O', '2', 'Q'}, false, {}},
      {"csi cut short", {27, '[', '2', NoKey}, false, {}},
      {"csi ended by return", {27, '[', '2', '\r'}, false, {kbEnter}},
      {"csi ended by escape", {27, '[', '1', 27}, false, {kbEsc}},
      // ESC [ and ESC O without a sequence after them are typed as before.
      {"escape bracket", {27, '[', NoKey}, false, {kbEsc, KeyOf('[')}},
      {"escape bracket, return", {27, '[', '\r'}, false, {kbEsc, KeyOf('['), kbEnter}},
      {"escape O is Alt-O", {27, 'O', NoKey}, false, {kbAltO}},
      {"escape O, then up", {27, 'O', KEY_UP}, false, {kbAltO, kbUp}},
      {"meta c", {0x80 | 'c'}, true, {kbAltC}},
      // In UTF-8 the top bit starts a character; one code page 437 has is typed as
      // its byte with scan code 0, as a DOS keyboard gives it.
      {"meta bytes are text in UTF-8", {0x80 | 'c', 0x81, 0x82}, false, {}},
      {"e acute", {0xC3, 0xA9}, false, {0x0082}},
      {"superscript two", {0xC2, 0xB2}, false, {0x00FD}},
      {"pound sign", {0xC2, 0xA3}, false, {0x009C}},
      {"no-break space", {0xC2, 0xA0}, false, {0x00FF}},
      {"pi", {0xCF, 0x80}, false, {0x00E3}},
      {"box drawing, three bytes", {0xE2, 0x94, 0x80}, false, {0x00C4}},
      {"euro sign: not in code page 437", {0xE2, 0x82, 0xAC}, false, {}},
      {"four bytes, not in code page 437", {0xF0, 0x9F, 0x98, 0x80}, false, {}},
      {"a glyph of a control character", {0xE2, 0x98, 0xBA}, false, {}},
      {"a broken character: the byte after it is a key", {0xC3, 'a'}, false, {0x1E61}},
      {"resize", {KEY_RESIZE}, false, {}},
      {"mouse", {KEY_MOUSE}, false, {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int asked = 0;
    EXPECT_EQ(Translate(c, asked), c.Pc);
    // Asking for one key more would swallow the next one the user types.
    EXPECT_EQ(asked, static_cast<int>(c.Terminal.size()) - 1);
  }
}

} // namespace
