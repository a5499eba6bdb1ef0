// poptest.cpp - POPTEST.COM: the pop-up calculator opened directly in DOS, for
// comparing its screens with the simulated PC's under the same key script.
#include "platform/platform.h"
#include "tests/popup_dos/popup_program.h"

int ZentroxMain() {
  RunPopupProgram();
  // Not a return: the start-up code that called us lies under the screen
  // buffers, which the pop-up has written by now.
  Terminate(0);
}
