// edit_line.cpp - the line editor: the prompt, the 38-column field in insert or
// overwrite mode, the one-line history, the angle-mode key, the help key, the
// key that picks a number off the screen and the one that puts the result into
// the program.
#include "display/display.h"
#include "engine/engine.h"
#include "engine/language.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"
#include "popup/popup.h"

bool LineDone = false;
bool QuitRequested = false;
uint8_t QueueNext = 0;
uint8_t QueueEnd = 0;
LineString InputLine = {};
LineString PreviousLine = {};
int FieldColumn = FieldStartColumn;
int FieldRow = 1;
int FieldWidth = FieldCapacity;
int CursorPos = 1;
bool InsertMode = false;
uint8_t PickedKeysLeft = 0;

namespace {

constexpr char PromptText[] = "> ";

// L: the position of the last character that is not a blank, 0 on a blank line.
int LastUsedPosition() {
  for (int i = LineCapacity; i >= 1; --i)
    if (InputLine.At(i) != ' ') return i;
  return 0;
}

void WriteField() {
  MoveCursor(FieldColumn, FieldRow);
  WriteText(InputLine.Chars, FieldWidth);
}

// The shape that shows the mode (one copy for its callers).
NotInlined void ShowModeCursor() {
  SetCursorShape(InsertMode ? BlockCursor : UnderlineCursor);
}

void RewriteField() {
  SetCursorShape(HiddenCursor);
  WriteField();
  ShowModeCursor();
}

void WritePrompt() {
  SetTextColour(LightGray);
  WriteText(PromptText);
  FieldRow = CursorRow(); // FieldColumn and FieldWidth never change
  WriteField();
  CursorPos = 1;
  LineDone = false;
  QuitRequested = false;
  SetCursorShape(UnderlineCursor);
  InsertMode = false;
  MoveCursor(FieldColumn, FieldRow);
}

// Deletes the character at position; a blank enters at position 50 (InputLine
// is always full, so its length stays).
void DeleteAt(int position) {
  for (int i = position; i < LineCapacity; ++i)
    InputLine.Set(i, InputLine.At(i + 1));
  InputLine.Set(LineCapacity, ' ');
}

// Alt-P: the result row's text without its leading blanks (the row's own, and
// the one of a value of 0 or more in the scientific form) queued for the
// program; nothing when the pop-up has shown no result.
void QueueResult() {
  QueueNext = ResultText[1] == ' ' ? 2 : 1;
  QueueEnd = ResultLength;
}

// A factor of no mode stays as it is.
void NextAngleMode() {
  for (int i = 0; i < AngleModeCount; ++i) {
    if (AngleFactor == AngleModes[i].Factor) {
      AngleFactor = AngleModes[i + 1 < AngleModeCount ? i + 1 : 0].Factor;
      return;
    }
  }
}

void TypeCharacter(char c) {
  if (InsertMode) {
    if (LastUsedPosition() < TypedCapacity) {
      // InputLine is always full: the characters from CursorPos on move one place
      // right, and the one pushed past position 50 is lost.
      for (int i = LineCapacity; i > CursorPos; --i)
        InputLine.Set(i, InputLine.At(i - 1));
      InputLine.Set(CursorPos, c);
      RewriteField();
      ++CursorPos;
      return;
    }
    if (CursorPos >= FieldCapacity) return;
    // The field is full: carry on overwriting.
    SetCursorShape(UnderlineCursor);
    InsertMode = false;
  }
  // The field's last column cannot be typed into in overwrite mode.
  if (CursorPos <= TypedCapacity) {
    InputLine.Set(CursorPos, c);
    WriteChar(c);
    ++CursorPos;
  }
}

// Acts on an extended key; false when the cursor is not to be put back on the
// field afterwards.
bool ExtendedKey(uint8_t scan) {
  switch (scan) {
  case LeftScan:
    if (CursorPos > 1) --CursorPos;
    break;
  case RightScan:
    if (CursorPos < FieldCapacity) ++CursorPos;
    break;
  case HomeScan:
    CursorPos = 1;
    break;
  case EndScan:
    CursorPos = LastUsedPosition() + 1;
    break;
  case InsertScan:
    InsertMode = !InsertMode;
    ShowModeCursor();
    break;
  case DeleteScan:
    if (CursorPos <= LastUsedPosition()) {
      DeleteAt(CursorPos);
      RewriteField();
    }
    break;
  case UpScan:
    InputLine = PreviousLine;
    ErrorCode = 0;
    MoveCursor(1, CursorRow());
    ClearToRowEnd();
    WritePrompt();
    return false;
  case AltMScan:
    NextAngleMode();
    ShowStatusRows();
    break;
  case AltHScan:
    ShowHelp();
    break;
  case AltSScan:
    if (PickNumber()) PickedKeysLeft = PickedText.Length;
    break;
  case AltPScan: // the pop-up closes as on ESC
    QueueResult();
    LineDone = true;
    QuitRequested = true;
    return false;
  default: // the hot key among them
    break;
  }
  return true;
}

} // namespace

void EditLine() {
  WritePrompt();
  while (!LineDone) {
    // A picked number's characters come first, as if typed.
    uint8_t key = PickedKeysLeft != 0 ? PickedText.Chars[PickedText.Length - PickedKeysLeft--]
                                      : ReadKeyCode();
    if (key == EscCharacter) {
      LineDone = true;
      QuitRequested = true;
      return;
    }
    if (key == 0) {
      if (!ExtendedKey(ReadKeyCode())) continue;
    } else if (key == EnterCharacter) {
      LineDone = true;
    } else if (key == BackspaceCharacter) {
      if (CursorPos > 1 && CursorPos <= FieldCapacity) {
        --CursorPos;
        DeleteAt(CursorPos);
        RewriteField();
      }
    } else {
      TypeCharacter(static_cast<char>(key));
    }
    MoveCursor(FieldColumn + CursorPos - 1, FieldRow);
  }
}
