// console.cpp - the text console: a window, an attribute and the BIOS cursor of
// page 0 over the text video buffer, and key reading through INT 16h; and the
// video BIOS calls of the resident part. Shared by both builds; it stays
// resident, so it is kept small.
#include "platform/platform.h"

#include "platform/decimal_text.h"
#include "platform/pc_constants.h"
#include "platform/text.h"

namespace {

constexpr uint8_t CtrlBreakCharacter = 3;
constexpr uint16_t UntouchedCx = 0xFFFF;

// In screen coordinates, 1-based.
struct ConsoleWindow {
  uint8_t Left, Top, Right, Bottom;
};

struct ScreenPosition {
  int Column, Row; // screen coordinates, 1-based
};

ConsoleWindow Window = {1, 1, ScreenColumns, ScreenRows};
uint8_t TextAttribute = 0x07;
uint8_t PendingScanCode = 0; // of an extended key whose 0 was returned

// AX of a BIOS call: the function in AH.
constexpr uint16_t FunctionInAh(uint8_t function) {
  return static_cast<uint16_t>(function << 8);
}

// The registers of the last BIOS call. A call through the keyboard BIOS can come
// back into the keyboard hook, which makes none of its own.
Registers BiosRegisters;

// Raises a BIOS interrupt with the function in AH and the registers given, every
// other register 0; the registers come back in BiosRegisters.
NotInlined const Registers& CallBios(uint8_t interrupt, uint8_t function, uint16_t cx = 0,
                                     uint16_t dx = 0) {
  BiosRegisters = Registers{};
  BiosRegisters.ax = FunctionInAh(function);
  BiosRegisters.cx = cx;
  BiosRegisters.dx = dx;
  RaiseInterrupt(interrupt, BiosRegisters);
  return BiosRegisters;
}

uint16_t CellOffset(int column, int row) {
  return static_cast<uint16_t>(((row - 1) * ScreenColumns + (column - 1)) * 2);
}

uint16_t BlankCell() {
  return static_cast<uint16_t>((TextAttribute << 8) | ' ');
}

ScreenPosition ReadCursor() {
  const Registers& regs = CallBios(VideoInterrupt, ReadCursorPositionFunction);
  return ScreenPosition{(regs.dx & 0xFF) + 1, (regs.dx >> 8) + 1};
}

void FillRow(int row, int fromColumn, int toColumn) {
  uint16_t segment = VideoBufferSegment();
  for (int column = fromColumn; column <= toColumn; ++column)
    WriteFarWord(segment, CellOffset(column, row), BlankCell());
}

// The window alone moves up a row; its new bottom row is blank.
// Cell by cell, without a row's copy on the stack: it is the deepest frame
// below the calculator's writes.
void ScrollWindowUp() {
  uint16_t segment = VideoBufferSegment();
  for (int row = Window.Top; row < Window.Bottom; ++row)
    for (int column = Window.Left; column <= Window.Right; ++column)
      WriteFarWord(segment, CellOffset(column, row),
                   ReadFarWord(segment, CellOffset(column, row + 1)));
  FillRow(Window.Bottom, Window.Left, Window.Right);
}

void NextRow(ScreenPosition& p) {
  p.Column = Window.Left;
  if (p.Row >= Window.Bottom) {
    ScrollWindowUp();
    p.Row = Window.Bottom;
  } else {
    ++p.Row;
  }
}

void PutCharacters(const char* text, int length) {
  uint16_t segment = VideoBufferSegment();
  ScreenPosition p = ReadCursor();
  for (int i = 0; i < length; ++i) {
    WriteFarWord(segment, CellOffset(p.Column, p.Row),
                 static_cast<uint16_t>((TextAttribute << 8) | static_cast<uint8_t>(text[i])));
    if (++p.Column > Window.Right) NextRow(p);
  }
  PlaceCursor(p.Column, p.Row);
}

} // namespace

