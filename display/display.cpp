// display.cpp - the status row, the result row and the error rows, written
// through the console alone.
#include "display/display.h"

#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/language.h"
#include "engine/real_text.h"
#include "platform/platform.h"

namespace {

constexpr char ErrorPrefix[] = "ERROR #";
constexpr char FaultText[] = "SCREWED!";
constexpr char FatalText[] = "A fatal error has occurred.";
constexpr char ReportText[] = "Please report to Halvorn";

NotInlined void WriteScientific(const Real& x) { // one copy for its callers
  char text[ScientificWidth];
  FormatScientific(x, text);
  WriteText(text, ScientificWidth);
}

} // namespace

char ResultText[1 + MaxResultWidth] = {' '}; // the row's blank first, always
uint8_t ResultLength = 0;

void SetScreenWindow() {
  SetWindow(1, 1, ScreenColumns, ScreenRows);
}
void SetInteriorWindow() {
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
}

void ShowStatusRows() {
  int column = CursorColumn();
  int row = CursorRow();

  SetScreenWindow();
  SetCursorShape(HiddenCursor);
  SetTextColour(Blue);
  SetBackground(Cyan);

  // Each test on its own: the names are of one length, so a factor that matches
  // none leaves the cell as it was.
  MoveCursor(ModeCellColumn, StatusRow);
  for (const AngleMode& mode : AngleModes)
    if (AngleFactor == mode.Factor) WriteText(mode.Name, AngleModeNameLength);

  MoveCursor(ZCellColumn, StatusRow);
  WriteScientific(RegisterOf('Z'));

  SetInteriorWindow();
  SetBackground(Black);
  SetCursorShape(UnderlineCursor);
  MoveCursor(column, row);
  SetTextColour(LightGray);
}

void ShowResult() {
  Real result = StoreResult();

  ResultLength = static_cast<uint8_t>(1 + FormatResultForm(result, ResultText + 1));
  WriteText(ResultText, ResultLength);
  MoveCursor(ScientificColumn, CursorRow());
  WriteScientific(result);
  WriteNewLine();
  SetTextColour(LightGray);
}

void ShowError() {
  SetTextColour(Red);
  WriteText(ErrorPrefix);
  WriteInteger(ErrorCode);
  WriteNewLine();
  if (const char* message = ErrorMessage(ErrorCode)) WriteLine(message);
  SetTextColour(LightGray);
  ErrorCode = 0;
}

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
