// fault_calls_startup.cpp - a fault handler that reaches start-up code through
// a resident function: the link-time check must refuse it.
#include "platform/platform.h"
#include "platform/portability.h"

StartupCode void ShowNotice() {
  WriteStandardError("notice", 6);
}

[[gnu::noinline]] void ReportFault() {
  ShowNotice();
}

void FaultHandler() {
  ReportFault();
}

void KeyboardHook(Registers& regs) {
  regs.ax = 0;
}

void ShowHelp() {}
