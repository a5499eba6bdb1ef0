// simulated_pc.cpp - the simulated PC: memory, vectors and bound handlers, the
// machine services of platform.h, the status port, programs, and the views of
// the screen that tests use.
#include "platform/pc/simulated_pc.h"

#include <cstdio>
#include <string>

#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace SimPc {
namespace Internal {

// Keeps a simulated PC in one static Machine, which the functions below reach through State, and
// runs C++ functions on it as programs and interrupt handlers. RaiseInterrupt counts the call,
// reads the vector from simulated memory and has RunHandlerAt look up the function bound to that
// address. RunProgram loads a PSP into the memory chain, calls the entry function and clears up
// after it. The ReadFar, WriteFar and port functions advance a clock that decides whether a video
// access makes snow, while Peek, SetCell and the screen views read or write the same memory
// without touching the clock or the counts.
Machine& State() {
  // A machine is ready to use before anyone resets it.
  static Machine machine;
  static bool initialised = false;
  if (!initialised) {
    // Set before the call because ResetMachine itself calls State; with the flag still false the
    // two would call each other without end.
    initialised = true;
    ResetMachine();
  }
  return machine;
}

uint8_t& Byte(uint32_t linear) {
  // The mask wraps addresses at 1 MiB. Linear has already wrapped its result, but callers add to
  // it: the byte after FFFFFh is the one at 00000h.
  return State().Memory[linear & 0xFFFFF];
}
uint16_t Word(uint32_t linear) {
  // Low byte first, as on the x86. The second byte is the next linear address, even when the
  // offset was FFFFh.
  return static_cast<uint16_t>(Byte(linear) | (Byte(linear + 1) << 8));
}
void SetWord(uint32_t linear, uint16_t value) {
  Byte(linear) = Low(value);
  Byte(linear + 1) = High(value);
}

} // namespace Internal

using namespace Internal;

namespace {

// Pads with zeros to at least the given number of digits, so 7 with two digits gives 07; a larger
// value is not cut.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string AddressText(FarPointer p) {
  return Hex(p.Segment, 4) + ":" + Hex(p.Offset, 4);
}

// The video buffer's timing: a vertical retrace, then lines of a horizontal
// retrace and a display period.
constexpr int LineTicks = HorizontalRetraceTicks + DisplayTicks;
// 40 + 40 * 102 = 4120 ticks.
constexpr int FrameTicks = VerticalRetraceTicks + LinesPerFrame * LineTicks;

uint8_t DisplayStatus(uint64_t tick) {
  // Ticks 0 to 39 of a frame are the vertical retrace, 40 and 41 the first horizontal retrace, 42
  // to 141 the display period, and 142 starts the next line. Tick 4120 is phase 0 again.
  int phase = static_cast<int>(tick % FrameTicks);
  if (phase < VerticalRetraceTicks) return VerticalRetrace | HorizontalRetrace;
  if ((phase - VerticalRetraceTicks) % LineTicks < HorizontalRetraceTicks) return HorizontalRetrace;
  return 0x00;
}

// The range starts at the monochrome buffer and takes in the colour buffer at B800h, so accesses
// count whichever mode is set.
bool IsVideoMemory(uint32_t linear) {
  return linear >= VideoBufferStart && linear < VideoBufferEnd;
}

void NoteVideoAccess(uint32_t linear) {
  if (!IsVideoMemory(linear)) return;
  Machine& m = State();
  VideoAccessRecord& v = m.Video;
  ++v.Accesses;
  // The status is taken before the tick advances, so the access is judged by the moment at which
  // it happens.
  if (DisplayStatus(m.Tick) == 0) ++v.Snow;
  ++m.Tick;
  if (m.InterruptFlag) {
    ++v.WithInterruptsEnabled;
  } else {
    // DisableInterrupts, EnableInterrupts and ResetVideoAccesses set this run back to zero; the
    // longest run in the record survives the first two.
    ++m.DisabledRun;
    if (m.DisabledRun > v.LongestDisabledRun) v.LongestDisabledRun = m.DisabledRun;
  }
}

