// dos.cpp - DOS on the simulated PC: INT 21h as the real one answers it for
// vectors, the PSP, the memory chain (allocate, free, resize, the allocation
// strategy and the upper memory link) and ending a program; standard input and
// output and files are the host's own.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace SimPc::Internal {

namespace {

// The upper memory chain: the system block at 9FFFh spans A000h up to the
// first upper block, which reaches UpperEnd.
constexpr uint16_t SystemBlock = 0x9FFF;
// Must be where the system block's size leads: 9FFFh + 27FFh + 1 = C7FFh.
constexpr uint16_t UpperBlock = 0xC7FF;
constexpr uint16_t UpperEnd = 0xF000;

uint8_t Type(uint16_t mcb) {
  return Byte(Linear(mcb, McbType));
}
uint16_t Owner(uint16_t mcb) {
  return Word(Linear(mcb, McbOwner));
}
uint16_t Size(uint16_t mcb) {
  return Word(Linear(mcb, McbSize));
}
// Rewrites type, owner and size but leaves the name, so a caller that gives a block to a new owner
// clears the name itself.
void SetBlock(uint16_t mcb, uint8_t type, uint16_t owner, uint16_t size) {
  Byte(Linear(mcb, McbType)) = type;
  SetWord(Linear(mcb, McbOwner), owner);
  SetWord(Linear(mcb, McbSize), size);
}
// The pointer stops at the terminator, so a short name is padded with zeros to its eight bytes.
void SetName(uint16_t mcb, const char* name) {
  for (uint16_t i = 0; i < McbNameLength; ++i)
    Byte(Linear(mcb, static_cast<uint16_t>(McbName + i))) =
        static_cast<uint8_t>(*name != '\0' ? *name++ : '\0');
}
// The size leaves out the control block's own paragraph, hence the 1: a block at 1000h of size 20h
// is followed by one at 1021h. Call it on a middle block; past the last one there is no chain.
uint16_t Next(uint16_t mcb) {
  return static_cast<uint16_t>(mcb + Size(mcb) + 1);
}
bool IsBlock(uint16_t mcb) {
  return IsMcbType(Type(mcb));
}

// Joins every free block with the free blocks right after it, as DOS does
// before it looks for room.
void JoinFreeBlocks() {
  for (uint16_t mcb = FirstMcb;; mcb = Next(mcb)) {
    while (Owner(mcb) == 0 && Type(mcb) == McbMiddle && Owner(Next(mcb)) == 0 &&
           IsBlock(Next(mcb))) {
      uint16_t next = Next(mcb);
      // The absorbed control block becomes usable room, which is the extra 1. The joined block
      // takes the type of the second, so the end of the chain survives the merge. The loop then
      // tries the same block again.
      SetBlock(mcb, Type(next), 0, static_cast<uint16_t>(Size(mcb) + Size(next) + 1));
    }
    if (Type(mcb) != McbMiddle) return;
  }
}

// Cuts block mcb to size paragraphs; the rest becomes a free block.
void Split(uint16_t mcb, uint16_t size) {
  if (Size(mcb) <= size) return;
  uint16_t rest = static_cast<uint16_t>(mcb + size + 1);
  // The remainder inherits the type, so if the block was the chain's last, the remainder is now
  // the last. Its control block costs a paragraph: cutting 100h to 40h leaves BFh free, and
  // cutting off a single paragraph leaves a free block of size 0.
  SetBlock(rest, Type(mcb), 0, static_cast<uint16_t>(Size(mcb) - size - 1));
  SetName(rest, "");
  SetBlock(mcb, McbMiddle, Owner(mcb), size);
}

// Looks for room as the strategy says: first, best or last fit (low bits);
// with bit 6 (high only) or 7 (high first) and the upper blocks linked, in
// upper memory first, and with bit 6 there only.
uint16_t Allocate(uint16_t paragraphs, uint16_t owner, uint16_t& largest) {
  Machine& m = State();
  JoinFreeBlocks();
  largest = 0;
  uint16_t fit = m.AllocationStrategy & FitBits;
  // While the upper blocks are unlinked, the high bits of the strategy are ignored and the search
  // starts at pass 1.
  bool upperFirst = (m.AllocationStrategy & (HighOnly | HighFirst)) != 0 && m.UpperMemoryLinked;
  // Pass 0 considers upper memory alone, pass 1 the whole chain.
  for (int pass = upperFirst ? 0 : 1; pass < 2; ++pass) {
    uint16_t chosen = 0;
    for (uint16_t mcb = FirstMcb;; mcb = Next(mcb)) {
      bool inPass = pass == 1 || mcb >= SystemBlock;
      if (inPass && Owner(mcb) == 0) {
        // Measured before the test for fit, so a failed call can still report the largest free
        // block it saw.
        if (Size(mcb) > largest) largest = Size(mcb);
        if (Size(mcb) >= paragraphs &&
            (chosen == 0 || fit == LastFit || (fit == BestFit && Size(mcb) < Size(chosen))))
          chosen = mcb;
      }
      if (Type(mcb) != McbMiddle) break;
    }
    if (chosen != 0) {
      if (fit == LastFit && Size(chosen) > paragraphs) {
        // Last fit takes the top of the block.
        uint16_t below = static_cast<uint16_t>(Size(chosen) - paragraphs - 1);
        uint8_t type = Type(chosen);
        // The lower part stays free and the allocation gets a control block of its own above it.
        // Taking 10h from a block of 100h at 1000h leaves EFh below and puts the new control block
        // at 10F0h; its end, 1101h, is where the old block ended.
        SetBlock(chosen, McbMiddle, 0, below);
        chosen = static_cast<uint16_t>(chosen + below + 1);
        SetBlock(chosen, type, 0, paragraphs);
      }
      // After a last fit the sizes already match and this does nothing; for the other fits it
      // frees what lies above the request.
      Split(chosen, paragraphs);
      SetBlock(chosen, Type(chosen), owner, paragraphs);
      SetName(chosen, "");
      // Callers get the segment of the memory itself, one paragraph above its control block. 0
      // stands for failure.
      return static_cast<uint16_t>(chosen + 1);
    }
    // High only gives up here; high first goes on to the whole chain.
    if (pass == 0 && (m.AllocationStrategy & HighOnly) != 0) break;
  }
  return 0;
}

// Grows or shrinks a block in place; it never moves. When there is too little room the block keeps
// its size and largest tells how far it could have grown.
bool Resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  uint16_t mcb = static_cast<uint16_t>(segment - 1);
  // Joining first gathers the free space after the block into one neighbour, so looking at a
  // single block is enough.
  JoinFreeBlocks();
  uint16_t room = Size(mcb);
  if (Type(mcb) == McbMiddle && Owner(Next(mcb)) == 0 && IsBlock(Next(mcb)))
    room = static_cast<uint16_t>(room + Size(Next(mcb)) + 1);
  if (paragraphs > room) {
    largest = room;
    return false;
  }
  if (room != Size(mcb)) {
    uint16_t next = Next(mcb);
    // The free neighbour is absorbed whole, even when shrinking, and Split gives back the surplus
    // as one block. A block of 20h before a free one of 30h has room for 51h; resized to 40h, it
    // leaves 10h free.
    SetBlock(mcb, Type(next), Owner(mcb), room);
  }
  Split(mcb, paragraphs);
  return true;
}

