// popup_program.cpp - the pop-up opened directly on a cleared screen, saved first
// as the keyboard hook does; the same code runs in POPTEST.COM and in its host
// counterpart.
#include "tests/popup_dos/popup_program.h"

#include "engine/engine.h"
#include "engine/fault.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "popup/screen_buffers.h"

void RunPopupProgram() {
  InitConsole();
  SetBackground(0);
  SetTextColour(7);
  ClearWindow();
  ClearRegisters();
  ErrorCode = 0;
  SavePopupScreen();
  CalcPopup();
}
