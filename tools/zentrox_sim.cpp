// zentrox_sim.cpp - the simulated PC in a real terminal: a DOS prompt on which
// ZENTROX installs the calculator, drawn with ncursesw, fed from the terminal's
// keys.
//
// The whole machine runs on one thread, driven by its key reads: whenever the
// program inside asks INT 16h for a key and none is waiting, the terminal is
// redrawn and the next terminal key goes into the simulated keyboard.
#include <curses.h>
#include <langinfo.h>
#include <signal.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/pc/simulated_pc.h"
#include "tools/sim/cursor_style.h"
#include "tools/sim/dos_prompt.h"
#include "tools/sim/terminal_keys.h"
#include "tools/sim/terminal_screen.h"

namespace {

using namespace SimTerminal;

// The terminal went away (end of input, hang-up): nothing can be typed any more.
struct TerminalClosed : std::runtime_error {
  TerminalClosed() : std::runtime_error("the terminal gives no more keys") {}
};

bool CursesActive = false;
bool EightBitMeta = false;

void EndCurses() {
  if (CursesActive) {
    CursesActive = false;
    endwin();
    RestoreCursorStyle();
  }
}

// The terminal is put back before the signal does what it would have done.
void OnFatalSignal(int number) {
  if (CursesActive) {
    endwin();
    RestoreCursorStyle();
  }
  signal(number, SIG_DFL);
  raise(number);
}

void CatchFatalSignals() {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                         SIGBUS, SIGFPE,  SIGILL, SIGABRT};
  for (int number : signals) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
  }
}

void StartCurses() {
  std::setlocale(LC_ALL, "");
  // In UTF-8 the top bit starts a multi-byte character; elsewhere it is Alt.
  EightBitMeta = std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0;
  set_escdelay(EscapeWaitMilliseconds);
  if (initscr() == nullptr) throw std::runtime_error("the terminal cannot be set up");
  CursesActive = true;
  cbreak(); // Ctrl-C stays a signal, so the simulation can always be left
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  InitialiseColours();
  StartCursorStyles();
  CatchFatalSignals();
}

int KeyWithin(int milliseconds) {
  timeout(milliseconds);
  int key = getch();
  timeout(-1);
  return key == ERR ? -1 : key;
}

// The moment the simulated PC waits for a key: show its screen and give it the
// next terminal key that means one. While the terminal is too small, keys are
// not passed on, so nothing happens out of sight.
void FeedNextKey() {
  for (;;) {
    DrawScreen();
    int key = getch();
    if (key == ERR) throw TerminalClosed();
    if (key == KEY_RESIZE || !TerminalBigEnough()) continue;
    PcKeys keys = PcKeysOf(
        key, [] { return KeyWithin(EscapeWaitMilliseconds); }, EightBitMeta);
    for (int i = 0; i < keys.Count; ++i)
      SimPc::PushKey(keys.Keys[i]);
    if (keys.Count > 0) return;
  }
}

} // namespace

int main() {
  try {
    SimPc::ResetMachine();
    StartCurses();
    SimPc::OnKeyboardStarved(FeedNextKey);
    SimPc::RunProgram("", DosPromptMain);
    EndCurses();
    return 0;
  } catch (const TerminalClosed&) {
    EndCurses();
    return 0;
  } catch (const std::exception& error) {
    EndCurses();
    std::fprintf(stderr, "zentrox-sim: %s\n", error.what());
    return 1;
  }
}
