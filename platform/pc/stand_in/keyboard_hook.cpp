// keyboard_hook.cpp - a stand-in for KeyboardHook in host builds that have no
// resident shell linked in. Its library is linked after all the others, so it
// is taken only when nothing else defines the hook.
#include <stdexcept>

#include "platform/platform.h"

__attribute__((weak)) void KeyboardHook(Registers&) {
  throw std::logic_error("INT 16h reached the keyboard hook, but no KeyboardHook is linked in");
}
