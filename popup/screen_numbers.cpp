// screen_numbers.cpp - finding the numbers of a saved text screen, and turning
// one into the text the calculator reads as its value.
#include "popup/screen_numbers.h"

#include "platform/pc_constants.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  c = static_cast<char>(c | 0x20);
  return c >= 'a' && c <= 'z';
}

// A row of the screen as text, with blanks around it so that no look before or
// behind a character leaves it: no number reaches into the next row.
constexpr int Margin = 3;
struct RowText {
  char At[Margin + ScreenColumns + Margin];
};

// The position behind the digits from position i on.
int DigitsEnd(const RowText& row, int i) {
  while (IsDigit(row.At[i]))
    ++i;
  return i;
}

// The end of the number whose first digit is at position first.
int NumberEnd(const RowText& row, int first) {
  int end = DigitsEnd(row, first);
  if (end - first <= 3)
    while (row.At[end] == ',' && DigitsEnd(row, end + 1) == end + 4)
      end += 4;
  if (row.At[end] == '.' && IsDigit(row.At[end + 1])) end = DigitsEnd(row, end + 1);
  char sign = row.At[end + 1];
  if ((row.At[end] | 0x20) == 'e' && (sign == '+' || sign == '-')) {
    int digitsEnd = DigitsEnd(row, end + 2);
    if (digitsEnd > end + 2 && digitsEnd <= end + 5) end = digitsEnd;
  }
  return end;
}

} // namespace

ScreenNumber FindScreenNumber(const uint16_t* cells, int from) {
  RowText row;
  for (int rowStart = from - from % ScreenColumns; rowStart < ScreenCellCount;
       rowStart += ScreenColumns) {
    for (int i = 0; i < static_cast<int>(sizeof row.At); ++i) {
      int column = i - Margin;
      row.At[i] =
          column >= 0 && column < ScreenColumns ? static_cast<char>(cells[rowStart + column]) : ' ';
    }
    for (int i = Margin + (from > rowStart ? from - rowStart : 0); i < Margin + ScreenColumns;
         ++i) {
      if (!IsDigit(row.At[i])) continue;
      int start = i;
      char before = row.At[i - 2];
      if (row.At[i - 1] == '-' && !IsDigit(before) && !IsLetter(before) && before != '.') --start;
      return ScreenNumber{rowStart + start - Margin, NumberEnd(row, i) - start};
    }
  }
  return ScreenNumber{0, 0};
}

void AppendNumberText(const uint16_t* cells, ScreenNumber number, LineString& text) {
  const uint16_t* at = cells + number.Start;
  const uint16_t* end = at + number.Length;
  // The exponent's letter, or the end.
  const uint16_t* exponent = at;
  bool point = false;
  for (; exponent < end && !IsLetter(static_cast<char>(*exponent)); ++exponent)
    point |= static_cast<char>(*exponent) == '.';
  const uint16_t* mantissaEnd = exponent;
  if (exponent < end) {
    text.Append('(');
    // The fraction's trailing zeros, and a point with no digit after it, say nothing.
    while (point && static_cast<char>(mantissaEnd[-1]) == '0')
      --mantissaEnd;
    if (static_cast<char>(mantissaEnd[-1]) == '.') --mantissaEnd;
  }
  for (; at < mantissaEnd; ++at)
    if (static_cast<char>(*at) != ',') text.Append(static_cast<char>(*at));
  if (exponent == end) return;

  // 10 to the power of the exponent's digits without their leading zeros; a
  // negative exponent as a division, shorter by its sign.
  for (const char* c = static_cast<char>(exponent[1]) == '-' ? "/10^" : "*10^"; *c != '\0'; ++c)
    text.Append(*c);
  for (at = exponent + 2; at + 1 < end && static_cast<char>(*at) == '0';)
    ++at;
  for (; at < end; ++at)
    text.Append(static_cast<char>(*at));
  text.Append(')');
}
