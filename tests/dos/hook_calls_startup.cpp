// hook_calls_startup.cpp - a keyboard hook that calls start-up code, which DOS
// has taken back by the time the hook runs: the link-time check must refuse it.
#include "platform/platform.h"
#include "platform/portability.h"

StartupCode uint16_t ScanCodeOf(uint16_t key) {
  return key >> 8;
}

void KeyboardHook(Registers& regs) {
  regs.bx = ScanCodeOf(regs.ax);
}

void ShowHelp() {}
