// terminal_screen_test.cpp - code page 437 as the terminal shows it, the PC's
// colour attributes in curses colours, and its cursor shape as a terminal style.
#include <curses.h>
#include <gtest/gtest.h>

#include <set>

#include "popup/code_page_437.h"
#include "tools/sim/cursor_style.h"
#include "tools/sim/terminal_screen.h"

namespace {

using SimTerminal::CellLook;
using SimTerminal::LookOf;
using SimTerminal::UnicodeOf;

// The box-drawing characters the calculator's own texts are written with come
// back as the same characters on the terminal.
TEST(TerminalScreenTest, BoxDrawingBytesShowAsTheCharactersTheyWereWrittenAs) {
  constexpr char8_t Written[] = u8"─│┌┐└┘├┤┬┴═╚╝╞╟╡╢╥";
  constexpr auto Bytes = CP437_TEXT(Written);
  int i = 0;
  for (int k = 0; k < Bytes.Length; ++k) {
    char32_t expected = Cp437::DecodeAt(Written, i);
    EXPECT_EQ(UnicodeOf(static_cast<uint8_t>(Bytes.Chars[k])), expected) << "character " << k;
  }
}

TEST(TerminalScreenTest, EveryByteHasItsOwnCharacterAndAsciiStaysAscii) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte)
    seen.insert(UnicodeOf(static_cast<uint8_t>(byte)));
  EXPECT_EQ(seen.size(), 255u);
  for (int byte = 0x20; byte < 0x7F; ++byte)
    EXPECT_EQ(UnicodeOf(static_cast<uint8_t>(byte)), char32_t(byte));
  EXPECT_EQ(UnicodeOf(0x00), U' ');
  EXPECT_EQ(UnicodeOf(0xDB), U'█');
  EXPECT_EQ(UnicodeOf(0xE3), U'π');
  EXPECT_EQ(UnicodeOf(0xFB), U'√');
}

struct LookCase {
  uint8_t Attribute;
  CellLook Look;
};

TEST(TerminalScreenTest, AttributesGiveThePcColours) {
  const LookCase cases[] = {
      {0x07, {COLOR_WHITE, COLOR_BLACK, false, false}},  // LightGray on Black
      {0x30, {COLOR_BLACK, COLOR_CYAN, false, false}},   // the frame: Black on Cyan
      {0x31, {COLOR_BLUE, COLOR_CYAN, false, false}},    // title: Blue on Cyan
      {0x0A, {COLOR_GREEN, COLOR_BLACK, true, false}},   // results: LightGreen
      {0x04, {COLOR_RED, COLOR_BLACK, false, false}},    // errors: Red
      {0x06, {COLOR_YELLOW, COLOR_BLACK, false, false}}, // Brown
      {0x0E, {COLOR_YELLOW, COLOR_BLACK, true, false}},  // Yellow
      {0x5D, {COLOR_MAGENTA, COLOR_MAGENTA, true, false}},
      {0x4F, {COLOR_WHITE, COLOR_RED, true, false}},
      {0x9C, {COLOR_RED, COLOR_BLUE, true, true}}, // bit 7 blinks, it is no background colour
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(c.Attribute));
    CellLook look = LookOf(c.Attribute);
    EXPECT_EQ(look.Foreground, c.Look.Foreground);
    EXPECT_EQ(look.Background, c.Look.Background);
    EXPECT_EQ(look.Bright, c.Look.Bright);
    EXPECT_EQ(look.Blink, c.Look.Blink);
  }
}

} // namespace

namespace {

using SimTerminal::CursorLook;

// The BIOS shapes the calculator and DOS set, on colour and monochrome cards,
// and the terminal cursor style (DECSCUSR) each becomes.
TEST(TerminalScreenTest, TheBiosCursorShapeGivesTheTerminalCursorStyle) {
  struct {
    uint16_t Shape;
    CursorLook Look;
    int Style;
  } const cases[] = {
      {0x0607, CursorLook::Underline, 4}, // the calculator's overwrite mode, DOS's own
      {0x0007, CursorLook::Block, 2},     // insert mode
      {0x2020, CursorLook::Hidden, 0},
      {0x2607, CursorLook::Hidden, 0},    // bit 5 of the start line alone hides it
      {0x0B0C, CursorLook::Underline, 4}, // monochrome underline
      {0x000C, CursorLook::Block, 2},     // monochrome block
      {0x0307, CursorLook::Block, 2},     // from the upper half of the cell
      {0x0407, CursorLook::Underline, 4}, // from its middle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shape);
    EXPECT_EQ(SimTerminal::CursorLookOf(c.Shape), c.Look);
    EXPECT_EQ(SimTerminal::CursorStyleNumber(c.Look), c.Style);
  }
  EXPECT_STREQ(SimTerminal::CursorLookText(CursorLook::Block), "Cursor: block (insert mode)");
  EXPECT_STREQ(SimTerminal::CursorLookText(CursorLook::Underline),
               "Cursor: underline (overwrite mode)");
}

} // namespace