// Runs what is bound at address as an interrupt would: the flags pushed carry
// the interrupt flag of the moment, the handler starts with interrupts off, and
// the flags it leaves are those the caller gets back.
void RunHandlerAt(FarPointer address, Registers& regs, const std::string& what) {
  Machine& m = State();
  // Handlers are keyed by linear address, so different segment and offset pairs that name the same
  // byte find the same handler.
  auto found = m.Handlers.find(Linear(address.Segment, address.Offset));
  if (found == m.Handlers.end())
    throw NoHandlerBound(what + ": nothing is bound at " + AddressText(address));
  InterruptHandler handler = found->second; // the handler may rebind its own address
  bool interruptFlag = m.InterruptFlag;
  regs.flags =
      static_cast<uint16_t>((regs.flags & ~InterruptFlag) | (interruptFlag ? InterruptFlag : 0));
  m.InterruptFlag = false;
  try {
    handler(regs);
  } catch (...) {
    // A handler may be left by an exception, as when a program ends through INT 21h. The flags in
    // regs may be half changed then, so the state from before the call is restored instead.
    m.InterruptFlag = interruptFlag;
    throw;
  }
  // A handler that leaves the flags alone gives the caller its old interrupt state back; one that
  // changes the interrupt bit in regs.flags changes the caller's state, as an IRET with altered
  // flags would.
  m.InterruptFlag = (regs.flags & InterruptFlag) != 0;
}

// Writes exactly the characters of text, zero bytes included, and adds no terminator. The offset
// wraps within the segment.
void WriteText(uint16_t segment, uint16_t offset, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    Byte(Linear(segment, static_cast<uint16_t>(offset + i))) = static_cast<uint8_t>(text[i]);
}

void LoadProgramSegmentPrefix(uint16_t psp, uint16_t environment, const std::string& commandTail) {
  // A fresh image: nothing of an earlier program in the block is left.
  for (uint32_t i = 0; i < PeekWord(psp - 1, McbSize) * 16u; ++i)
    Byte(Linear(psp, 0) + i) = 0;
  Byte(Linear(psp, PspProgramEnd)) = 0xCD; // INT
  Byte(Linear(psp, PspProgramEnd + 1)) = ProgramEndInterrupt;
  // The segment just past the block: the PSP plus the block's size, which stands in the MCB one
  // paragraph below the PSP.
  SetWord(Linear(psp, PspBlockEnd), static_cast<uint16_t>(psp + PeekWord(psp - 1, McbSize)));
  SetWord(Linear(psp, PspEnvironment), environment);
  // The first zero ends the string and the second ends the environment. The 24 bytes fit in the 64
  // of EnvironmentParagraphs.
  WriteText(environment, 0, std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + '\0');
  // At most 126 characters, so that with the carriage return the tail takes 127 bytes. The length
  // byte leaves the carriage return out.
  std::string tail = commandTail.substr(0, 126);
  Byte(Linear(psp, PspCommandTailLength)) = static_cast<uint8_t>(tail.size());
  WriteText(psp, PspCommandTail, tail + '\r');
}

