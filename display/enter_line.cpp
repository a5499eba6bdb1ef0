// enter_line.cpp - the evaluation of an entered line: the blank line that clears
// Z, the engine's road (EvaluateLine), and the result row.
#include "display/enter_line.h"

#include "display/display.h"
#include "engine/engine.h"
#include "platform/platform.h"

namespace {

constexpr char ZClearedText[] = " Register Z cleared";

} // namespace

void EvaluateEnteredLine(const char* line, int length) {
  // Whatever the engine writes, and the result row, is LightGreen on Black.
  SetTextColour(LightGreen);
  if (!EvaluateLine(line, length)) {
    WriteLine(ZClearedText);
    ResultLength = 0;
    return;
  }
  if (ErrorCode != 0) return;
  ShowResult();
  ErrorCode = 0;
}
