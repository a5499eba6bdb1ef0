// decimal_text.h - an integer as decimal digits, for the consoles and the batch
// programs' messages. Plain code: no machine access, no library.
#pragma once

#include <cstdint>

constexpr int DecimalTextCapacity = 11; // "-2147483648"

// Writes the digits of value, "-" in front of a negative one, at the end of out
// and returns their count; they start at out + DecimalTextCapacity - count.
inline int DecimalText(int32_t value, char (&out)[DecimalTextCapacity]) {
  int count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    out[DecimalTextCapacity - 1 - count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out[DecimalTextCapacity - 1 - count++] = '-';
  return count;
}