// DOS's loader: the environment, then the program's block (at most
// ProgramBlockParagraphs), both owned by the program's PSP. Nothing is written
// when plan is true: the PSP a program run now would get.
uint16_t LoadProgram(const std::string& commandTail, bool plan) {
  std::vector<uint8_t> saved;
  // The memory chain lies in simulated memory, so a plan can make the real allocations and then
  // undo them by putting this copy back.
  if (plan) saved = State().Memory;
  uint16_t environment = AllocateBlock(EnvironmentParagraphs, SystemOwner);
  // Asked after the environment is allocated, since that may have taken part of the largest block.
  uint16_t largest = LargestFreeBlock();
  uint16_t paragraphs = largest < ProgramBlockParagraphs ? largest : ProgramBlockParagraphs;
  // Below 20h paragraphs (512 bytes), or without an environment, no program block is taken and the
  // result is 0; a plan returns that 0, a real load throws.
  uint16_t psp =
      environment != 0 && paragraphs >= 0x20 ? AllocateBlock(paragraphs, SystemOwner) : 0;
  if (plan) {
    State().Memory = saved;
    return psp;
  }
  if (psp == 0) throw std::runtime_error("not enough memory to load a program");
  // Both blocks were allocated to SystemOwner because the PSP was not known until the second one
  // existed. They must carry the PSP as owner for FreeBlocksOf to find them when the program ends.
  PokeWord(static_cast<uint16_t>(environment - 1), McbOwner, psp);
  PokeWord(static_cast<uint16_t>(psp - 1), McbOwner, psp);
  LoadProgramSegmentPrefix(psp, environment, commandTail);
  return psp;
}

// Unbinds the handlers in [start, end) that no longer lie in a block in use.
void UnbindFreedHandlers(uint32_t start, uint32_t end) {
  // The chain is read as it stands now, so blocks must be freed before this is called.
  std::vector<MemoryBlock> chain = ChainOfBlocks();
  Machine& m = State();
  for (auto i = m.Handlers.begin(); i != m.Handlers.end();) {
    bool inUse = false;
    for (const MemoryBlock& b : chain)
      if (b.Owner != 0 && i->first >= Linear(b.Segment, 0) &&
          i->first < Linear(b.Segment, 0) + b.Paragraphs * 16u)
        inUse = true;
    // The range matters: the BIOS and DOS handlers in F000h lie in no block of the chain either,
    // and without it they would be unbound too.
    bool freed = i->first >= start && i->first < end && !inUse;
    i = freed ? m.Handlers.erase(i) : std::next(i);
  }
}

} // namespace

FatalRunErrorRaised::FatalRunErrorRaised(uint16_t code)
    : std::runtime_error("run-time error " + std::to_string(code)), Code(code) {}

// ---------------------------------------------------------------------------
// Setting the machine up

void ResetMachine(const MachineSetup& setup) {
  Machine& m = State();
  // Assigns into the one static object, so references from State stay valid. Keys, counts, bound
  // handlers and the starvation callback go with the old contents.
  m = Machine();
  m.Ega = setup.Ega;

  BindHandler(DummyIretEntry, {0xCF}, [](Registers&) {});
  BindHandler(VideoBiosEntry, {0xFB, 0xFC, 0x1E, 0x06}, VideoBios);
  BindHandler(KeyboardBiosEntry, {0xFB, 0x1E, 0x53, 0x51}, KeyboardBios);
  BindHandler(DosEntry, {0xFA, 0x80, 0xFC, 0x6C}, DosServices);
  for (int n = 0; n < 256; ++n)
    SetVectorOf(static_cast<uint8_t>(n), DummyIretEntry);
  // Replaces the dummy entry set by the loop above, so it must come after it. Raising one of these
  // throws NoHandlerBound as long as nothing is bound at 0000:0000.
  for (int n = 0x60; n <= 0x67; ++n)
    SetVectorOf(static_cast<uint8_t>(n), FarPointer{0, 0});
  SetVectorOf(VideoInterrupt, VideoBiosEntry);
  SetVectorOf(KeyboardInterrupt, KeyboardBiosEntry);
  SetVectorOf(DosInterrupt, DosEntry);

  SetBdaWord(0x13, 640); // memory size in KiB
  InitialiseMemory(setup.UpperMemory);
  // Needs the memory chain built just before; it only works out where the first program would go.
  m.ProgramSegment = LoadProgram("", true);
  InitialiseKeyboard();
  InitialiseVideo(setup.VideoMode, setup.ScreenAttribute);
}

void SetEga(bool present) {
  State().Ega = present;
}