void Fail(Registers& regs, uint16_t error) {
  regs.flags |= CarryFlag;
  regs.ax = error;
}

void Succeed(Registers& regs) {
  regs.flags = static_cast<uint16_t>(regs.flags & ~CarryFlag);
}

} // namespace

void InitialiseMemory(bool upperMemory) {
  Machine& m = State();
  m.UpperMemory = upperMemory;
  // The link starts off, matching the McbLast type given to the system block below; the two must
  // change together, as Int21Allocation does.
  m.UpperMemoryLinked = false;
  m.AllocationStrategy = 0;
  SetWord(Linear(ListOfListsSegment, ListOfListsOffset + ListOfListsFirstMcb), FirstMcb);
  if (!upperMemory) {
    SetBlock(FirstMcb, McbLast, 0, static_cast<uint16_t>(UpperMemoryStart - FirstMcb - 1));
    return;
  }
  // One paragraph less than without upper memory, because the system block's control block
  // occupies 9FFFh.
  SetBlock(FirstMcb, McbMiddle, 0, static_cast<uint16_t>(SystemBlock - FirstMcb - 1));
  // Marked last, so a walk along the chain ends here and does not reach the upper block until the
  // link is set.
  SetBlock(SystemBlock, McbLast, SystemOwner, static_cast<uint16_t>(UpperBlock - SystemBlock - 1));
  SetName(SystemBlock, "SC");
  SetBlock(UpperBlock, McbLast, 0, static_cast<uint16_t>(UpperEnd - UpperBlock - 1));
}

uint16_t AllocateBlock(uint16_t paragraphs, uint16_t owner) {
  uint16_t largest;
  return Allocate(paragraphs, owner, largest);
}

