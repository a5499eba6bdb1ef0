// bios_video.cpp - the video BIOS of the simulated PC (INT 10h): modes, the
// cursor of each page, the EGA information call, teletype output and
// scrolling. It writes the video buffer straight, not through the program's
// accesses, so it makes no snow in the record.
#include <algorithm>

#include "platform/pc/machine.h"

namespace SimPc::Internal {
namespace {

constexpr uint16_t BlankCell = 0x0720;

bool IsMonochrome(uint8_t mode) {
  return mode == MonochromeTextMode;
}
bool IsText(uint8_t mode) {
  return mode <= 3 || mode == MonochromeTextMode;
}
uint8_t ColumnsOf(uint8_t mode) {
  // Modes 0 and 1 are text, while 4, 5 and 0Dh are graphics; they share the 40-column width.
  return (mode == 0 || mode == 1 || mode == 4 || mode == 5 || mode == 0x0D) ? 40 : 80;
}

int Columns() {
  return BdaByte(BdaColumns);
}
int LastRow() {
  return 24;
}

// A cell is two bytes, the character and then its attribute. With 80 columns, column 5 of row 2 is
// cell 165, at offset 330. The mode and the width come from the BIOS data area, so InitialiseVideo
// must have set them first.
uint32_t CellAddress(int column, int row) { // 0-based, page 0
  return Linear(VideoSegmentOfMode(BdaByte(BdaVideoMode)),
                static_cast<uint16_t>((row * Columns() + column) * 2));
}

// Each of the eight pages has a word of its own, with the column in the low byte and the row in
// the high byte. Masking with 7 keeps any page number inside that table.
void Cursor(uint8_t page, int& column, int& row) {
  uint16_t position = BdaWord(static_cast<uint16_t>(BdaCursorPositions + 2 * (page & 7)));
  column = Low(position);
  row = High(position);
}

void SetCursor(uint8_t page, int column, int row) {
  SetBdaWord(static_cast<uint16_t>(BdaCursorPositions + 2 * (page & 7)),
             MakeWord(static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
}

// Scrolls the rectangle up by lines rows (0: blank it all), the new rows blank
// in attribute; down when up is false.
void Scroll(bool up, int lines, uint8_t attribute, int top, int left, int bottom, int right) {
  right = std::min(right, Columns() - 1);
  bottom = std::min(bottom, LastRow());
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  // A count of 0, or one beyond the height, becomes the height; then no row has a source inside
  // the rectangle and the whole of it is blanked.
  if (lines <= 0 || lines > height) lines = height;
  uint16_t blank = MakeWord(attribute, ' ');
  for (int i = 0; i < height; ++i) {
    // Rows are visited in the direction of the scroll, so a source row is read before it is
    // overwritten. Scrolling rows 0 to 24 up by one copies row 1 to row 0 first, and row 24, whose
    // source would be 25, turns blank.
    int row = up ? top + i : bottom - i;
    int source = up ? row + lines : row - lines;
    bool fromSource = up ? source <= bottom : source >= top;
    for (int column = left; column <= right; ++column)
      SetWord(CellAddress(column, row), fromSource ? Word(CellAddress(column, source)) : blank);
  }
}

// Writes at the cursor of page 0 and moves it on. A printed character keeps the attribute already
// in its cell; backspace moves left without erasing and stops at column 0, and the bell is silent.
void Teletype(uint8_t character) {
  int column, row;
  Cursor(0, column, row);
  switch (character) {
  case 0x07:
    break;
  case 0x08:
    if (column > 0) --column;
    break;
  case 0x0A:
    ++row;
    break;
  case 0x0D:
    column = 0;
    break;
  default:
    Byte(CellAddress(column, row)) = character;
    if (++column >= Columns()) {
      column = 0;
      ++row;
    }
  }
  if (row > LastRow()) {
    row = LastRow();
    // The new bottom row takes its colour from the attribute of the cell in the cursor's column on
    // the last row, read before the scroll moves it.
    Scroll(true, 1, Byte(CellAddress(column, row) + 1), 0, 0, LastRow(), Columns() - 1);
  }
  SetCursor(0, column, row);
}

// Writes CX copies from the cursor onwards without moving it. The copies run on from one row to
// the next and stop at the end of the last row.
void WriteCharacters(Registers& regs, bool withAttribute) {
  int column, row;
  Cursor(High(regs.bx), column, row);
  uint32_t at = CellAddress(column, row);
  for (int i = 0; i < regs.cx && at < CellAddress(0, LastRow() + 1); ++i, at += 2) {
    Byte(at) = Low(regs.ax);
    if (withAttribute) Byte(at + 1) = Low(regs.bx);
  }
}

void EgaInformation(Registers& regs) {
  // BX is left alone here, so BL still holds the 10h of the call, which is how a caller tells that
  // there is no EGA.
  if (!State().Ega) return; // an older BIOS does not know the call
  SetHigh(regs.bx, IsMonochrome(BdaByte(BdaVideoMode)) ? 1 : 0);
  SetLow(regs.bx, 3); // 256 KiB
  regs.cx = 0x0009;   // feature bits and switch settings
}

} // namespace

// Brings the BIOS data area into line with the mode, then clears the video buffer if asked. The
// other functions here take mode, width and cursor from that area, so this has to run before them.
void InitialiseVideo(uint8_t mode, uint8_t attribute, bool clear) {
  bool mono = IsMonochrome(mode);
  uint8_t columns = ColumnsOf(mode);
  SetBdaByte(BdaVideoMode, mode);
  SetBdaWord(BdaColumns, columns);
  SetBdaWord(BdaRegenLength, mono ? 0x1000 : (columns == 40 ? 0x0800 : 0x1000));
  SetBdaWord(BdaPageOffset, 0);
  for (int page = 0; page < 8; ++page)
    SetCursor(static_cast<uint8_t>(page), 0, 0);
  SetBdaWord(BdaCursorShape, mono ? 0x0B0C : 0x0607);
  SetBdaByte(BdaActivePage, 0);
  SetBdaWord(BdaCrtcBase, mono ? 0x3B4 : 0x3D4);
  SetBdaByte(BdaRows, 24);
  // Bits 4 and 5 of the equipment word give the initial display: both set for monochrome, 20h for
  // 80-column colour. The remaining bits are kept.
  uint16_t equipment = static_cast<uint16_t>((BdaWord(0x10) & ~0x30) | (mono ? 0x30 : 0x20));
  SetBdaWord(0x10, equipment);

  if (!clear) return;
  uint16_t segment = VideoSegmentOfMode(mode);
  uint16_t fill = IsText(mode) ? MakeWord(attribute, ' ') : 0;
  // 800h words are the 4 KiB of a monochrome buffer, 2000h words the 16 KiB of a colour one.
  int words = mono ? 0x800 : 0x2000;
  for (int i = 0; i < words; ++i)
    SetWord(Linear(segment, static_cast<uint16_t>(2 * i)), fill);
}

void VideoBios(Registers& regs) {
  switch (High(regs.ax)) {
  case 0x00:
    // Bit 7 of the mode keeps the video buffer as it is.
    InitialiseVideo(Low(regs.ax) & 0x7F, 0x07, (Low(regs.ax) & 0x80) == 0);
    break;
  case 0x01:
    SetBdaWord(BdaCursorShape, regs.cx); // end line, then start line
    break;
  case 0x02:
    SetCursor(High(regs.bx), Low(regs.dx), High(regs.dx));
    break;
  case 0x03: {
    int column, row;
    Cursor(High(regs.bx), column, row);
    regs.dx = MakeWord(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
    regs.cx = BdaWord(BdaCursorShape);
    break;
  }
  case 0x05:
    SetBdaByte(BdaActivePage, Low(regs.ax) & 7);
    break;
  case 0x06:
  case 0x07:
    // AL is the number of lines and BH the attribute of the blank rows; CX holds the top left
    // corner and DX the bottom right, row in the high byte.
    Scroll(High(regs.ax) == 0x06, Low(regs.ax), High(regs.bx), High(regs.cx), Low(regs.cx),
           High(regs.dx), Low(regs.dx));
    break;
  case 0x08: {
    int column, row;
    Cursor(High(regs.bx), column, row);
    regs.ax = Word(CellAddress(column, row));
    break;
  }
  case 0x09:
    WriteCharacters(regs, true);
    break;
  case 0x0A:
    WriteCharacters(regs, false);
    break;
  case 0x0E:
    Teletype(Low(regs.ax));
    break;
  case 0x0F:
    regs.ax = MakeWord(static_cast<uint8_t>(Columns()), BdaByte(BdaVideoMode));
    SetHigh(regs.bx, BdaByte(BdaActivePage));
    break;
  case 0x12:
    if (Low(regs.bx) == 0x10) EgaInformation(regs);
    break;
  default:
    break;
  }
}

} // namespace SimPc::Internal
