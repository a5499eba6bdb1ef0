// pick_number.cpp - picking a number off the program's screen: the screen as it
// was when the calculator opened, the chosen number highlighted, a status line,
// the arrow keys from number to number, ENTER to take one and ESC to go back.
#include "display/display.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"
#include "popup/popup.h"
#include "popup/screen_buffers.h"
#include "popup/screen_numbers.h"

namespace {

constexpr char PickText[] = "Pick a number: arrows move, ENTER takes it, ESC returns";
constexpr char NoNumberText[] = "No number on this screen";

// Black on light grey, which monochrome adapters show too; a cell that has it
// already is shown light grey on black.
constexpr uint8_t HighlightAttribute = 0x70;
constexpr uint8_t PlainAttribute = 0x07;
// The status line in the colours of the calculator's frame.
constexpr uint8_t StatusAttribute = Black | Cyan << 4;

constexpr const uint16_t* ProgramScreen = PopupScreenBuffer.Words;

// The status line fills the bottom row, or the top row while the chosen number
// stands in the bottom one, so that it never hides the number; returns its first
// cell.
int ShowPickStatus(const char* text, const ScreenNumber& chosen) {
  int first =
      chosen.Start >= (ScreenRows - 1) * ScreenColumns ? 0 : (ScreenRows - 1) * ScreenColumns;
  for (int cell = first; cell < first + ScreenColumns; ++cell) {
    uint16_t word = StatusAttribute << 8 | (*text != '\0' ? *text++ : ' ');
    WriteCells(cell, &word, 1);
  }
  return first;
}

void Highlight(const ScreenNumber& number) {
  for (int cell = number.Start; cell < number.Start + number.Length; ++cell) {
    uint16_t word = ProgramScreen[cell];
    word = static_cast<uint16_t>(
        (word & 0xFF) | ((word >> 8) == HighlightAttribute ? PlainAttribute : HighlightAttribute)
                            << 8);
    WriteCells(cell, &word, 1);
  }
}

// How a move key chooses: of the numbers ahead of an origin (the current
// number's start, or a cell off the screen for HOME and END) in a direction,
// counted by cell or by row, the nearest; of those in one row, the one whose
// start is nearest the current number's column.
constexpr int FromCurrent = ScreenCellCount + 1;
struct MoveRule {
  uint8_t Scan;
  int8_t Direction;
  uint8_t Unit; // 1: cells, ScreenColumns: rows
  int16_t Origin;
};
constexpr MoveRule MoveRules[] = {
    {HomeScan, 1, 1, -1},
    {EndScan, -1, 1, ScreenCellCount},
    {RightScan, 1, 1, FromCurrent},
    {LeftScan, -1, 1, FromCurrent},
    {DownScan, 1, ScreenColumns, FromCurrent},
    {UpScan, -1, ScreenColumns, FromCurrent},
};
// Rows count before columns: a column distance is less than this.
constexpr int RowWeight = 128;

// The number that the move key `scan` chooses from `current`; `current` itself
// at the ends and for any other key.
ScreenNumber NumberAfterMove(uint8_t scan, const ScreenNumber& current) {
  ScreenNumber best = current;
  for (const MoveRule& rule : MoveRules) {
    if (rule.Scan != scan) continue;
    int origin = (rule.Origin == FromCurrent ? current.Start : rule.Origin) / rule.Unit;
    int column = current.Start % ScreenColumns;
    int bestScore = ScreenCellCount * RowWeight;
    for (ScreenNumber n = FindScreenNumber(ProgramScreen, 0); n.Length != 0;
         n = FindScreenNumber(ProgramScreen, n.Start + n.Length)) {
      int ahead = rule.Direction * (n.Start / rule.Unit - origin);
      int distance = n.Start % ScreenColumns - column;
      int score = ahead * RowWeight + (distance < 0 ? -distance : distance);
      if (ahead > 0 && score < bestScore) {
        best = n;
        bestScore = score;
      }
    }
  }
  return best;
}

// Shows the screen with `chosen` highlighted and reads keys until ENTER or ESC.
bool ChooseNumber(ScreenNumber& chosen) {
  for (;;) {
    Highlight(chosen);
    int status = ShowPickStatus(PickText, chosen);
    uint8_t key = ReadKeyCode();
    ScreenNumber next = key == 0 ? NumberAfterMove(ReadKeyCode(), chosen) : chosen;
    WriteCells(chosen.Start, ProgramScreen + chosen.Start, chosen.Length);
    WriteCells(status, ProgramScreen + status, ScreenColumns);
    if (key == EnterCharacter) return true;
    if (key == EscCharacter) return false;
    chosen = next;
  }
}

} // namespace

// Scratch storage, laid over the help page's copy of the window in the DOS
// build: written once that copy is back on the screen, and typed before anything
// else is evaluated or shown.
ScratchStorage LineString PickedText;

NotInlined bool PickNumber() { // its frame stays off the evaluation's stack
  CoverScreen();
  RestorePopupScreen();
  ScreenNumber chosen = FindScreenNumber(ProgramScreen, 0);
  bool taken = false;
  if (chosen.Length == 0) {
    ShowPickStatus(NoNumberText, chosen);
    ReadAnyKey();
  } else {
    taken = ChooseNumber(chosen);
  }
  UncoverScreen();
  PickedText.Clear();
  if (taken) AppendNumberText(ProgramScreen, chosen, PickedText);
  return taken;
}
