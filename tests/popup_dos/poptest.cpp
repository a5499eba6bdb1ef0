// poptest.cpp - POPTEST.COM: the pop-up calculator opened directly in DOS, for
// comparing its screens with the simulated PC's under the same key script.
#include "platform/platform.h"
#include "tests/popup_dos/popup_program.h"

int ZentroxMain() {
  RunPopupProgram();
  // The start-up code lies under the screen buffers, which the pop-up has written
  // by now: the return goes to crt0's resident RunMain, which ends the program.
  return 0;
}
