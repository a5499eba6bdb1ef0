// hello.cpp - the smallest DOS program of the build: proves the start-up code,
// the DOS output calls and the exit code.
#include "platform/platform.h"

int ZentroxMain() {
  static const char text[] = "Hello from Zentrox\r\n";
  WriteStandardOutput(text, sizeof text - 1);
  return 7;
}
