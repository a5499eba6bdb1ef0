// machine.h - the state of the simulated PC, shared by the files of platform/pc
// (tests and programs use simulated_pc.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/pc/simulated_pc.h"
#include "platform/pc_constants.h"

namespace SimPc::Internal {

constexpr uint16_t BiosDataSegment = 0x0040;
// Offsets in the BIOS data area.
constexpr uint16_t BdaShiftFlags = 0x17;
constexpr uint16_t BdaExtendedShiftFlags = 0x18;
constexpr uint16_t BdaKeyboardHead = 0x1A;
constexpr uint16_t BdaKeyboardTail = 0x1C;
constexpr uint16_t BdaKeyboardBufferStart = 0x1E;
constexpr uint16_t BdaKeyboardBufferEnd = 0x3E;
constexpr uint16_t BdaVideoMode = 0x49;
constexpr uint16_t BdaColumns = 0x4A;
constexpr uint16_t BdaRegenLength = 0x4C;
constexpr uint16_t BdaPageOffset = 0x4E;
constexpr uint16_t BdaCursorPositions = 0x50;
constexpr uint16_t BdaCursorShape = 0x60;
constexpr uint16_t BdaActivePage = 0x62;
constexpr uint16_t BdaCrtcBase = 0x63;
constexpr uint16_t BdaKeyboardBufferStartPointer = 0x80;
constexpr uint16_t BdaKeyboardBufferEndPointer = 0x82;
constexpr uint16_t BdaRows = 0x84;

constexpr uint32_t VideoBufferStart = uint32_t{MonochromeSegment} << 4;
constexpr uint32_t VideoBufferEnd = 0xC0000;

// DOS's memory: the list of lists (the first MCB in the word before it), the
// first memory control block, the owner of DOS's own blocks.
constexpr uint16_t ListOfListsSegment = 0x0070;
constexpr uint16_t ListOfListsOffset = 0x0026;
constexpr uint16_t FirstMcb = 0x0FEF;
constexpr uint16_t SystemOwner = 0x0008;
constexpr uint16_t EnvironmentParagraphs = 0x0004;
constexpr uint16_t ProgramBlockParagraphs = 0x1000; // the block each program gets
// Offsets in the program's image of the hook's entry and the resident record.
constexpr uint16_t KeyboardHookOffset = 0x0180;
constexpr uint16_t ResidentRecordAt = 0x01A0;

// How a program ends: thrown by INT 21h AH=4Ch and AH=31h, caught by RunProgram.
struct ProgramEnded : std::runtime_error {
  explicit ProgramEnded(const ProgramResult& result)
      : std::runtime_error("a program ended outside RunProgram"), Result(result) {}
  ProgramResult Result;
};

struct Machine {
  std::vector<uint8_t> Memory = std::vector<uint8_t>(0x100000);
  std::map<uint32_t, InterruptHandler> Handlers; // by linear address
  std::map<int, int> InterruptCounts;            // by number * 256 + AH
  bool Ega = true;
  bool InterruptFlag = true;
  int Disables = 0;

  std::deque<uint16_t> KeyQueue;
  std::function<void()> Starved;

  uint64_t Tick = 0;
  VideoAccessRecord Video;
  int DisabledRun = 0;

  uint16_t ProgramSegment = 0; // of the program running, or of the next to run
  int ProgramsRunning = 0;
  int ResidentPrograms = 0;

  bool UpperMemory = false;
  bool UpperMemoryLinked = false;
  uint16_t AllocationStrategy = 0;
};

Machine& State();

uint8_t& Byte(uint32_t linear);
uint16_t Word(uint32_t linear);
void SetWord(uint32_t linear, uint16_t value);
inline uint8_t BdaByte(uint16_t offset) {
  return Byte(Linear(BiosDataSegment, offset));
}
inline uint16_t BdaWord(uint16_t offset) {
  return Word(Linear(BiosDataSegment, offset));
}
inline void SetBdaByte(uint16_t offset, uint8_t value) {
  Byte(Linear(BiosDataSegment, offset)) = value;
}
inline void SetBdaWord(uint16_t offset, uint16_t value) {
  SetWord(Linear(BiosDataSegment, offset), value);
}

inline uint8_t High(uint16_t word) {
  return static_cast<uint8_t>(word >> 8);
}
inline uint8_t Low(uint16_t word) {
  return static_cast<uint8_t>(word & 0xFF);
}
inline uint16_t MakeWord(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>((high << 8) | low);
}
inline void SetLow(uint16_t& word, uint8_t value) {
  word = MakeWord(High(word), value);
}
inline void SetHigh(uint16_t& word, uint8_t value) {
  word = MakeWord(value, Low(word));
}

// The handlers of the BIOS (bios_video.cpp, bios_keyboard.cpp) and of DOS
// (dos.cpp).
void VideoBios(Registers& regs);
void KeyboardBios(Registers& regs);
void DosServices(Registers& regs);

// The memory chain (dos.cpp): built by ResetMachine, with or without upper
// memory; blocks as INT 21h gives them, for the program loader.
void InitialiseMemory(bool upperMemory);
uint16_t AllocateBlock(uint16_t paragraphs, uint16_t owner); // 0 when there is no room
uint16_t LargestFreeBlock();
void FreeBlocksOf(uint16_t owner);
std::vector<MemoryBlock> ChainOfBlocks();

void InitialiseVideo(uint8_t mode, uint8_t attribute, bool clear = true);
void InitialiseKeyboard();
void RefillKeyBuffer();

} // namespace SimPc::Internal
