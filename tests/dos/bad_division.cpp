// bad_division.cpp - a 64-bit division, which needs libgcc: the DOS link must
// refuse it.
#include "platform/platform.h"

int ZentroxMain() {
  uint64_t n = static_cast<uint64_t>(ParameterCount()) << 40;
  return static_cast<int>(n / static_cast<uint64_t>(ParameterCount() + 3));
}
