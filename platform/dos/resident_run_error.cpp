// resident_run_error.cpp - ZENTROX.COM's fallback for a run-time error raised
// with no trap in force: there is none, because there is no such error. Every
// evaluation runs inside the pop-up's trap (CalcPopup), and the link checks it:
// buildtools/dos_stack.py fails unless every chain of calls that reaches
// RaiseRunError passes through RunTrapped. The compiler then drops the test for
// a missing trap and the whole path that would write a message and end the
// program (which, inside the keyboard hook, would end the interrupted one).
#include "platform/platform.h"

// Always inlined at the link (its one caller is in another source), so that
// no empty function is left behind whatever the flags (the assembly post-pass's
// check refuses a function that does not return); while this file is compiled
// alone gcc cannot tell that it will be.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] void FatalRunError(uint16_t) {
  __builtin_unreachable();
}
#pragma GCC diagnostic pop