// Two bytes a cell and 160 a row, character first: column 80 of row 25 is at 24 * 160 + 79 * 2 =
// 3998. Nothing checks the range, and column 81 would be column 1 of the next row.
void SetCell(int column, int row, char character, uint8_t attribute) {
  uint32_t at =
      Linear(TextBufferSegment(), static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2));
  Byte(at) = static_cast<uint8_t>(character);
  Byte(at + 1) = attribute;
}

void FillScreen(const std::vector<std::string>& rows, uint8_t attribute) {
  // All 25 rows are written: missing rows become blanks, and rows after the 25th or characters
  // after the 80th are dropped.
  for (int row = 1; row <= 25; ++row) {
    std::string text = row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
    for (int column = 1; column <= 80; ++column)
      SetCell(column, row, column <= static_cast<int>(text.size()) ? text[column - 1] : ' ',
              attribute);
  }
}

// ---------------------------------------------------------------------------
// Memory and vectors

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return Byte(Linear(segment, offset));
}
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  return Word(Linear(segment, offset));
}
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  SetWord(Linear(segment, offset), value);
}

// Each vector takes four bytes, offset before segment: INT 21h has its offset at 0084h and its
// segment at 0086h.
FarPointer VectorOf(uint8_t number) {
  return FarPointer{Word(number * 4u), Word(number * 4u + 2)};
}

void SetVectorOf(uint8_t number, FarPointer address) {
  SetWord(number * 4u, address.Offset);
  SetWord(number * 4u + 2, address.Segment);
}

void BindHandler(FarPointer address, std::initializer_list<uint8_t> code,
                 InterruptHandler handler) {
  uint32_t at = Linear(address.Segment, address.Offset);
  for (uint8_t byte : code)
    Byte(at++) = byte;
  // The address is worked out again because at has moved past the code bytes.
  State().Handlers[Linear(address.Segment, address.Offset)] = std::move(handler);
}

void UnbindHandler(FarPointer address) {
  // The code bytes and any vector pointing here stay; raising an interrupt through such a vector
  // then throws NoHandlerBound.
  State().Handlers.erase(Linear(address.Segment, address.Offset));
}

void CallHandlerAt(FarPointer address, Registers& regs) {
  // Not added to the interrupt counts. RunHandlerAt rewrites the interrupt bit in regs.flags from
  // the machine's current state, which matters to a handler that passes on its own caller's
  // registers.
  RunHandlerAt(address, regs, "far call");
}

int InterruptCount(uint8_t number, uint8_t function) {
  auto& counts = State().InterruptCounts;
  // Looked up with find so that asking about a call never made adds no entry. The key for INT 10h
  // with AH=12h is 1012h.
  auto found = counts.find(number * 256 + function);
  return found == counts.end() ? 0 : found->second;
}

int InterruptCount(uint8_t number) {
  int total = 0;
  for (int function = 0; function < 256; ++function)
    total += InterruptCount(number, static_cast<uint8_t>(function));
  return total;
}

// ---------------------------------------------------------------------------
// Programs

ProgramResult RunProgram(const std::string& commandTail, const std::function<int()>& entry) {
  Machine& m = State();
  // Kept for a program run from within another: the parent's segment is put back when the child
  // ends.
  uint16_t parent = m.ProgramSegment;
  uint16_t psp = LoadProgram(commandTail, false);
  uint16_t environment = PeekWord(psp, PspEnvironment);
  // The block's bounds are noted before entry runs, because the program may resize or free its
  // memory and handlers in the part given up must still be found.
  uint32_t end = Linear(psp, 0) + PeekWord(psp - 1, McbSize) * 16u;
  m.ProgramSegment = psp;
  ++m.ProgramsRunning;
  ProgramResult result;
  try {
    // Only the low byte survives, so a return value of -1 becomes exit code 255 and 256 becomes 0.
    result.ExitCode = static_cast<uint8_t>(entry());
  } catch (const ProgramEnded& ended) {
    result = ended.Result;
  } catch (...) {
    // Other exceptions, such as KeyboardStarved, go on to the caller, with the nesting count and
    // the segment put back first.
    --m.ProgramsRunning;
    m.ProgramSegment = parent;
    throw;
  }
  --m.ProgramsRunning;
  // A program that returns or ends gives back every block it owns; one that
  // stays resident keeps what INT 21h AH=31h left it.
  if (result.Resident)
    ++m.ResidentPrograms;
  else
    FreeBlocksOf(psp);
  // Nothing in memory given back can be called.
  UnbindFreedHandlers(Linear(environment, 0), end);
  // After the outermost program the loader is asked where the next one would go, which depends on
  // the blocks just freed or kept.
  m.ProgramSegment = m.ProgramsRunning > 0 ? parent : LoadProgram("", true);
  return result;
}

