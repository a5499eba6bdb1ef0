// help_uses_scratch.cpp - the help page's code reaching a function that uses
// the scratch storage laid over the help page's copy of the window: the
// link-time check must refuse it.
#include "platform/platform.h"
#include "platform/portability.h"

ScratchStorage int DigitCount;

[[gnu::noinline]] int CountDigits(int value) {
  DigitCount = 0;
  for (; value > 0; value /= 10)
    ++DigitCount;
  return DigitCount;
}

void ShowHelp() {
  WriteStandardError("help", CountDigits(1234));
}

void KeyboardHook(Registers& regs) {
  regs.ax = 0;
}
