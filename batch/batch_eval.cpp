// batch_eval.cpp - the batch evaluator: each line of its inputs is taken as the
// pop-up takes an edited line on ENTER, and the rows that the pop-up would
// write into its interior window go to standard output, one row a line.
#include "batch/batch_eval.h"

#include <cstdint>

#include "batch/batch_options.h"
#include "display/display.h"
#include "display/enter_line.h"
#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/language.h"
#include "platform/decimal_text.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace {

constexpr char ModeDirective[] = "#mode";
constexpr int ModeDirectiveLength = sizeof ModeDirective - 1;
constexpr char CommentMark = '#';
constexpr char StandardInputName[] = "(standard input)";
constexpr uint8_t ByteOrderMark[] = {0xEF, 0xBB, 0xBF};
constexpr int ByteOrderMarkLength = sizeof ByteOrderMark;

constexpr int ReadCapacity = 512;

const BatchProgram* Program = nullptr;
int ExitStatus = 0;

// The input being read: its name for the messages, and how far it has come.
char InputName[FileNameCapacity];
int32_t LineNumber = 0;
int MarkBytesSeen = 0;            // of a byte-order mark at the start; -1 once past it
bool AfterCarriageReturn = false; // the last byte ended a line with CR

// The line as the editor could hold it; a longer one is only counted.
char Line[TypedCapacity];
int LineLength = 0; // every character of the line, also those not kept

void SetInputName(const char* name) {
  int i = 0;
  for (; name[i] != '\0' && i < FileNameCapacity - 1; ++i)
    InputName[i] = name[i];
  InputName[i] = '\0';
}

int ReportWriteError() {
  ReportProblem(*Program, "write error: ", FileErrorText());
  return StatusTrouble;
}

// "NAME: FILE:N: " and the complaint, on standard error.
void ReportLine(const char* complaint) {
  char digits[DecimalTextCapacity];
  int count = DecimalText(LineNumber, digits);
  char number[DecimalTextCapacity + 1];
  for (int i = 0; i < count; ++i)
    number[i] = digits[DecimalTextCapacity - count + i];
  number[count] = '\0';
  ReportProblem(*Program, InputName, ":", number, complaint);
  ExitStatus = StatusTrouble;
}

// A "#mode NAME" line sets the angle mode; true when the line is one.
bool TakeModeDirective(int length) {
  if (length < ModeDirectiveLength || !SameWord(Line, ModeDirectiveLength, ModeDirective))
    return false;
  int start = ModeDirectiveLength;
  if (start < length && Line[start] != ' ') return false; // "#modes": a comment
  while (start < length && Line[start] == ' ')
    ++start;
  if (!AngleFactorOf(Line + start, length - start, AngleFactor))
    ReportLine(": no angle mode (radians, degrees, gradians), skipped");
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
  LineLength = 0;
  // A comment may be of any length; so may a "#mode" line that names no mode.
  if (length > 0 && Line[0] == CommentMark) {
    if (length > TypedCapacity) length = TypedCapacity;
    while (length > 0 && Line[length - 1] == ' ')
      --length;
    TakeModeDirective(length);
    return;
  }
  // What the editor cannot hold, ENTER never sees.
  if (length > TypedCapacity) {
    ReportLine(": longer than the 37 characters the input field holds, skipped");
    return;
  }
  while (length > 0 && Line[length - 1] == ' ')
    --length;
  EvaluateGuarded(length);
}

void AddCharacter(char c) {
  if (LineLength < TypedCapacity) Line[LineLength] = c;
  if (LineLength <= TypedCapacity) ++LineLength; // enough to know it is too long
}

// A line ends in LF, CR LF or CR alone.
void TakeCharacter(char c) {
  bool lineFeedOfPair = c == '\n' && AfterCarriageReturn;
  AfterCarriageReturn = c == '\r';
  if (lineFeedOfPair) return;
  if (c == '\n' || c == '\r') {
    TakeLine();
  } else {
    AddCharacter(c);
  }
}

// The bytes of one read. A byte-order mark at the very start of the input is
// held back until it is complete and then dropped; any other start is taken.
// False, at once, when the rows can no longer be written.
bool TakeBytes(const char* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (StandardOutputFailed()) return false;
    if (MarkBytesSeen >= 0) {
      if (static_cast<uint8_t>(bytes[i]) == ByteOrderMark[MarkBytesSeen]) {
        if (++MarkBytesSeen == ByteOrderMarkLength) MarkBytesSeen = -1;
        continue;
      }
      for (int held = 0; held < MarkBytesSeen; ++held)
        TakeCharacter(static_cast<char>(ByteOrderMark[held]));
      MarkBytesSeen = -1;
    }
    TakeCharacter(bytes[i]);
  }
  return !StandardOutputFailed();
}

// Every line of one input, already open as handle. False when the rows can no
// longer be written.
bool EvaluateInput(int handle) {
  LineNumber = 0;
  LineLength = 0;
  MarkBytesSeen = 0;
  AfterCarriageReturn = false;
  char buffer[ReadCapacity];
  for (;;) {
    int count = ReadInput(handle, buffer, ReadCapacity);
    if (count < 0) {
      ReportProblem(*Program, InputName, ": ", FileErrorText());
      ExitStatus = StatusTrouble;
      break;
    }
    if (count == 0) break;
    if (!TakeBytes(buffer, count)) return false;
  }
  for (int held = 0; held < MarkBytesSeen; ++held) // an input shorter than a mark
    TakeCharacter(static_cast<char>(ByteOrderMark[held]));
  if (LineLength > 0) TakeLine(); // the last line without its line end
  return !StandardOutputFailed();
}

// Input word n (a file name, or "-" for standard input); false when the rows
// can no longer be written.
bool EvaluateInputWord(CommandWord word, int n) {
  int length = word(n, InputName, FileNameCapacity);
  if (length >= FileNameCapacity) {
    InputName[FileNameCapacity - 1] = '\0';
    ReportProblem(*Program, InputName, "...: the name is too long");
    ExitStatus = StatusTrouble;
    return true;
  }
  InputName[length] = '\0';
  if (length == 1 && InputName[0] == '-') {
    SetInputName(StandardInputName);
    return EvaluateInput(StandardInputHandle);
  }
  int handle = OpenInputFile(InputName);
  if (handle < 0) {
    ReportProblem(*Program, InputName, ": ", FileErrorText());
    ExitStatus = StatusTrouble;
    return true;
  }
  bool written = EvaluateInput(handle);
  CloseInputFile(handle);
  return written;
}

} // namespace

int RunBatchEvaluation(const BatchProgram& program, int wordCount, CommandWord word) {
  Program = &program;
  ExitStatus = 0;
  Real startFactor;
  int status = TakeOptions(program, wordCount, word, startFactor);
  if (status > 0) return status;
  if (status < 0) return StandardOutputFailed() ? ReportWriteError() : 0;

  InitConsole();
  ClearRegisters();
  ErrorCode = 0;
  RunErrorCode = 0;
  ComputeRangeLimit();
  AngleFactor = startFactor;
  SetTextColour(LightGray);
  SetBackground(Black);

  bool written = true;
  int n = NextInputWord(program, wordCount, word, 0);
  if (n == 0) {
    SetInputName(StandardInputName);
    written = EvaluateInput(StandardInputHandle);
  }
  for (; n != 0 && written; n = NextInputWord(program, wordCount, word, n))
    written = EvaluateInputWord(word, n);
  if (!written) return ReportWriteError();
  return ExitStatus;
}