uint16_t CurrentProgramSegment() {
  return State().ProgramSegment;
}
int ResidentPrograms() {
  return State().ResidentPrograms;
}

// ---------------------------------------------------------------------------
// The screen

uint16_t TextBufferSegment() {
  return VideoSegmentOfMode(BdaByte(BdaVideoMode));
}

ScreenCell CellAt(int column, int row) {
  uint32_t at =
      Linear(TextBufferSegment(), static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2));
  return ScreenCell{static_cast<char>(Byte(at)), Byte(at + 1)};
}

std::string ScreenRow(int row) {
  return ScreenText(1, row, 80, row);
}

std::string AttributeRow(int row) {
  return ScreenAttributeText(1, row, 80, row);
}

std::string ScreenText(int x1, int y1, int x2, int y2) {
  std::string text;
  for (int row = y1; row <= y2; ++row) {
    // The line break goes between rows, so there is none after the last.
    if (row > y1) text += '\n';
    for (int column = x1; column <= x2; ++column)
      text += CellAt(column, row).Character;
  }
  return text;
}

std::string ScreenAttributeText(int x1, int y1, int x2, int y2) {
  std::string text;
  for (int row = y1; row <= y2; ++row) {
    if (row > y1) text += '\n';
    for (int column = x1; column <= x2; ++column)
      text += Hex(CellAt(column, row).Attribute, 2);
  }
  return text;
}

std::vector<uint16_t> ScreenWords() {
  // 80 columns by 25 rows; the character is in the low byte, so an A in attribute 07h reads as
  // 0741h.
  std::vector<uint16_t> words(2000);
  for (int i = 0; i < 2000; ++i)
    words[i] = Word(Linear(TextBufferSegment(), static_cast<uint16_t>(2 * i)));
  return words;
}

ScreenPosition CursorPosition() {
  uint16_t position = BdaWord(BdaCursorPositions);
  // The BIOS keeps the column in the low byte and the row in the high byte, both from 0: 184Fh is
  // column 80, row 25.
  return ScreenPosition{Low(position) + 1, High(position) + 1};
}

uint16_t CursorShapeWord() {
  return BdaWord(BdaCursorShape);
}
uint8_t CurrentVideoMode() {
  return BdaByte(BdaVideoMode);
}

// ---------------------------------------------------------------------------
// Video accesses and interrupts

VideoAccessRecord VideoAccesses() {
  return State().Video;
}

void ResetVideoAccesses() {
  // The clock runs on, so the next access falls wherever in the frame the last one left off.
  State().Video = VideoAccessRecord();
  State().DisabledRun = 0;
}

bool InterruptsEnabled() {
  return State().InterruptFlag;
}
int InterruptDisables() {
  return State().Disables;
}

} // namespace SimPc

// ---------------------------------------------------------------------------
// The machine services of platform.h

using namespace SimPc;
using namespace SimPc::Internal;

void RaiseInterrupt(uint8_t number, Registers& regs) {
  // Counted before the handler runs, since it may change AX; a call that finds no handler is
  // counted too.
  ++State().InterruptCounts[number * 256 + High(regs.ax)];
  RunHandlerAt(VectorOf(number), regs, "INT " + Hex(number, 2) + "h");
}

uint8_t ReadFarByte(uint16_t segment, uint16_t offset) {
  NoteVideoAccess(Linear(segment, offset));
  return Byte(Linear(segment, offset));
}

