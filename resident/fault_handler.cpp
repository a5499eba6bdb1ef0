// fault_handler.cpp - turns the floating-point run-time errors into the
// calculator's errors 13 to 15 and carries on in the pop-up; any other run-time
// error gets a short fatal message.
#include "resident/fault_handler.h"

#include "engine/engine.h"
#include "engine/fault.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "resident/resident.h"

namespace {

constexpr char FaultText[] = "SCREWED!";
constexpr char FatalText[] = "A fatal error has occurred.";
constexpr char ReportText[] = "Please report to Halvorn";

} // namespace

void WriteLine(const char* text) {
  WriteText(text);
  WriteNewLine();
}

bool WriteRunErrorLines(uint16_t code) {
  if (IsFloatingPointRunError(code)) {
    WriteLine(FaultText);
    ErrorCode = ErrorCodeOfRunError(code);
    return true;
  }
  ClearWindow();
  WriteLine(FatalText);
  WriteLine(ReportText);
  return false;
}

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
