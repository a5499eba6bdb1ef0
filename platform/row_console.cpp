// row_console.cpp - the text console of the batch programs: one row of the
// calculator's interior window, handed to standard output at each line end.
//
// It stands in for platform/console.cpp, so that the display code writes the
// very rows it writes on the screen. Colours, windows and cursor shapes mean
// nothing on a stream and are accepted and ignored; there are no keys.
#include "platform/platform.h"

#include "platform/decimal_text.h"
#include "platform/pc_keys.h"
#include "platform/text.h"

namespace {

constexpr int RowWidth = 41; // the interior window's columns

// Blank from the start: no constructor runs in the DOS build.
char Row[] = "                                         ";
static_assert(sizeof Row == RowWidth + 1);
int Column = 1; // 1-based; the next character goes here

void BlankRow(int fromColumn) {
  for (int i = fromColumn - 1; i < RowWidth; ++i)
    Row[i] = ' ';
}

// The row with its trailing blanks cut, a line end, and a blank row to follow.
void HandOverRow() {
  int length = RowWidth;
  while (length > 0 && Row[length - 1] == ' ')
    --length;
  WriteStandardOutput(Row, length);
  WriteStandardOutput(LineEnd, TextLength(LineEnd));
  BlankRow(1);
  Column = 1;
}

void PutCharacter(char c) {
  Row[Column - 1] = c;
  // As on the screen: past the right edge the writing goes on in a new row.
  if (++Column > RowWidth) HandOverRow();
}

} // namespace

void InitConsole() {
  BlankRow(1);
  Column = 1;
}

void SetWindow(int, int, int, int) {}

void MoveCursor(int column, int) {
  if (column >= 1 && column <= RowWidth) Column = column;
}

int CursorColumn() {
  return Column;
}
int CursorRow() {
  return 1;
}

void SetTextColour(uint8_t) {}
void SetBackground(uint8_t) {}

void ClearWindow() {
  InitConsole();
}
void ClearToRowEnd() {
  BlankRow(Column);
}

void WriteChar(char c) {
  PutCharacter(c);
}

void WriteText(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    PutCharacter(text[i]);
}

void WriteText(const char* text) {
  WriteText(text, TextLength(text));
}

void WriteInteger(int32_t value, int width) {
  char digits[DecimalTextCapacity];
  int count = DecimalText(value, digits);
  for (int pad = count; pad < width; ++pad)
    PutCharacter(' ');
  WriteText(digits + DecimalTextCapacity - count, count);
}

void WriteNewLine() {
  HandOverRow();
}

uint8_t ReadKeyCode() {
  return EscCharacter;
}
bool KeyWaiting() {
  return false;
}

void SetCursorShape(CursorShape) {}