uint16_t ReadFarWord(uint16_t segment, uint16_t offset) {
  NoteVideoAccess(Linear(segment, offset));
  return Word(Linear(segment, offset));
}

void WriteFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
  NoteVideoAccess(Linear(segment, offset));
  SetWord(Linear(segment, offset), value);
}

void CopyWordsFromFar(uint16_t segment, uint16_t offset, uint16_t* words, uint16_t count) {
  // Each word goes through ReadFarWord and takes its own tick in video memory, so a long copy can
  // run from a retrace into the display period.
  for (uint16_t i = 0; i < count; ++i)
    words[i] = ReadFarWord(segment, static_cast<uint16_t>(offset + 2 * i));
}

void CopyWordsToFar(uint16_t segment, uint16_t offset, const uint16_t* words, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    WriteFarWord(segment, static_cast<uint16_t>(offset + 2 * i), words[i]);
}

uint8_t ReadPort(uint16_t port) {
  Machine& m = State();
  if (port != DisplayStatusPort) return 0xFF;
  ++m.Video.StatusReads;
  // Reading the port also takes a tick, so a loop that polls it moves through the frame. If a poll
  // first sees the retrace at tick 142, an access at 143 is still clean and one at 144 makes snow.
  return DisplayStatus(m.Tick++);
}

void DisableInterrupts() {
  Machine& m = State();
  m.InterruptFlag = false;
  m.DisabledRun = 0;
  // Counts calls, including those made while interrupts are already off.
  ++m.Disables;
}

void EnableInterrupts() {
  State().InterruptFlag = true;
  State().DisabledRun = 0;
}

FarPointer KeyboardHookEntry() {
  FarPointer entry{KeyboardHookOffset, State().ProgramSegment};
  const uint8_t* s = KeyboardHookSignature();
  // Binding writes the signature into the program's image, where other programs can look for it.
  // The address lies in the running program's segment, so the binding goes when that memory is
  // given back.
  BindHandler(entry, {s[0], s[1], s[2], s[3]}, [](Registers& caller) { KeyboardHook(caller); });
  return entry;
}

uint16_t ResidentParagraphs() {
  return ResidentImageParagraphs;
}

uint16_t CopyResidentPart(uint16_t block) {
  Machine& m = State();
  uint16_t psp = m.ProgramSegment;
  // The PSP is left out: copying starts just after it, and the size is reduced to match.
  uint32_t from = Linear(psp, PspParagraphs * 16), to = Linear(block, 0),
           size = (ResidentImageParagraphs - PspParagraphs) * 16u;
  for (uint32_t i = 0; i < size; ++i)
    Byte(to + i) = Byte(from + i);
  // Gathered first and bound afterwards, because entries added to the map during the loop could be
  // visited as well.
  std::vector<std::pair<uint32_t, InterruptHandler>> copies;
  for (const auto& [address, handler] : m.Handlers)
    if (address >= from && address < from + size) copies.emplace_back(address - from + to, handler);
  for (auto& [address, handler] : copies)
    m.Handlers[address] = std::move(handler);
  // The segment through which the copy keeps its old offsets: what was at psp:0180h is now at this
  // segment:0180h, though no PSP was copied below the block.
  return static_cast<uint16_t>(block - PspParagraphs);
}

uint16_t ResidentRecordOffset() {
  return ResidentRecordAt;
}

void WriteCopyByte(uint16_t, uint8_t& variable, uint8_t value) {
  // The segment argument is unused: the variable is in the host's own storage, not in simulated
  // memory.
  variable = value;
}

const uint8_t* KeyboardHookSignature() {
  // A short jump over the two signature bytes.
  static const uint8_t signature[HookSignatureLength] = {0xEB, 0x02, 'Z', 'X'};
  return signature;
}

void FatalRunError(uint16_t code) {
  // Does not return. RunHandlerAt and RunProgram restore their state and pass the exception on.
  throw FatalRunErrorRaised(code);
}
