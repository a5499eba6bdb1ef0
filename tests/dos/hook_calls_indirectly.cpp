// hook_calls_indirectly.cpp - a keyboard hook that calls through a pointer,
// which the call graph cannot follow: the check that every run-time error is
// raised under a trap must refuse it rather than pass it unseen.
#include "engine/fault.h"
#include "platform/platform.h"

[[gnu::noinline]] void Overflow() {
  RaiseRunError(RunErrorOverflow);
}

void (*volatile Action)() = Overflow;

void KeyboardHook(Registers&) {
  Action();
}
