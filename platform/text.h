// text.h - the length of a zero-terminated text, for the consoles and the batch
// programs. Plain code: no machine access, no library.
#pragma once

inline int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}
