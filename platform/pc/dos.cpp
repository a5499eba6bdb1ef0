// dos.cpp - DOS on the simulated PC (INT 21h: vectors, the PSP, ending a
// program) and the DOS services of platform.h on top of it; standard input and
// output are the host's own.
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace SimPc::Internal {

void DosServices(Registers& regs) {
  Machine& m = State();
  switch (High(regs.ax)) {
  case 0x25:
    SetVectorOf(Low(regs.ax), FarPointer{regs.dx, regs.ds});
    break;
  case 0x35: {
    FarPointer vector = VectorOf(Low(regs.ax));
    regs.es = vector.Segment;
    regs.bx = vector.Offset;
    break;
  }
  case 0x30:
    regs.ax = 0x0005; // DOS 5.0
    break;
  case 0x49:
    regs.flags = static_cast<uint16_t>(regs.flags & ~CarryFlag);
    break;
  case 0x51:
  case 0x62:
    regs.bx = m.ProgramSegment;
    break;
  case 0x4C:
    throw ProgramEnded(ProgramResult{Low(regs.ax), false, 0});
  case 0x31:
    throw ProgramEnded(ProgramResult{Low(regs.ax), true, regs.dx});
  default:
    regs.flags |= CarryFlag;
    SetLow(regs.ax, 0);
    break;
  }
}

} // namespace SimPc::Internal

using namespace SimPc;
using namespace SimPc::Internal;

namespace {

Registers DosCall(uint16_t ax) {
  Registers regs{};
  regs.ax = ax;
  return regs;
}

uint16_t ProgramSegmentPrefix() {
  Registers regs = DosCall(0x6200);
  RaiseInterrupt(0x21, regs);
  return regs.bx;
}

void WriteAll(int fd, const char* text, int length) {
  while (length > 0) {
    ssize_t written = write(fd, text, static_cast<size_t>(length));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<int>(written);
  }
}

} // namespace

FarPointer GetVector(uint8_t number) {
  Registers regs = DosCall(static_cast<uint16_t>(0x3500 | number));
  RaiseInterrupt(0x21, regs);
  return FarPointer{regs.bx, regs.es};
}

void SetVector(uint8_t number, FarPointer handler) {
  Registers regs = DosCall(static_cast<uint16_t>(0x2500 | number));
  regs.ds = handler.Segment;
  regs.dx = handler.Offset;
  RaiseInterrupt(0x21, regs);
}

void Terminate(uint8_t exitCode) {
  Registers regs = DosCall(static_cast<uint16_t>(0x4C00 | exitCode));
  RaiseInterrupt(0x21, regs);
  throw std::logic_error("INT 21h AH=4Ch returned");
}

void TerminateAndStayResident(uint8_t exitCode) {
  uint16_t psp = ProgramSegmentPrefix();
  Registers free = DosCall(0x4900);
  free.es = PeekWord(psp, 0x2C);
  RaiseInterrupt(0x21, free);
  // The whole memory block stays: up to the segment just past it.
  Registers regs = DosCall(static_cast<uint16_t>(0x3100 | exitCode));
  regs.dx = static_cast<uint16_t>(PeekWord(psp, 2) - psp);
  RaiseInterrupt(0x21, regs);
  throw std::logic_error("INT 21h AH=31h returned");
}

int ReadStandardInput(char* buffer, int capacity) {
  for (;;) {
    ssize_t count = read(0, buffer, static_cast<size_t>(capacity));
    if (count < 0 && errno == EINTR) continue;
    return count < 0 ? 0 : static_cast<int>(count);
  }
}

void WriteStandardOutput(const char* text, int length) {
  WriteAll(1, text, length);
}
void WriteStandardError(const char* text, int length) {
  WriteAll(2, text, length);
}

const char* const LineEnd = "\n";
