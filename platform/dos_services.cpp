// dos_services.cpp - the DOS services of platform.h (vectors, the memory chain,
// ending a program, staying resident), written once over RaiseInterrupt: the
// real DOS and the simulated PC's DOS answer the same INT 21h calls.
#include "platform/platform.h"

namespace {

inline Registers DosCall(uint8_t function, uint8_t al = 0) {
  Registers regs = {};
  regs.ax = static_cast<uint16_t>((function << 8) | al);
  return regs;
}

// Raises INT 21h; false when DOS reports an error (carry set).
StartupTailCode bool Dos(Registers& regs) {
  RaiseInterrupt(DosInterrupt, regs);
  return (regs.flags & CarryFlag) == 0;
}

} // namespace

StartupCode FarPointer GetVector(uint8_t number) {
  Registers regs = DosCall(GetVectorFunction, number);
  Dos(regs);
  return FarPointer{regs.bx, regs.es};
}

StartupTailCode void SetVector(uint8_t number, FarPointer handler) {
  Registers regs = DosCall(SetVectorFunction, number);
  regs.ds = handler.Segment;
  regs.dx = handler.Offset;
  Dos(regs);
}

StartupTailCode uint16_t ProgramSegmentPrefix() {
  Registers regs = DosCall(ProgramSegmentFunction);
  Dos(regs);
  return regs.bx;
}

// Start-up code: ending with a message is what start-up does (a program that
// ends later returns from ZentroxMain, and a run-time error without a trap ends
// it through FatalRunError's own call). It runs after the hook is in vector 16h.
StartupTailCode void Terminate(uint8_t exitCode) {
  for (;;) {
    Registers regs = DosCall(TerminateFunction, exitCode);
    RaiseInterrupt(DosInterrupt, regs);
  }
}

StartupTailCode void TerminateAndStayResident(uint8_t exitCode) {
  uint16_t psp = ProgramSegmentPrefix();
  uint16_t environment = ReadFarWord(psp, PspEnvironment);
  if (environment != 0) {
    FreeMemory(environment);
    WriteFarWord(psp, PspEnvironment, 0);
  }
  for (;;) {
    Registers regs = DosCall(StayResidentFunction, exitCode);
    regs.dx = ResidentParagraphs();
    Dos(regs);
  }
}

StartupCode uint16_t AllocateMemory(uint16_t paragraphs) {
  Registers regs = DosCall(AllocateFunction);
  regs.bx = paragraphs;
  return Dos(regs) ? regs.ax : 0;
}

StartupTailCode void FreeMemory(uint16_t segment) {
  Registers regs = DosCall(FreeFunction);
  regs.es = segment;
  Dos(regs);
}

StartupCode uint16_t FirstMemoryBlock() {
  Registers regs = DosCall(ListOfListsFunction);
  Dos(regs);
  return ReadFarWord(regs.es, static_cast<uint16_t>(regs.bx + ListOfListsFirstMcb));
}

StartupCode uint16_t AllocationStrategy() {
  Registers regs = DosCall(AllocationFunction, GetStrategySubfunction);
  Dos(regs);
  return regs.ax;
}

StartupCode void SetAllocationStrategy(uint16_t strategy) {
  Registers regs = DosCall(AllocationFunction, SetStrategySubfunction);
  regs.bx = strategy;
  Dos(regs);
}

StartupCode uint8_t UpperMemoryLink() {
  Registers regs = DosCall(AllocationFunction, GetUpperLinkSubfunction);
  return Dos(regs) ? static_cast<uint8_t>(regs.ax & 0xFF) : 0;
}

StartupCode bool SetUpperMemoryLink(uint8_t linked) {
  Registers regs = DosCall(AllocationFunction, SetUpperLinkSubfunction);
  regs.bx = linked;
  return Dos(regs);
}
