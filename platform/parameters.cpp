// parameters.cpp - the program's parameters, read from the command tail of its
// program segment prefix (length at 80h, text from 81h). Shared by both builds.
#include "platform/platform.h"

namespace {

// Characters up to 20h separate the words; the tail ends at its length or at
// the first carriage return.
StartupCode bool IsSeparator(uint8_t c) {
  return c <= 0x20;
}

// Finds word n (1-based): its offset in the PSP and its length (0 when absent).
StartupCode int FindParameter(int n, uint16_t psp, uint16_t& start) {
  int length = ReadFarByte(psp, PspCommandTailLength);
  if (length > 127) length = 127;
  int word = 0;
  int i = 0;
  for (;;) {
    while (i < length && ReadFarByte(psp, static_cast<uint16_t>(PspCommandTail + i)) != '\r' &&
           IsSeparator(ReadFarByte(psp, static_cast<uint16_t>(PspCommandTail + i))))
      ++i;
    if (i >= length || ReadFarByte(psp, static_cast<uint16_t>(PspCommandTail + i)) == '\r')
      return 0;
    int first = i;
    while (i < length && !IsSeparator(ReadFarByte(psp, static_cast<uint16_t>(PspCommandTail + i))))
      ++i;
    if (++word == n) {
      start = static_cast<uint16_t>(PspCommandTail + first);
      return i - first;
    }
  }
}

} // namespace

StartupCode int ParameterCount() {
  uint16_t psp = ProgramSegmentPrefix();
  uint16_t start;
  int count = 0;
  while (FindParameter(count + 1, psp, start) > 0)
    ++count;
  return count;
}

StartupCode int ParameterText(int n, char* text, int capacity) {
  uint16_t psp = ProgramSegmentPrefix();
  uint16_t start = 0;
  int length = n >= 1 ? FindParameter(n, psp, start) : 0;
  if (length > capacity) length = capacity;
  for (int i = 0; i < length; ++i)
    text[i] = static_cast<char>(ReadFarByte(psp, static_cast<uint16_t>(start + i)));
  if (length < capacity) text[length] = '\0';
  return length;
}