// Asks for FFFFh paragraphs, more than any block in this chain holds, so the call fails and leaves
// just the measurement. It still follows the current strategy and link, and it joins free blocks
// on the way.
uint16_t LargestFreeBlock() {
  uint16_t largest;
  Allocate(0xFFFF, 0, largest);
  return largest;
}

// The freed blocks are not merged here; the next allocation or resize does that. Upper blocks are
// reached only while they are linked.
void FreeBlocksOf(uint16_t owner) {
  for (uint16_t mcb = FirstMcb;; mcb = Next(mcb)) {
    if (Owner(mcb) == owner) SetBlock(mcb, Type(mcb), 0, Size(mcb));
    if (Type(mcb) != McbMiddle) return;
  }
}

// Lists the chain as a program would walk it, reporting the segment of the memory, not of the
// control block. A name ends at its first byte below 20h or after eight characters.
std::vector<MemoryBlock> ChainOfBlocks() {
  std::vector<MemoryBlock> chain;
  for (uint16_t mcb = FirstMcb;; mcb = Next(mcb)) {
    if (!IsBlock(mcb)) throw std::logic_error("the memory chain is broken");
    std::string name;
    for (uint16_t i = 0; i < McbNameLength && Byte(Linear(mcb, McbName + i)) >= 0x20; ++i)
      name += static_cast<char>(Byte(Linear(mcb, McbName + i)));
    chain.push_back(MemoryBlock{static_cast<uint16_t>(mcb + 1), Owner(mcb), Size(mcb), name});
    if (Type(mcb) != McbMiddle) return chain;
  }
}

namespace {

// One handler for each function of INT 21h, named after it.

void Int21SetVector(Registers& regs) {
  SetVectorOf(Low(regs.ax), FarPointer{regs.dx, regs.ds});
}

void Int21GetVector(Registers& regs) {
  FarPointer vector = VectorOf(Low(regs.ax));
  regs.es = vector.Segment;
  regs.bx = vector.Offset;
}

void Int21GetVersion(Registers& regs) {
  regs.ax = 0x0005; // DOS 5.0
}

// The new block belongs to the current program, so Int21Terminate can find and free it. On failure
// BX tells the largest block, which is how a program learns what it may ask for.
void Int21Allocate(Registers& regs) {
  uint16_t largest = 0;
  if (uint16_t segment = Allocate(regs.bx, State().ProgramSegment, largest)) {
    regs.ax = segment;
    Succeed(regs);
  } else {
    Fail(regs, NotEnoughMemoryError);
    regs.bx = largest;
  }
}

// ES is the segment that the allocation returned. The test is on the type byte below it, so
// freeing a block that is already free succeeds too.
void Int21Free(Registers& regs) {
  uint16_t mcb = static_cast<uint16_t>(regs.es - 1);
  if (!IsBlock(mcb)) {
    Fail(regs, InvalidBlockError);
    return;
  }
  SetBlock(mcb, Type(mcb), 0, Size(mcb));
  Succeed(regs);
}

void Int21Resize(Registers& regs) {
  uint16_t largest = 0;
  if (!IsBlock(static_cast<uint16_t>(regs.es - 1))) {
    Fail(regs, InvalidBlockError);
  } else if (Resize(regs.es, regs.bx, largest)) {
    Succeed(regs);
  } else {
    Fail(regs, NotEnoughMemoryError);
    regs.bx = largest;
  }
}

void Int21ListOfLists(Registers& regs) {
  regs.es = ListOfListsSegment;
  regs.bx = ListOfListsOffset;
}

// The allocation strategy and the link of the upper memory blocks.
void Int21Allocation(Registers& regs) {
  Machine& m = State();
  switch (Low(regs.ax)) {
  case GetStrategySubfunction:
    regs.ax = m.AllocationStrategy;
    break;
  case SetStrategySubfunction:
    m.AllocationStrategy = regs.bx;
    break;
  case GetUpperLinkSubfunction:
    regs.ax = m.UpperMemoryLinked ? 1 : 0;
    break;
  case SetUpperLinkSubfunction:
    if (!m.UpperMemory || regs.bx > 1) {
      Fail(regs, InvalidFunctionError);
      // Returning here skips the Succeed at the end, which would clear the carry flag again.
      return;
    }
    m.UpperMemoryLinked = regs.bx == 1;
    // Changing this one type byte joins the upper chain to the lower or cuts it off; the upper
    // blocks keep their contents either way.
    Byte(Linear(SystemBlock, McbType)) = m.UpperMemoryLinked ? McbMiddle : McbLast;
    break;
  default:
    Fail(regs, InvalidFunctionError);
    return;
  }
  Succeed(regs);
}

void Int21ProgramSegment(Registers& regs) {
  regs.bx = State().ProgramSegment;
}

// The exception unwinds out of the simulated program, so the interrupt does not return to its
// caller, just as on a real machine.
[[noreturn]] void Int21Terminate(Registers& regs) {
  FreeBlocksOf(State().ProgramSegment);
  throw ProgramEnded(ProgramResult{Low(regs.ax), false, 0});
}

// Shrinks the program's own block and leaves its other blocks allocated, whereas Int21Terminate
// frees them. A request below the minimum is raised to it before the resize.
[[noreturn]] void Int21StayResident(Registers& regs) {
  uint16_t keep = regs.dx < LeastResidentParagraphs ? LeastResidentParagraphs : regs.dx;
  uint16_t largest = 0;
  if (!Resize(State().ProgramSegment, keep, largest))
    throw std::logic_error("INT 21h AH=31h: the program's block cannot be resized");
  throw ProgramEnded(ProgramResult{Low(regs.ax), true, regs.dx});
}

// Fail puts 1 in AX and clearing AL then makes it 0, so the carry flag is what tells the caller.
void Int21Unknown(Registers& regs) {
  Fail(regs, InvalidFunctionError);
  SetLow(regs.ax, 0);
}

} // namespace

