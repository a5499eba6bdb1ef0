// machine.cpp - the machine and DOS services of platform.h on the real PC:
// far memory through FS, ports, the interrupt flag, the DOS calls, and the
// coprocessor's state around the calculator.
#include "platform/platform.h"

extern "C" {
// From com.ld and interrupts.S.
extern const uint8_t KeyboardHookStub[];
extern char __resident_paragraphs[];
}

namespace {

constexpr uint8_t DosInterrupt = 0x21;
constexpr uint16_t EnvironmentSegment = 0x2C; // in the program segment prefix

uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint16_t DataSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// The near address of our own data as a 16-bit offset (the image is one segment).
uint16_t Near(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

Registers DosCall(uint16_t ax) {
  Registers regs = {};
  regs.ax = ax;
  regs.ds = DataSegment();
  regs.es = regs.ds;
  return regs;
}

void WriteHandle(uint16_t handle, const char* text, int length) {
  while (length > 0) {
    Registers regs = DosCall(0x4000);
    regs.bx = handle;
    regs.cx = static_cast<uint16_t>(length);
    regs.dx = Near(text);
    RaiseInterrupt(DosInterrupt, regs);
    if ((regs.flags & CarryFlag) || regs.ax == 0) return; // nowhere to write more
    text += regs.ax;
    length -= regs.ax;
  }
}

// The x87 state of the interrupted program: FNSAVE's 108-byte image.
uint8_t CoprocessorState[108];

} // namespace

extern const char* const LineEnd = "\r\n";

uint8_t ReadFarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value)
               : "rm"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

uint16_t ReadFarWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
               : "=r"(value)
               : "rm"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

void WriteFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
               :
               : "rm"(segment), "r"(value), "r"(static_cast<uint32_t>(offset))
               : "memory");
}

void CopyWordsFromFar(uint16_t segment, uint16_t offset, uint16_t* words, uint16_t count) {
  uint32_t source = offset, destination = Near(words), n = count;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsw\n\tpopw %%ds"
               : "+S"(source), "+D"(destination), "+c"(n)
               : "r"(segment)
               : "memory");
}

void CopyWordsToFar(uint16_t segment, uint16_t offset, const uint16_t* words, uint16_t count) {
  uint32_t source = Near(words), destination = offset, n = count;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsw\n\tpopw %%es"
               : "+S"(source), "+D"(destination), "+c"(n)
               : "r"(segment)
               : "memory");
}

uint8_t ReadPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void DisableInterrupts() {
  asm volatile("cli" ::: "memory");
}
void EnableInterrupts() {
  asm volatile("sti" ::: "memory");
}

FarPointer GetVector(uint8_t number) {
  Registers regs = DosCall(static_cast<uint16_t>(0x3500 | number));
  RaiseInterrupt(DosInterrupt, regs);
  return FarPointer{regs.bx, regs.es};
}

void SetVector(uint8_t number, FarPointer handler) {
  Registers regs = DosCall(static_cast<uint16_t>(0x2500 | number));
  regs.ds = handler.Segment;
  regs.dx = handler.Offset;
  RaiseInterrupt(DosInterrupt, regs);
}

void Terminate(uint8_t exitCode) {
  for (;;) {
    Registers regs = DosCall(static_cast<uint16_t>(0x4C00 | exitCode));
    RaiseInterrupt(DosInterrupt, regs);
  }
}

// The start-up code takes over no vector, so none is put back here. Only the
// resident part (up to __resident_end of com.ld) stays: the start-up part and
// the start-up stack above it go back to DOS with the environment.
void TerminateAndStayResident(uint8_t exitCode) {
  uint16_t psp = CodeSegment();
  uint16_t environment = ReadFarWord(psp, EnvironmentSegment);
  if (environment != 0) {
    Registers regs = DosCall(0x4900);
    regs.es = environment;
    RaiseInterrupt(DosInterrupt, regs);
    WriteFarWord(psp, EnvironmentSegment, 0);
  }
  for (;;) {
    Registers regs = DosCall(static_cast<uint16_t>(0x3100 | exitCode));
    regs.dx = Near(__resident_paragraphs);
    RaiseInterrupt(DosInterrupt, regs);
  }
}

int ReadStandardInput(char* buffer, int capacity) {
  if (capacity <= 0) return 0;
  Registers regs = DosCall(0x3F00);
  regs.bx = 0;
  regs.cx = static_cast<uint16_t>(capacity);
  regs.dx = Near(buffer);
  RaiseInterrupt(DosInterrupt, regs);
  return (regs.flags & CarryFlag) ? 0 : regs.ax;
}

void WriteStandardOutput(const char* text, int length) {
  WriteHandle(1, text, length);
}
void WriteStandardError(const char* text, int length) {
  WriteHandle(2, text, length);
}

void FatalRunError(uint16_t code) {
  char text[] = "Run-time error 00000\r\n";
  constexpr int LastDigit = 19;
  int first = LastDigit;
  uint16_t rest = code;
  for (int i = LastDigit; i >= LastDigit - 4; --i) {
    text[i] = static_cast<char>('0' + rest % 10);
    rest = static_cast<uint16_t>(rest / 10);
    if (text[i] != '0' || i == LastDigit) first = i;
  }
  // "Run-time error " and the digits from the first significant one.
  constexpr int Prefix = 15;
  WriteStandardError(text, Prefix);
  WriteStandardError(text + first, static_cast<int>(sizeof text) - 1 - first);
  Terminate(static_cast<uint8_t>(code));
}

// The handler in vector 16h at this call (start-up asks just before it puts the
// hook there) serves the requests that come while the hook is busy.
extern "C" FarPointer PreviousKeyboardHandler;

FarPointer KeyboardHookEntry() {
  PreviousKeyboardHandler = GetVector(0x16);
  return FarPointer{Near(KeyboardHookStub), CodeSegment()};
}

const uint8_t* KeyboardHookSignature() {
  return KeyboardHookStub;
}

// FNSAVE leaves the coprocessor initialised (control word 037Fh), which is
// what the calculator computes with.
void SaveCoprocessorState() {
  asm volatile("fnsave %0" : "=m"(CoprocessorState)::"memory");
}
void RestoreCoprocessorState() {
  asm volatile("frstor %0" ::"m"(CoprocessorState) : "memory");
}
