// calc_popup.cpp - the pop-up calculator: its frame, the cycle of one line after
// another (status row, editing, evaluation, result or error) and its end.
#include "display/display.h"
#include "display/enter_line.h"
#include "engine/engine.h"
#include "engine/fault.h"
#include "platform/platform.h"
#include "popup/code_page_437.h"
#include "popup/fault_handler.h"
#include "popup/popup.h"

namespace {

constexpr char TitleText[] = " ZENTROX Memory resident calculator V2.4 ";
constexpr char ModeLabelText[] = " MODE:             ";
constexpr char ZLabelText[] = "  Z=                 ";

// The four rules of the frame, each by its left end, the character where the
// status row is divided (a plain line above it) and its right end.
constexpr auto FrameTopEnds = CP437_TEXT(u8"┌─┐");
constexpr auto FrameRuleEnds = CP437_TEXT(u8"├─┤");
constexpr auto StatusRuleEnds = CP437_TEXT(u8"├┬┤");
constexpr auto FrameBottomEnds = CP437_TEXT(u8"└┴┘");
constexpr char FrameLine = CP437_TEXT(u8"─").Chars[0];
constexpr char FrameSide = CP437_TEXT(u8"│").Chars[0];
constexpr int StatusDivider = 20; // counted from 0 at the left end

// Rows of the frame on the screen (the labels' row is StatusRow).
constexpr int TitleRow = 2;
constexpr int RuleRow = 3;
constexpr int StatusRuleRow = 14;

void WriteFrameRule(int row, const Cp437::Text<3>& ends) {
  char text[FrameWidth];
  for (char& c : text)
    c = FrameLine;
  text[0] = ends.Chars[0];
  text[StatusDivider] = ends.Chars[1];
  text[FrameWidth - 1] = ends.Chars[2];
  MoveCursor(FrameLeft, row);
  WriteText(text, FrameWidth);
}

NotInlined void WriteSide(int column, int row) { // one copy for the frame's sides
  MoveCursor(column, row);
  WriteChar(FrameSide);
}

// A label in Blue, then a side of the frame in Black.
void WriteLabel(const char* text) {
  SetTextColour(Blue);
  WriteText(text);
  SetTextColour(Black);
  WriteChar(FrameSide);
}

void DrawPopupWindow() {
  // The frame covers every other cell of the window.
  SetInteriorWindow();
  SetBackground(Black);
  SetTextColour(LightGray);
  ClearWindow();
  SetTextColour(Black);
  SetBackground(Cyan);
  SetScreenWindow();

  WriteFrameRule(FrameTop, FrameTopEnds);
  WriteSide(FrameLeft, TitleRow);
  WriteLabel(TitleText);
  WriteFrameRule(RuleRow, FrameRuleEnds);
  for (int row = InteriorTop; row <= InteriorBottom; ++row) {
    WriteSide(FrameLeft, row);
    WriteSide(FrameRight, row);
  }
  WriteFrameRule(StatusRuleRow, StatusRuleEnds);
  WriteSide(FrameLeft, StatusRow);
  WriteLabel(ModeLabelText);
  WriteLabel(ZLabelText);
  WriteFrameRule(FrameBottom, FrameBottomEnds);
  SetBackground(Black);
}

// One line after another until ESC.
void RunLines() {
  for (;;) {
    while (ErrorCode != 0)
      ShowError();
    ShowStatusRows();
    InputLine.Fill(' ', LineCapacity);
    EditLine();
    if (QuitRequested) return;

    WriteNewLine();
    PreviousLine = InputLine;
    EvaluateEnteredLine(InputLine.Chars, InputLine.Length);
  }
}

void RunFreshPopup() {
  ComputeRangeLimit();
  ResultLength = 0;
  DrawPopupWindow();
  AngleFactor = DegreesFactor;
  MoveCursor(1, 1);
  RunLines();
  ClosePopup();
}

} // namespace

void ClosePopup() {
  SetScreenWindow();
  // Keys typed ahead inside the pop-up never reach the interrupted program.
  while (KeyWaiting())
    ReadKeyCode();
}

namespace {

// What every pop-up starts its lines with.
void StartLines() {
  LineDone = false;
  QuitRequested = false;
  PreviousLine.Fill(' ', LineCapacity);
}

} // namespace

void CalcPopup() {
  StartLines();
  // Installing FaultHandler: a run-time error anywhere below springs the trap and
  // comes back to FaultHandler, whatever frames lie between; so however many
  // faults follow one another, the stack stays where it is. Every evaluation of
  // the calculator runs under this trap (the link of ZENTROX.COM checks that no
  // run-time error can be raised outside it).
  RunTrapped([] { RunFreshPopup(); }, [] { FaultHandler(); });
}

void ResumePopup() {
  StartLines();
  RunLines();
  ClosePopup();
}
