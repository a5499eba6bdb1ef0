// machine.cpp - the machine and DOS services of platform.h on the real PC:
// far memory through FS, ports, the interrupt flag and the DOS calls.
#include "platform/decimal_text.h"
#include "platform/dos/layout.h"
#include "platform/platform.h"

extern "C" {
// From com.ld and interrupts.S.
extern const uint8_t KeyboardHookStub[];
extern char __resident_paragraphs[];
}

namespace {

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

Registers DosCall(uint8_t function, uint8_t al = 0) {
  Registers regs = {};
  regs.ax = static_cast<uint16_t>((function << 8) | al);
  regs.ds = DataSegment();
  regs.es = regs.ds;
  return regs;
}

// The DOS error code of the last failed open, read or write; DiskFull for a
// write that wrote less than it was given.
constexpr uint16_t DiskFull = 0;
uint16_t FileError = DiskFull;
bool OutputFailed = false;

// A file call: AX when it succeeded, else -1 with its error code kept.
int FileCall(Registers& regs) {
  RaiseInterrupt(DosInterrupt, regs);
  if (regs.flags & CarryFlag) {
    FileError = regs.ax;
    return -1;
  }
  return regs.ax;
}

// False when not all of it could be written.
bool WriteHandle(uint16_t handle, const char* text, int length) {
  while (length > 0) {
    Registers regs = DosCall(WriteFileFunction);
    regs.bx = handle;
    regs.cx = static_cast<uint16_t>(length);
    regs.dx = Near(text);
    RaiseInterrupt(DosInterrupt, regs);
    if ((regs.flags & CarryFlag) || regs.ax == 0) { // nowhere to write more
      FileError = (regs.flags & CarryFlag) ? regs.ax : DiskFull;
      return false;
    }
    text += regs.ax;
    length -= regs.ax;
  }
  return true;
}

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

StartupTailCode uint16_t ResidentParagraphs() {
  return Near(__resident_paragraphs);
}

// The image from offset 100h on, word by word, to the start of block; the
// copy's code and data are where they are here, relative to its segment.
StartupCode uint16_t CopyResidentPart(uint16_t block) {
  uint32_t source = PspParagraphs * 16, destination = 0,
           words = static_cast<uint32_t>(ResidentParagraphs() - PspParagraphs) * 8;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsw\n\tpopw %%es"
               : "+S"(source), "+D"(destination), "+c"(words)
               : "r"(block)
               : "memory");
  return static_cast<uint16_t>(block - PspParagraphs);
}

// Resident, and written by start-up through far memory only.
uint16_t ResidentRecord[ResidentRecordWords];

StartupCode uint16_t ResidentRecordOffset() {
  return Near(ResidentRecord);
}

StartupCode void WriteCopyByte(uint16_t segment, uint8_t& variable, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %b1, %%fs:(%k2)"
               :
               : "rm"(segment), "q"(value), "r"(static_cast<uint32_t>(Near(&variable)))
               : "memory");
}

int OpenInputFile(const char* name) {
  Registers regs = DosCall(OpenFileFunction, ReadOnlyAccess);
  regs.dx = Near(name);
  return FileCall(regs);
}

int ReadInput(int handle, char* buffer, int capacity) {
  if (capacity <= 0) return 0;
  Registers regs = DosCall(ReadFileFunction);
  regs.bx = static_cast<uint16_t>(handle);
  regs.cx = static_cast<uint16_t>(capacity);
  regs.dx = Near(buffer);
  return FileCall(regs);
}

void CloseInputFile(int handle) {
  Registers regs = DosCall(CloseFileFunction);
  regs.bx = static_cast<uint16_t>(handle);
  RaiseInterrupt(DosInterrupt, regs);
}

const char* FileErrorText() {
  // The DOS error codes a read-only open or a read gives.
  switch (FileError) {
  case DiskFull:
    return "disk full";
  case FileNotFoundError:
    return "file not found";
  case PathNotFoundError:
    return "path not found";
  case TooManyOpenFilesError:
    return "too many open files";
  case AccessDeniedError:
    return "access denied";
  case InvalidHandleError:
    return "invalid handle";
  default:
    return "refused by DOS";
  }
}

void WriteStandardOutput(const char* text, int length) {
  if (!WriteHandle(StandardOutputHandle, text, length)) OutputFailed = true;
}
void WriteStandardError(const char* text, int length) {
  WriteHandle(StandardErrorHandle, text, length);
}

bool StandardOutputFailed() {
  return OutputFailed;
}

// The fallback of a program that arms no trap around some of its arithmetic;
// ZENTROX.COM has its own (resident_run_error.cpp).
__attribute__((weak)) void FatalRunError(uint16_t code) {
  static const char Prefix[] = "Run-time error ";
  char digits[DecimalTextCapacity];
  int count = DecimalText(code, digits);
  WriteStandardError(Prefix, sizeof Prefix - 1);
  WriteStandardError(digits + DecimalTextCapacity - count, count);
  WriteStandardError(LineEnd, 2);
  // Not Terminate, which is start-up code: what overlays it may be written by now.
  Registers regs = DosCall(TerminateFunction, static_cast<uint8_t>(code));
  for (;;)
    RaiseInterrupt(DosInterrupt, regs);
}

// The handler in vector 16h at this call (start-up asks just before it puts the
// hook there) serves the requests that come while the hook is busy.
extern "C" FarPointer PreviousKeyboardHandler;

FarPointer KeyboardHookEntry() {
  PreviousKeyboardHandler = GetVector(KeyboardInterrupt);
  return FarPointer{Near(KeyboardHookStub), CodeSegment()};
}

const uint8_t* KeyboardHookSignature() {
  return KeyboardHookStub;
}
