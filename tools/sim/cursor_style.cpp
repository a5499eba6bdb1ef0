// cursor_style.cpp - the terminal's cursor style following the simulated PC's
// cursor shape. Kept apart from the drawing: <term.h> defines a macro for every
// terminal capability.
#include "tools/sim/cursor_style.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace SimTerminal {

namespace {

constexpr uint16_t HiddenShapeBit = 0x2000; // bit 5 of the start line
constexpr int LowestBlockStart = 4;         // of the 8 scan lines of a CGA cell

const char* SetStyle = nullptr; // terminfo's Ss, with the style as parameter
// The sequence that gives the terminal its own style back (terminfo's Se, or
// DECSCUSR 0), ready for a signal handler.
char ResetSequence[32] = "";
int ResetLength = 0;
bool StyleSet = false;
CursorLook LastLook = CursorLook::Hidden;

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

} // namespace

CursorLook CursorLookOf(uint16_t shapeWord) {
  if ((shapeWord & HiddenShapeBit) != 0) return CursorLook::Hidden;
  return (shapeWord >> 8) < LowestBlockStart ? CursorLook::Block : CursorLook::Underline;
}

int CursorStyleNumber(CursorLook look) {
  switch (look) {
  case CursorLook::Block:
    return 2;
  case CursorLook::Underline:
    return 4;
  default:
    return 0;
  }
}

const char* CursorLookText(CursorLook look) {
  switch (look) {
  case CursorLook::Block:
    return "Cursor: block (insert mode)";
  case CursorLook::Underline:
    return "Cursor: underline (overwrite mode)";
  default:
    return "";
  }
}

bool StartCursorStyles() {
  const char* set = tigetstr("Ss");
  if (!Usable(set)) return false;
  SetStyle = set;
  const char* reset = tigetstr("Se");
  if (!Usable(reset) || std::strlen(reset) >= sizeof ResetSequence) reset = "\033[0 q";
  std::strcpy(ResetSequence, reset);
  ResetLength = static_cast<int>(std::strlen(ResetSequence));
  return true;
}

bool CursorStylesAvailable() {
  return SetStyle != nullptr;
}

void ShowCursorLook(CursorLook look) {
  if (SetStyle == nullptr || look == CursorLook::Hidden || (StyleSet && look == LastLook)) return;
  putp(tiparm(SetStyle, CursorStyleNumber(look)));
  std::fflush(stdout);
  StyleSet = true;
  LastLook = look;
}

void RestoreCursorStyle() {
  if (!StyleSet) return;
  StyleSet = false;
  if (write(STDOUT_FILENO, ResetSequence, static_cast<size_t>(ResetLength)) < 0) return;
}

} // namespace SimTerminal
