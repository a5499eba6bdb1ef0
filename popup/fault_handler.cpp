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
    ResumePopup(); // shows the error and goes on until ESC
    RunErrorCode = 0;
  } else {
    // Nothing sensible can follow: the key closes the calculator as ESC would, and
    // the interrupted program carries on.
    ReadAnyKey();
    ClosePopup();
  }
  // No error of this pop-up is left for the next one, which starts afresh.
  ErrorCode = 0;
}
