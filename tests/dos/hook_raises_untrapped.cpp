// hook_raises_untrapped.cpp - a keyboard hook that can raise a run-time error
// with no trap in force (through ShowZ; the evaluation under RunTrapped is
// sound): ZENTROX.COM has no fallback for that, so the link-time check must
// refuse it.
#include "engine/fault.h"
#include "platform/platform.h"

[[gnu::noinline]] void Evaluate(uint16_t x) {
  if (x == 0) RaiseRunError(RunErrorDivisionByZero);
}

[[gnu::noinline]] void ShowZ(uint16_t x) {
  if (x > 9) RaiseRunError(RunErrorOverflow);
}

void KeyboardHook(Registers& regs) {
  RunTrapped([&] { Evaluate(regs.ax); }, [&] { regs.ax = 0; });
  ShowZ(regs.bx);
}