uint16_t VideoBufferSegment() {
  return VideoSegmentOfMode(
      static_cast<uint8_t>(CallBios(VideoInterrupt, GetVideoModeFunction).ax));
}

bool EgaPresent() {
  Registers regs = {};
  regs.ax = FunctionInAh(AlternateSelectFunction);
  regs.bx = EgaInformation;
  regs.cx = UntouchedCx;
  RaiseInterrupt(VideoInterrupt, regs);
  return regs.cx != UntouchedCx;
}

void PlaceCursor(int column, int row) {
  CallBios(VideoInterrupt, SetCursorPositionFunction, 0,
           static_cast<uint16_t>((static_cast<uint8_t>(row - 1) << 8) |
                                 static_cast<uint8_t>(column - 1)));
}

void InitConsole() {
  Window = ConsoleWindow{1, 1, ScreenColumns, ScreenRows};
  PendingScanCode = 0;
  ScreenPosition p = ReadCursor();
  TextAttribute =
      ReadFarByte(VideoBufferSegment(), static_cast<uint16_t>(CellOffset(p.Column, p.Row) + 1));
}

void SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > ScreenColumns || y2 > ScreenRows || x1 > x2 || y1 > y2) return;
  Window = ConsoleWindow{static_cast<uint8_t>(x1), static_cast<uint8_t>(y1),
                         static_cast<uint8_t>(x2), static_cast<uint8_t>(y2)};
  PlaceCursor(x1, y1);
}

void MoveCursor(int column, int row) {
  int x = Window.Left + column - 1;
  int y = Window.Top + row - 1;
  if (column >= 1 && row >= 1 && x <= Window.Right && y <= Window.Bottom) PlaceCursor(x, y);
}

// Not inlined: a copy in each caller, and a deeper stack there, cost more than
// the call.
NotInlined int CursorColumn() {
  return ReadCursor().Column - Window.Left + 1;
}
int CursorRow() {
  return ReadCursor().Row - Window.Top + 1;
}

void SetTextColour(uint8_t colour) {
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | (colour & 0x8F));
}

void SetBackground(uint8_t colour) {
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

void ClearWindow() {
  for (int row = Window.Top; row <= Window.Bottom; ++row)
    FillRow(row, Window.Left, Window.Right);
  PlaceCursor(Window.Left, Window.Top);
}

void ClearToRowEnd() {
  ScreenPosition p = ReadCursor();
  FillRow(p.Row, p.Column, Window.Right);
}

void WriteChar(char c) {
  PutCharacters(&c, 1);
}

void WriteText(const char* text, int length) {
  PutCharacters(text, length);
}

void WriteText(const char* text) {
  PutCharacters(text, TextLength(text));
}

void WriteInteger(int32_t value, int width) {
  char digits[DecimalTextCapacity];
  int count = DecimalText(value, digits);
  for (int pad = count; pad < width; ++pad)
    PutCharacters(" ", 1);
  PutCharacters(digits + DecimalTextCapacity - count, count);
}

void WriteNewLine() {
  ScreenPosition p = ReadCursor();
  NextRow(p);
  PlaceCursor(p.Column, p.Row);
}

uint8_t ReadKeyCode() {
  if (PendingScanCode != 0) {
    uint8_t scan = PendingScanCode;
    PendingScanCode = 0;
    return scan;
  }
  const Registers& regs = CallBios(KeyboardInterrupt, ReadKeyFunction);
  if (regs.ax == 0) return CtrlBreakCharacter;
  uint8_t character = static_cast<uint8_t>(regs.ax & 0xFF);
  if (character == 0) PendingScanCode = static_cast<uint8_t>(regs.ax >> 8);
  return character;
}

bool KeyWaiting() {
  if (PendingScanCode != 0) return true;
  return (CallBios(KeyboardInterrupt, KeyStatusFunction).flags & ZeroFlag) == 0;
}

void SetCursorShape(CursorShape shape) {
  CallBios(VideoInterrupt, SetCursorShapeFunction, shape);
}
