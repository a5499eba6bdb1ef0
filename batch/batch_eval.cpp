// batch_eval.cpp - the batch evaluator: each line of standard input is taken as
// the pop-up takes an edited line on ENTER, and the rows that the pop-up would
// write into its interior window go to standard output, one row a line.
#include "batch/batch_eval.h"

#include <cstdint>

#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/language.h"
#include "platform/decimal_text.h"
#include "platform/parameters.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "popup/display.h"
#include "popup/enter_line.h"
#include "popup/popup.h"

namespace {

constexpr int StatusLineSkipped = 1;
constexpr int StatusBadParameters = 2;

constexpr char ModeDirective[] = "#mode";
constexpr int ModeDirectiveLength = sizeof ModeDirective - 1;

constexpr const char* UsageText[] = {
    " [--mode radians|degrees|gradians] < lines",
    "",
    "Evaluates each line of standard input as the calculator does on ENTER and",
    "writes the rows it shows for that line, trailing blanks cut:",
    "  a result: a blank, the fixed form, the scientific form from column 23;",
    "  an error: \"ERROR #\" and the number, then the message row;",
    "  a blank line: \" Register Z cleared\" (Z becomes 0);",
    "  an overflow: \"SCREWED!\", then the rows of error 13.",
    "Registers start at 0 and keep their values from line to line.",
    "",
    "  --mode NAME  the angle mode to start in (degrees if not given)",
    "  --help       this text",
    "",
    "A line \"#mode radians\", \"#mode degrees\" or \"#mode gradians\" (any case)",
    "changes the angle mode as Alt-M does and writes nothing.",
    "A line longer than the 38 columns of the input field is reported on",
    "standard error with its number and skipped; the exit status is then 1.",
    "Lines end in LF or CR LF. Bad parameters give exit status 2.",
};

// Line handling -------------------------------------------------------------

constexpr int ReadCapacity = 512;

// Room for a full field and the CR of a CR LF line end.
char Line[FieldCapacity + 1];
int LineLength = 0; // every character of the line, also those not kept
int32_t LineNumber = 0;
int ExitStatus = 0;

char LowerCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(const char* text, int length, const char* word) {
  if (length != TextLength(word)) return false;
  for (int i = 0; i < length; ++i)
    if (LowerCase(text[i]) != word[i]) return false;
  return true;
}

// The factor of a mode name (any case); false for anything else.
bool AngleFactorOf(const char* name, int length, Real& factor) {
  for (const AngleMode& mode : AngleModes) {
    int nameLength = AngleModeNameLength;
    while (mode.Name[nameLength - 1] == ' ')
      --nameLength;
    if (length != nameLength) continue;
    int i = 0;
    while (i < length && LowerCase(name[i]) == LowerCase(mode.Name[i]))
      ++i;
    if (i == length) {
      factor = mode.Factor;
      return true;
    }
  }
  return false;
}

void WriteStream(void (*write)(const char*, int), const char* text) {
  write(text, TextLength(text));
}

void WriteUsage(void (*write)(const char*, int), const char* programName) {
  WriteStream(write, "Usage: ");
  WriteStream(write, programName);
  for (const char* line : UsageText) {
    WriteStream(write, line);
    WriteStream(write, LineEnd);
  }
}

// "line N: " and the complaint, on standard error.
void ReportLine(const char* complaint) {
  char digits[DecimalTextCapacity];
  int count = DecimalText(LineNumber, digits);
  WriteStream(WriteStandardError, "line ");
  WriteStandardError(digits + DecimalTextCapacity - count, count);
  WriteStream(WriteStandardError, ": ");
  WriteStream(WriteStandardError, complaint);
  WriteStream(WriteStandardError, LineEnd);
  ExitStatus = StatusLineSkipped;
}

// A "#mode NAME" line sets the angle mode; true when the line is one.
bool TakeModeDirective(int length) {
  if (length < ModeDirectiveLength || !SameWord(Line, ModeDirectiveLength, ModeDirective))
    return false;
  int start = ModeDirectiveLength;
  if (start < length && Line[start] != ' ') return false; // "#modes": an expression
  while (start < length && Line[start] == ' ')
    ++start;
  if (!AngleFactorOf(Line + start, length - start, AngleFactor))
    ReportLine("no angle mode (radians, degrees, gradians), skipped");
  return true;
}

// A run-time error that abandoned the evaluation, written as the calculator's
// fault handler writes it.
void ShowRunError() {
  uint16_t code = RunErrorCode;
  RunErrorCode = 0;
  if (WriteRunErrorLines(code)) {
    ShowError();
  } else {
    ErrorCode = 0;
  }
}

void EvaluateGuarded(int length) {
  RunTrapped(
      [length] {
        EvaluateEnteredLine(Line, length);
        if (ErrorCode != 0) ShowError();
      },
      [] { ShowRunError(); });
}

void TakeLine() {
  ++LineNumber;
  int length = LineLength;
  if (length > 0 && length <= FieldCapacity + 1 && Line[length - 1] == '\r') --length;
  LineLength = 0;
  if (length > FieldCapacity) {
    ReportLine("longer than the 38 columns of the input field, skipped");
    return;
  }
  while (length > 0 && Line[length - 1] == ' ')
    --length;
  if (TakeModeDirective(length)) return;
  EvaluateGuarded(length);
}

void AddCharacter(char c) {
  if (LineLength < FieldCapacity + 1) Line[LineLength] = c;
  if (LineLength < FieldCapacity + 2) ++LineLength; // enough to know it is too long
}

// Parameters ----------------------------------------------------------------

// Returns 0 to go on, -1 after the usage text for --help, else the exit status
// of bad parameters.
int TakeParameters(const char* programName, Real& startFactor) {
  char text[ParameterCapacity];
  int count = ParameterCount();
  for (int n = 1; n <= count; ++n) {
    int length = ParameterText(n, text, ParameterCapacity);
    if (SameWord(text, length, "--help")) {
      WriteUsage(WriteStandardOutput, programName);
      return -1;
    }
    if (SameWord(text, length, "--mode") && n < count) {
      length = ParameterText(++n, text, ParameterCapacity);
      if (AngleFactorOf(text, length, startFactor)) continue;
    }
    WriteStream(WriteStandardError, programName);
    WriteStream(WriteStandardError, ": bad parameters");
    WriteStream(WriteStandardError, LineEnd);
    WriteUsage(WriteStandardError, programName);
    return StatusBadParameters;
  }
  return 0;
}

} // namespace

int RunBatchEvaluation(const char* programName) {
  Real startFactor = DegreesFactor;
  int status = TakeParameters(programName, startFactor);
  if (status < 0) return 0;
  if (status != 0) return status;

  InitConsole();
  ClearRegisters();
  ErrorCode = 0;
  RunErrorCode = 0;
  ComputeRangeLimit();
  AngleFactor = startFactor;
  SetTextColour(LightGray);
  SetBackground(Black);

  char buffer[ReadCapacity];
  for (;;) {
    int count = ReadStandardInput(buffer, ReadCapacity);
    if (count <= 0) break;
    for (int i = 0; i < count; ++i) {
      if (buffer[i] == '\n') {
        TakeLine();
      } else {
        AddCharacter(buffer[i]);
      }
    }
  }
  if (LineLength > 0) TakeLine(); // the last line without its line end
  return ExitStatus;
}
