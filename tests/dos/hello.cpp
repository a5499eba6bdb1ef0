// hello.cpp - the smallest DOS program of the build: proves the start-up code,
// the DOS output calls and the exit code. With any parameter it ends through
// FatalRunError(200) instead, as a run-time error with no trap in force does.
#include "platform/platform.h"

int ZentroxMain() {
  constexpr uint16_t CommandTailLength = 0x80;
  if (ReadFarByte(ProgramSegmentPrefix(), CommandTailLength) != 0) FatalRunError(200);
  static const char text[] = "Hello from Zentrox\r\n";
  WriteStandardOutput(text, sizeof text - 1);
  return 7;
}
