// terminal_screen.cpp - the simulated video buffer drawn through ncursesw.
#include "tools/sim/terminal_screen.h"

#include <curses.h>
#include <langinfo.h>

#include <cstring>
#include <string>

#include "platform/pc/simulated_pc.h"
#include "tools/sim/cursor_style.h"

namespace SimTerminal {

namespace {

// Code page 437, all 256 bytes.
constexpr char32_t CodePage437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    ' ',    '!',    '"',    '#',    '$',    '%',    '&',    '\'', // 20
    '(',    ')',    '*',    '+',    ',',    '-',    '.',    '/',
    '0',    '1',    '2',    '3',    '4',    '5',    '6',    '7', // 30
    '8',    '9',    ':',    ';',    '<',    '=',    '>',    '?',
    '@',    'A',    'B',    'C',    'D',    'E',    'F',    'G', // 40
    'H',    'I',    'J',    'K',    'L',    'M',    'N',    'O',
    'P',    'Q',    'R',    'S',    'T',    'U',    'V',    'W', // 50
    'X',    'Y',    'Z',    '[',    '\\',   ']',    '^',    '_',
    '`',    'a',    'b',    'c',    'd',    'e',    'f',    'g', // 60
    'h',    'i',    'j',    'k',    'l',    'm',    'n',    'o',
    'p',    'q',    'r',    's',    't',    'u',    'v',    'w', // 70
    'x',    'y',    'z',    '{',    '|',    '}',    '~',    0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The PC's colour order (blue first) against curses' (red first).
constexpr short CursesColourOf[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr uint8_t BlinkBit = 0x80;

// Set by InitialiseColours from the locale's character set, so setlocale has to run before that.
// DrawCell picks between wide characters and ACS glyphs by it.
bool Utf8Terminal = false;
// Stays false until InitialiseColours has defined its pairs; after an early return there, cells
// are drawn with pair 0 and attributes alone.
bool Colours = false;
int ForegroundColours = 8; // 16 where the terminal has the bright ones

// LightGray on Black, the PC's usual text, is pair 0: the one colour pair
// curses always has (set with assume_default_colors).
short PairOf(const CellLook& look) {
  // The exclusive or swaps numbers within a group of eight, so pairs stay distinct while light
  // gray on black, 7, becomes 0. With 16 foregrounds, bright white on blue is 4 * 16 + 15 = 79,
  // which gives pair 72. With 8, brightness is dropped here and AttributesOf shows it as bold.
  int foreground = look.Foreground + (look.Bright && ForegroundColours == 16 ? 8 : 0);
  return static_cast<short>((look.Background * ForegroundColours + foreground) ^ COLOR_WHITE);
}

// Line arms of the box-drawing bytes B3h to DAh (Up, Down, Left, Right), for
// terminals without UTF-8, where only the single-line ACS glyphs exist.
constexpr const char* BoxArms[] = {
    "UD",  "UDL", "UDL", "UDL",  "DL",  "DL",   "UDL", "UD",   "DL",   "UL", "UL",
    "UL",  "DL", // B3-BF
    "UR",  "ULR", "DLR", "UDR",  "LR",  "UDLR", "UDR", "UDR",  "UR",   "DR", "ULR",
    "DLR", "UDR", "LR",  "UDLR", "ULR",                                            // C0-CF
    "ULR", "DLR", "DLR", "UR",   "UR",  "DR",   "DR",  "UDLR", "UDLR", "UL", "DR", // D0-DA
};
// AcsOf indexes the table by character - B3h, so a missing entry would shift the later glyphs and
// let DAh read past the end.
static_assert(sizeof BoxArms / sizeof BoxArms[0] == 0xDA - 0xB3 + 1);

// Picks a glyph by the arms a box byte has, so double lines come out single: C9h is entry 22,
// "DR", the upper left corner. Bytes with no line, block or shade glyph here, such as accented
// letters, give '?'.
chtype AcsOf(uint8_t character) {
  if (character >= 0xB0 && character <= 0xB2) return ACS_CKBOARD;
  if (character == 0xDB) return ACS_BLOCK;
  if (character < 0xB3 || character > 0xDA) return '?';
  std::string arms = BoxArms[character - 0xB3];
  bool up = arms.find('U') != std::string::npos, down = arms.find('D') != std::string::npos;
  bool left = arms.find('L') != std::string::npos, right = arms.find('R') != std::string::npos;
  // The order matters: a cross would also pass the two tests below, and what is left after them is
  // a corner with one vertical and one horizontal arm.
  if (up && down && left && right) return ACS_PLUS;
  if (up && down) return left ? ACS_RTEE : right ? ACS_LTEE : ACS_VLINE;
  if (left && right) return up ? ACS_BTEE : down ? ACS_TTEE : ACS_HLINE;
  if (down) return right ? ACS_ULCORNER : ACS_URCORNER;
  return right ? ACS_LLCORNER : ACS_LRCORNER;
}

attr_t AttributesOf(const CellLook& look) {
  attr_t attributes = look.Blink ? A_BLINK : A_NORMAL;
  // DrawCell uses pair 0 in this case, so the attributes alone must tell a coloured background
  // from black.
  if (!Colours) {
    // Without colours: light backgrounds in reverse, bright text in bold.
    if (look.Background != COLOR_BLACK) attributes |= A_REVERSE;
    if (look.Bright) attributes |= A_BOLD;
  } else if (look.Bright && ForegroundColours == 8) {
    // With 16 foregrounds the pair already holds the bright colour, so bold is added just for 8.
    attributes |= A_BOLD;
  }
  return attributes;
}

// Column and row count from 1, as on the PC; curses counts from 0 and takes the row first.
void DrawCell(int column, int row, SimPc::ScreenCell cell) {
  uint8_t character = static_cast<uint8_t>(cell.Character);
  CellLook look = LookOf(cell.Attribute);
  attr_t attributes = AttributesOf(look);
  short pair = Colours ? PairOf(look) : 0;
  if (!Utf8Terminal && character >= 0x80) {
    // ACS glyphs are chtype values that carry their own character-set attribute, so they go
    // through mvaddch with the pair packed in. The highest pair number is 127, which fits the
    // chtype's colour field.
    mvaddch(row - 1, column - 1, AcsOf(character) | attributes | COLOR_PAIR(pair));
    return;
  }
  // setcchar wants a zero-terminated wide string, hence the second element.
  wchar_t text[2] = {static_cast<wchar_t>(UnicodeOf(character)), L'\0'};
  if (!Utf8Terminal && (character < 0x20 || character == 0x7F))
    text[0] = character == 0 ? L' ' : L'?';
  cchar_t glyph;
  setcchar(&glyph, text, attributes, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &glyph);
}

void DrawTooSmallMessage() {
  erase();
  std::string message = "Zentrox needs a terminal of at least 80x25; this one is " +
                        std::to_string(COLS) + "x" + std::to_string(LINES) +
                        ". Make it larger, or press Ctrl-C to quit.";
  // Word by word, so that the message reads on any width.
  int row = 0, column = 0;
  size_t at = 0;
  while (at < message.size() && row < LINES) {
    size_t end = message.find(' ', at);
    if (end == std::string::npos) end = message.size();
    std::string word = message.substr(at, end - at);
    // A word moves down when it and the space before it do not fit: at 20 columns "terminal" would
    // end at 15 + 1 + 8 = 24. A word already at column 0 stays there and is cut at the edge, since
    // moving it would gain nothing.
    if (column > 0 && column + 1 + static_cast<int>(word.size()) > COLS) {
      ++row;
      column = 0;
    }
    if (row >= LINES) break;
    if (column > 0) ++column;
    mvaddnstr(row, column, word.c_str(), COLS - column);
    column += static_cast<int>(word.size());
    // Steps over the space; after the last word this passes the end of the message and stops the
    // loop.
    at = end + 1;
  }
  curs_set(0);
}

} // namespace

char32_t UnicodeOf(uint8_t character) {
  return CodePage437[character];
}

// For example 1Eh gives yellow (6), bright (bit 3), on blue (1), without blink.
CellLook LookOf(uint8_t attribute) {
  return CellLook{CursesColourOf[attribute & 0x07], CursesColourOf[(attribute >> 4) & 0x07],
                  (attribute & 0x08) != 0, (attribute & BlinkBit) != 0};
}

void InitialiseColours() {
  // Read before the colour checks, because a terminal without colours still needs to know which
  // glyphs it can show.
  Utf8Terminal = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!has_colors() || start_color() == ERR) return;
  // COLORS and COLOR_PAIRS are set by start_color. Sixteen foregrounds on eight backgrounds take
  // 128 pairs; with fewer, 8 foregrounds and 64 pairs are tried.
  ForegroundColours = COLORS >= 16 && COLOR_PAIRS >= 16 * 8 ? 16 : 8;
  if (COLOR_PAIRS < ForegroundColours * 8) return;
  // Pair 0 must be white on black, because PairOf gives 0 for that look and the loop below skips
  // it.
  if (assume_default_colors(COLOR_WHITE, COLOR_BLACK) == ERR) return;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < ForegroundColours; ++foreground) {
      CellLook look{CursesColourOf[foreground & 7], CursesColourOf[background], foreground >= 8,
                    false};
      short pair = PairOf(look);
      if (pair != 0)
        init_pair(pair, static_cast<short>(look.Foreground + (foreground >= 8 ? 8 : 0)),
                  look.Background);
    }
  }
  Colours = true;
}