// The handlers for vectors, version, program segment and list of lists leave the carry flag as it
// came in; those that can fail set or clear it.
void DosServices(Registers& regs) {
  switch (High(regs.ax)) {
  case SetVectorFunction:
    return Int21SetVector(regs);
  case GetVersionFunction:
    return Int21GetVersion(regs);
  case StayResidentFunction:
    return Int21StayResident(regs);
  case GetVectorFunction:
    return Int21GetVector(regs);
  case AllocateFunction:
    return Int21Allocate(regs);
  case FreeFunction:
    return Int21Free(regs);
  case ResizeFunction:
    return Int21Resize(regs);
  case TerminateFunction:
    return Int21Terminate(regs);
  case GetPspFunction:
  case ProgramSegmentFunction:
    return Int21ProgramSegment(regs);
  case ListOfListsFunction:
    return Int21ListOfLists(regs);
  case AllocationFunction:
    return Int21Allocation(regs);
  default:
    return Int21Unknown(regs);
  }
}

} // namespace SimPc::Internal

namespace SimPc {

std::vector<MemoryBlock> MemoryChain() {
  return Internal::ChainOfBlocks();
}
bool UpperMemoryLinked() {
  return Internal::State().UpperMemoryLinked;
}
uint16_t CurrentAllocationStrategy() {
  return Internal::State().AllocationStrategy;
}

} // namespace SimPc

using namespace SimPc;
using namespace SimPc::Internal;

namespace {

int FileError = 0; // errno of the last failed open, read or write
bool OutputFailed = false;

// False when not all of it could be written.
bool WriteAll(int fd, const char* text, int length) {
  while (length > 0) {
    ssize_t written = write(fd, text, static_cast<size_t>(length));
    // A signal interrupted the call before anything was written, so it is tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so a full device is recorded in its place.
      FileError = written < 0 ? errno : ENOSPC;
      return false;
    }
    // write may take part of the text; the loop goes on with the rest.
    text += written;
    length -= static_cast<int>(written);
  }
  return true;
}

} // namespace

// Returns the host's descriptor, or -1 with the reason kept for FileErrorText.
int OpenInputFile(const char* name) {
  for (;;) {
    int handle = open(name, O_RDONLY);
    if (handle < 0 && errno == EINTR) continue;
    if (handle < 0) FileError = errno;
    return handle;
  }
}

// Returns the number of bytes read, which may be less than capacity; 0 is the end of the input and
// -1 a failure.
int ReadInput(int handle, char* buffer, int capacity) {
  for (;;) {
    ssize_t count = read(handle, buffer, static_cast<size_t>(capacity));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) FileError = errno;
    return count < 0 ? -1 : static_cast<int>(count);
  }
}

void CloseInputFile(int handle) {
  close(handle);
}

// Describes the latest failure recorded by an open, read or write; a later success does not reset
// it. The text belongs to the C library and a later strerror may overwrite it.
const char* FileErrorText() {
  return std::strerror(FileError);
}

void WriteStandardOutput(const char* text, int length) {
  // Once set, the flag stays set, so a program can write freely and ask StandardOutputFailed once
  // at the end.
  if (!WriteAll(1, text, length)) OutputFailed = true;
}
void WriteStandardError(const char* text, int length) {
  // A failure here does not count as failed output, though WriteAll still records its reason in
  // FileError.
  WriteAll(2, text, length);
}

bool StandardOutputFailed() {
  return OutputFailed;
}

const char* const LineEnd = "\n";
