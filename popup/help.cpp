// help.cpp - the help page: drawn over the whole screen until a key, after which
// the screen under it comes back cell for cell.
#include "platform/platform.h"
#include "popup/display.h"
#include "popup/help_page.h"
#include "popup/popup.h"
#include "resident/screen_buffers.h"

namespace {

constexpr auto HelpPage = CP437_PAGE(HelpPageSource);

void WriteHelpPage() {
  const char* text = HelpPage.Chars;
  for (const Cp437::Piece& piece : HelpPage.Pieces) {
    SetTextColour(piece.Colour);
    WriteText(text, piece.Length);
    text += piece.Length;
    if (piece.EndsRow) WriteNewLine();
  }
}

}  // namespace

void ShowHelp() {
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  SaveHelpScreen();
  SetCursorShape(HiddenCursor);
  SetBackground(Black);
  SetTextColour(Cyan);
  ClearWindow();
  WriteHelpPage();
  // Any key closes the page; an extended key's scan code is taken too, so that
  // the editor does not see it.
  if (ReadKeyCode() == 0) ReadKeyCode();
  RestoreHelpScreen();
  SetCursorShape(UnderlineCursor);
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  SetWindow(InteriorLeft, InteriorTop, InteriorRight, InteriorBottom);
  SetTextColour(LightGray);
}
