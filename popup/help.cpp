// help.cpp - the help page: drawn over the whole screen until a key, after which
// the screen under it comes back cell for cell (the calculator's window from its
// own copy, the rest from the copy of the screen under the calculator).
#include "platform/platform.h"
#include "popup/display.h"
#include "popup/help_page.h"
#include "popup/popup.h"
#include "resident/screen_buffers.h"

void UnpackableHelpPage(); // never defined: a page the packing cannot hold fails to compile

namespace {

// The page is kept packed, since it stays resident: a byte from 20h up is a
// character; below it, a colour (01h..0Fh) starts a piece, RowEnd ends the row,
// and a run byte repeats the character after it.
constexpr uint8_t RowEnd = 0x10;
constexpr uint8_t FirstRun = 0x11; // FirstRun + k: MinRun + k times
constexpr int MinRun = 3;
constexpr int MaxRun = MinRun + (' ' - 1 - FirstRun);

// Packs the page into out (nothing is written when out is null); returns its length.
constexpr int PackHelpPage(uint8_t* out) {
  int n = 0;
  auto put = [&](int byte) {
    if (out != nullptr) out[n] = static_cast<uint8_t>(byte);
    ++n;
  };
  for (const Cp437::PieceSource& piece : HelpPageSource) {
    if (piece.Colour == 0 || piece.Colour >= RowEnd) UnpackableHelpPage();
    put(piece.Colour);
    uint8_t chars[HelpRowWidth] = {};
    int length = Cp437::Length(piece.Text);
    if (length > HelpRowWidth) UnpackableHelpPage();
    for (int k = 0, i = 0; k < length; ++k) {
      chars[k] = static_cast<uint8_t>(Cp437::ByteOf(Cp437::DecodeAt(piece.Text, i)));
      if (chars[k] < ' ') UnpackableHelpPage();
    }
    for (int k = 0; k < length;) {
      int run = 1;
      while (k + run < length && run < MaxRun && chars[k + run] == chars[k])
        ++run;
      if (run >= MinRun) {
        put(FirstRun + run - MinRun);
        put(chars[k]);
      } else {
        for (int r = 0; r < run; ++r)
          put(chars[k]);
      }
      k += run;
    }
    if (piece.EndsRow) put(RowEnd);
  }
  return n;
}

template <int N> struct PackedPage { uint8_t Bytes[N]; };

template <int N> constexpr PackedPage<N> PackedHelpPage() {
  PackedPage<N> page = {};
  PackHelpPage(page.Bytes);
  return page;
}

constexpr auto HelpPage = PackedHelpPage<PackHelpPage(nullptr)>();

// Each piece goes out in one WriteText, as it stands in the source.
void WriteHelpPage() {
  char chars[HelpRowWidth];
  int length = 0;
  for (const uint8_t* at = HelpPage.Bytes; at < HelpPage.Bytes + sizeof HelpPage.Bytes;) {
    uint8_t byte = *at++;
    if (byte >= ' ') {
      chars[length++] = static_cast<char>(byte);
    } else if (byte >= FirstRun) {
      char repeated = static_cast<char>(*at++);
      for (int n = byte - FirstRun + MinRun; n > 0; --n)
        chars[length++] = repeated;
    } else {
      if (length > 0) WriteText(chars, length);
      length = 0;
      if (byte == RowEnd) {
        WriteNewLine();
      } else {
        SetTextColour(byte);
      }
    }
  }
  WriteText(chars, length);
}

} // namespace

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
