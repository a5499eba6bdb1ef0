// help.cpp - the help page: drawn over the whole screen until a key, after which
// the screen under it comes back cell for cell (the calculator's window from its
// own copy, the rest from the copy of the screen under the calculator).
#include "display/display.h"
#include "platform/platform.h"
#include "popup/help_page.h"
#include "popup/popup.h"
#include "popup/screen_buffers.h"

void UnpackableHelpPage(); // never defined: a page the packing cannot hold fails to compile

namespace {

// The page is kept packed, since it stays resident: a byte from 20h up is a
// character; below it, a colour (01h..0Fh) starts a piece, RowEnd ends the row,
// and a run byte repeats the character after it. A phrase byte stands for one of
// the Phrases, kept once after the page, each packed the same way and ended by
// PhraseEnd (as is the page).
constexpr uint8_t PhraseEnd = 0;
constexpr uint8_t RowEnd = 0x10;
constexpr uint8_t FirstRun = 0x11; // FirstRun + k: MinRun + k times
constexpr int MinRun = 3;
constexpr int MaxRun = MinRun + (' ' - 1 - FirstRun);
constexpr uint8_t FirstPhrase = 0x80; // FirstPhrase + k: Phrases[k]

// What recurs on the page, written as the page's text runs: "\x10" is the end of
// a row, "\x03" and "\x07" the start of a Cyan and of a LightGray piece.
static_assert(RowEnd == 0x10 && Cyan == 0x03 && LightGray == 0x07);
constexpr const char8_t* Phrases[] = {
    u8"│   \x10\x03   │",      // the end of one framed row and the start of the next
    u8"                 \x07", // a row's indent before its LightGray text
    u8"xpression",
    u8".Holds result of ",
    u8".Move cursor to ",
    u8"egisters ",
    u8"Zentrox ",
    u8" of line",
    u8" operat",
    u8",Arc",
};
constexpr int PhraseCount = sizeof Phrases / sizeof Phrases[0];

// The page as one run of symbols: a colour, then the piece's characters, then
// RowEnd where the piece ends its row.
struct Symbols {
  uint8_t At[HelpRowCount * (HelpRowWidth + 1) + sizeof HelpPageSource / sizeof HelpPageSource[0]];
  int Count;
};

constexpr Symbols PageSymbols() {
  Symbols page = {};
  for (const Cp437::PieceSource& piece : HelpPageSource) {
    if (piece.Colour == PhraseEnd || piece.Colour >= RowEnd) UnpackableHelpPage();
    page.At[page.Count++] = piece.Colour;
    int length = Cp437::Length(piece.Text);
    if (length > HelpRowWidth) UnpackableHelpPage();
    for (int k = 0, i = 0; k < length; ++k) {
      uint8_t c = static_cast<uint8_t>(Cp437::ByteOf(Cp437::DecodeAt(piece.Text, i)));
      if (c < ' ' || (c >= FirstPhrase && c < FirstPhrase + PhraseCount)) UnpackableHelpPage();
      page.At[page.Count++] = c;
    }
    if (piece.EndsRow) page.At[page.Count++] = RowEnd;
  }
  return page;
}

constexpr Symbols PhraseSymbols(int phrase) {
  Symbols result = {};
  const char8_t* text = Phrases[phrase];
  for (int i = 0; text[i] != 0;)
    result.At[result.Count++] = static_cast<uint8_t>(Cp437::ByteOf(Cp437::DecodeAt(text, i)));
  return result;
}

// The phrase that starts at symbol k, or -1.
constexpr int PhraseAt(const Symbols& symbols, int k, bool phrases) {
  if (!phrases) return -1;
  for (int p = 0; p < PhraseCount; ++p) {
    Symbols phrase = PhraseSymbols(p);
    int n = 0;
    while (n < phrase.Count && k + n < symbols.Count && symbols.At[k + n] == phrase.At[n])
      ++n;
    if (n == phrase.Count) return p;
  }
  return -1;
}

// Packs symbols into out from n on (nothing is written when out is null), the
// phrases replaced when `phrases` (and marked in used, when it is not null);
// returns the new end.
constexpr int PackSymbols(const Symbols& symbols, bool phrases, uint8_t* out, int n,
                          bool* used = nullptr) {
  auto put = [&](int byte) {
    if (out != nullptr) out[n] = static_cast<uint8_t>(byte);
    ++n;
  };
  for (int k = 0; k < symbols.Count;) {
    int phrase = PhraseAt(symbols, k, phrases);
    if (phrase >= 0) {
      if (used != nullptr) used[phrase] = true;
      put(FirstPhrase + phrase);
      k += PhraseSymbols(phrase).Count;
      continue;
    }
    uint8_t c = symbols.At[k];
    int run = 1;
    if (c >= ' ')
      while (k + run < symbols.Count && run < MaxRun && symbols.At[k + run] == c &&
             PhraseAt(symbols, k + run, phrases) < 0)
        ++run;
    if (run >= MinRun) {
      put(FirstRun + run - MinRun);
      put(c);
    } else {
      for (int r = 0; r < run; ++r)
        put(c);
    }
    k += run;
  }
  put(PhraseEnd);
  return n;
}

// Each phrase stands on the page at least once: one that no longer does would
// be kept for nothing.
constexpr bool EveryPhraseOccurs() {
  bool used[PhraseCount] = {};
  PackSymbols(PageSymbols(), true, nullptr, 0, used);
  for (bool phrase : used)
    if (!phrase) return false;
  return true;
}
static_assert(EveryPhraseOccurs(), "a phrase of the help page no longer occurs on the page");

// The page, then each phrase; returns the length, and each phrase's offset in starts.
constexpr int PackHelpPage(uint8_t* out, uint16_t* starts) {
  int n = PackSymbols(PageSymbols(), true, out, 0);
  for (int p = 0; p < PhraseCount; ++p) {
    if (starts != nullptr) starts[p] = static_cast<uint16_t>(n);
    n = PackSymbols(PhraseSymbols(p), false, out, n);
  }
  return n;
}

template <int N> struct PackedPage {
  uint8_t Bytes[N];
  uint16_t PhraseStart[PhraseCount];
};

template <int N> constexpr PackedPage<N> PackedHelpPage() {
  PackedPage<N> page = {};
  PackHelpPage(page.Bytes, page.PhraseStart);
  return page;
}

constexpr auto HelpPage = PackedHelpPage<PackHelpPage(nullptr, nullptr)>();

// A stretch of plain characters goes out straight from the packed page, a run
// from a buffer of its length (a few bytes of stack).
void WriteHelpPage() {
  const uint8_t* resume = nullptr; // where the page goes on after a phrase
  for (const uint8_t* at = HelpPage.Bytes;;) {
    uint8_t byte = *at++;
    if (byte >= FirstPhrase && byte < FirstPhrase + PhraseCount) {
      resume = at;
      at = HelpPage.Bytes + HelpPage.PhraseStart[byte - FirstPhrase];
    } else if (byte >= ' ') {
      const uint8_t* start = at - 1;
      while (*at >= ' ' && !(*at >= FirstPhrase && *at < FirstPhrase + PhraseCount))
        ++at;
      WriteText(reinterpret_cast<const char*>(start), static_cast<int>(at - start));
    } else if (byte >= FirstRun) {
      char run[MaxRun];
      int length = byte - FirstRun + MinRun;
      for (int n = 0; n < length; ++n)
        run[n] = static_cast<char>(*at);
      ++at;
      WriteText(run, length);
    } else if (byte == PhraseEnd) {
      if (resume == nullptr) break;
      at = resume;
      resume = nullptr;
    } else if (byte == RowEnd) {
      WriteNewLine();
    } else {
      SetTextColour(byte);
    }
  }
}

} // namespace

void CoverScreen() {
  SaveHelpScreen();
  SetCursorShape(HiddenCursor);
}

void UncoverScreen() {
  RestoreHelpScreen();
  SetCursorShape(UnderlineCursor);
  SetInteriorWindow();
  SetTextColour(LightGray);
}

void ReadAnyKey() {
  if (ReadKeyCode() == 0) ReadKeyCode();
}

void ShowHelp() {
  SetScreenWindow();
  CoverScreen();
  SetBackground(Black);
  SetTextColour(Cyan);
  ClearWindow();
  WriteHelpPage();
  ReadAnyKey();
  UncoverScreen();
}
