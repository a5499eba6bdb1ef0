// resident_reads_psp.cpp - resident code that reads the program segment prefix
// through DS (the environment's segment, at offset 2Ch): a copy of the resident
// part in upper memory leaves the PSP behind, so the link-time check must
// refuse it.
#include "platform/platform.h"

[[gnu::noinline]] uint16_t EnvironmentSegment() {
  uint16_t segment;
  asm volatile("movw 0x2c, %0" : "=r"(segment));
  return segment;
}

int ZentroxMain() {
  return EnvironmentSegment() == 0;
}