bool TerminalBigEnough() {
  return COLS >= PcColumns && LINES >= PcRows;
}

void DrawScreen() {
  if (!TerminalBigEnough()) {
    DrawTooSmallMessage();
    refresh();
    return;
  }
  for (int row = 1; row <= PcRows; ++row)
    for (int column = 1; column <= PcColumns; ++column)
      DrawCell(column, row, SimPc::CellAt(column, row));
  // Whatever lies beyond the PC's screen stays blank.
  for (int row = 0; row < LINES; ++row) {
    // This also wipes the cursor text an earlier draw left below the PC's screen, so it has to
    // come before that text is written again.
    move(row, row < PcRows ? PcColumns : 0);
    clrtoeol();
  }
  SimPc::ScreenPosition cursor = SimPc::CursorPosition();
  CursorLook look = CursorLookOf(SimPc::CursorShapeWord());
  // Where the terminal cannot take the shape, the row below the PC's screen
  // says what it is.
  if (!CursorStylesAvailable() && LINES > PcRows) mvaddstr(PcRows, 0, CursorLookText(look));
  // The BIOS cursor can be placed outside the visible screen, and is then hidden rather than moved
  // to the edge.
  bool onScreen =
      cursor.Column >= 1 && cursor.Column <= PcColumns && cursor.Row >= 1 && cursor.Row <= PcRows;
  if (look == CursorLook::Hidden || !onScreen) {
    curs_set(0);
  } else {
    // Without cursor styles, curses' very visible cursor (2) stands for the block and the normal
    // one (1) for the other visible shapes.
    curs_set(look == CursorLook::Block && !CursorStylesAvailable() ? 2 : 1);
    // Comes after all the drawing, which moves the curses cursor too; refresh leaves the
    // terminal's cursor at the last position.
    move(cursor.Row - 1, cursor.Column - 1);
  }
  refresh();
  ShowCursorLook(look);
}

} // namespace SimTerminal
