// fault_handler.cpp - turns the floating-point run-time errors into the
// calculator's errors 13 to 15 and carries on in the pop-up; any other run-time
// error gets a short fatal message.
#include "popup/fault_handler.h"

#include "display/display.h"
#include "engine/engine.h"
#include "engine/fault.h"
#include "platform/platform.h"
#include "popup/popup.h"

void FaultHandler() {
  uint16_t code = RunErrorCode;
  RunErrorCode = 0;
  if (WriteRunErrorLines(code)) {
    CalcPopup(); // shows the error and goes on until ESC
    RunErrorCode = 0;
    ErrorCode = 0;
    return;
  }
  // Nothing sensible can follow: the key closes the calculator as ESC would, and
  // the interrupted program carries on.
  if (ReadKeyCode() == 0) ReadKeyCode();
  ClosePopup();
}
