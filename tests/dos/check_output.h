// check_output.h - the output of the check programs: hex numbers and lines on
// standard output, the same bytes from the host build and the DOS build.
#pragma once

#include "platform/platform.h"

namespace check {

inline void Text(const char* text) {
  int length = 0;
  while (text[length] != '\0')
    ++length;
  WriteStandardOutput(text, length);
}

inline void Hex(uint64_t value, int digits) {
  char text[16];
  for (int i = digits - 1; i >= 0; --i) {
    text[i] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  }
  WriteStandardOutput(text, digits);
}

inline void LineEnd() {
  WriteStandardOutput("\r\n", 2);
}

} // namespace check
