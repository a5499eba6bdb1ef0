// simulated_pc.h - the simulated PC behind the host build: what tests and host
// programs use to set it up, feed it keys, run programs on it and look at it.
//
// The machine has 1 MiB of memory with the interrupt vector table, the BIOS
// data area and the text video buffer in their usual places. Interrupt
// handlers are C++ functions bound to addresses; a vector points at one, and
// the code bytes at that address are real memory, so that programs can look at
// them. The BIOS (INT 10h, 16h) and DOS (INT 21h) handlers live in F000h.
// Portable code reaches the machine through platform/platform.h only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/platform.h"

namespace SimPc {

// ---------------------------------------------------------------------------
// Host exceptions by which the machine ends what runs on it

// A read through INT 16h function 00h or 10h with no key in the buffer and none
// queued: on the real machine it would wait for ever.
struct KeyboardStarved : std::runtime_error {
  KeyboardStarved() : std::runtime_error("INT 16h read with no key left to give") {}
};

// An interrupt raised through a vector whose address has no handler bound.
struct NoHandlerBound : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// FatalRunError(code).
struct FatalRunErrorRaised : std::runtime_error {
  explicit FatalRunErrorRaised(uint16_t code);
  uint16_t Code;
};

// ---------------------------------------------------------------------------
// Setting the machine up

struct MachineSetup {
  uint8_t VideoMode = 3;          // 3 colour text, 7 monochrome text
  bool Ega = true;                // an EGA-class BIOS answers INT 10h AH=12h BL=10h
  uint8_t ScreenAttribute = 0x07; // of the blank screen
  // DOS offers upper memory blocks (C800h to EFFFh, not linked at first).
  bool UpperMemory = false;
};

// A fresh machine: memory cleared, vectors at the BIOS and DOS handlers (60h to
// 67h at 0000:0000, the rest unused at a dummy IRET), the BIOS data area, a
// blank screen with the cursor at the upper left, no keys, no program.
void ResetMachine(const MachineSetup& setup = {});
void SetEga(bool present);

// Screen content from rows of text (row 1 first, short rows padded with
// blanks) in one attribute, written straight into the video buffer.
void FillScreen(const std::vector<std::string>& rows, uint8_t attribute = 0x07);
void SetCell(int column, int row, char character, uint8_t attribute);

// ---------------------------------------------------------------------------
// Memory and vectors

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & 0xFFFFF;
}
uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);

FarPointer VectorOf(uint8_t number);
void SetVectorOf(uint8_t number, FarPointer address);

// The addresses of the machine's own handlers.
constexpr FarPointer VideoBiosEntry = {0xF065, 0xF000};
constexpr FarPointer KeyboardBiosEntry = {0xE82E, 0xF000};
constexpr FarPointer DosEntry = {0xA100, 0xF000};
constexpr FarPointer DummyIretEntry = {0xFF53, 0xF000};
constexpr FarPointer FreeVectorMark = {0xF815, 0xF000};

using InterruptHandler = std::function<void(Registers&)>;

// Puts code bytes at address and binds handler to it; a later binding at the
// same address replaces the earlier one.
void BindHandler(FarPointer address, std::initializer_list<uint8_t> code, InterruptHandler handler);
void UnbindHandler(FarPointer address);
// Runs the handler bound at address as a far call through a saved vector would
// (pushf; call far), for handlers that chain to the one before them.
void CallHandlerAt(FarPointer address, Registers& regs);

// How often interrupt n was raised with function ah (AH on entry).
int InterruptCount(uint8_t number, uint8_t function);
int InterruptCount(uint8_t number);

// ---------------------------------------------------------------------------
// Keys. A key is its scan code in the high byte and its character code in the
// low byte, as INT 16h returns it; the codes are those of platform/pc_keys.h.

constexpr uint16_t kbCtrlBreak = 0x0000;
constexpr uint16_t kbEsc = KeyWord(EscScan, EscCharacter);
constexpr uint16_t kbEnter = KeyWord(EnterScan, EnterCharacter);
constexpr uint16_t kbBackspace = KeyWord(BackspaceScan, BackspaceCharacter);
constexpr uint16_t kbTab = KeyWord(TabScan, TabCharacter);
constexpr uint16_t kbSpace = KeyWord(SpaceScan, ' ');
constexpr uint16_t kbUp = KeyWord(UpScan);
constexpr uint16_t kbDown = KeyWord(DownScan);
constexpr uint16_t kbLeft = KeyWord(LeftScan);
constexpr uint16_t kbRight = KeyWord(RightScan);
constexpr uint16_t kbHome = KeyWord(HomeScan);
constexpr uint16_t kbEnd = KeyWord(EndScan);
constexpr uint16_t kbPgUp = KeyWord(PgUpScan);
constexpr uint16_t kbPgDn = KeyWord(PgDnScan);
constexpr uint16_t kbIns = KeyWord(InsertScan);
constexpr uint16_t kbDel = KeyWord(DeleteScan);
// The grey cursor keys of an enhanced keyboard, stored with E0h.
constexpr uint16_t kbGreyUp = KeyWord(UpScan, GreyKeyCharacter);
constexpr uint16_t kbGreyDown = KeyWord(DownScan, GreyKeyCharacter);
constexpr uint16_t kbGreyLeft = KeyWord(LeftScan, GreyKeyCharacter);
constexpr uint16_t kbGreyRight = KeyWord(RightScan, GreyKeyCharacter);
constexpr uint16_t kbGreyHome = KeyWord(HomeScan, GreyKeyCharacter);
constexpr uint16_t kbGreyEnd = KeyWord(EndScan, GreyKeyCharacter);
constexpr uint16_t kbGreyIns = KeyWord(InsertScan, GreyKeyCharacter);
constexpr uint16_t kbGreyDel = KeyWord(DeleteScan, GreyKeyCharacter);
constexpr uint16_t kbF1 = KeyWord(F1Scan);
constexpr uint16_t kbF2 = KeyWord(F1Scan + 1);
constexpr uint16_t kbF3 = KeyWord(F1Scan + 2);
constexpr uint16_t kbF4 = KeyWord(F1Scan + 3);
constexpr uint16_t kbF5 = KeyWord(F1Scan + 4);
constexpr uint16_t kbF6 = KeyWord(F1Scan + 5);
constexpr uint16_t kbF7 = KeyWord(F1Scan + 6);
constexpr uint16_t kbF8 = KeyWord(F1Scan + 7);
constexpr uint16_t kbF9 = KeyWord(F1Scan + 8);
constexpr uint16_t kbF10 = KeyWord(F1Scan + 9);
constexpr uint16_t kbF11 = KeyWord(F11Scan);
constexpr uint16_t kbF12 = KeyWord(F12Scan);
constexpr uint16_t kbAltA = KeyWord(ScanOf('a'));
constexpr uint16_t kbAltB = KeyWord(ScanOf('b'));
constexpr uint16_t kbAltC = KeyWord(ScanOf('c'));
constexpr uint16_t kbAltD = KeyWord(ScanOf('d'));
constexpr uint16_t kbAltE = KeyWord(ScanOf('e'));
constexpr uint16_t kbAltF = KeyWord(ScanOf('f'));
constexpr uint16_t kbAltG = KeyWord(ScanOf('g'));
constexpr uint16_t kbAltH = KeyWord(ScanOf('h'));
constexpr uint16_t kbAltI = KeyWord(ScanOf('i'));
constexpr uint16_t kbAltJ = KeyWord(ScanOf('j'));
constexpr uint16_t kbAltK = KeyWord(ScanOf('k'));
constexpr uint16_t kbAltL = KeyWord(ScanOf('l'));
constexpr uint16_t kbAltM = KeyWord(ScanOf('m'));
constexpr uint16_t kbAltN = KeyWord(ScanOf('n'));
constexpr uint16_t kbAltO = KeyWord(ScanOf('o'));
constexpr uint16_t kbAltP = KeyWord(ScanOf('p'));
constexpr uint16_t kbAltQ = KeyWord(ScanOf('q'));
constexpr uint16_t kbAltR = KeyWord(ScanOf('r'));
constexpr uint16_t kbAltS = KeyWord(ScanOf('s'));
constexpr uint16_t kbAltT = KeyWord(ScanOf('t'));
constexpr uint16_t kbAltU = KeyWord(ScanOf('u'));
constexpr uint16_t kbAltV = KeyWord(ScanOf('v'));
constexpr uint16_t kbAltW = KeyWord(ScanOf('w'));
constexpr uint16_t kbAltX = KeyWord(ScanOf('x'));
constexpr uint16_t kbAltY = KeyWord(ScanOf('y'));
constexpr uint16_t kbAltZ = KeyWord(ScanOf('z'));

// The key of a character on a US keyboard (ENTER for '\r' and '\n', ESC for
// 1Bh, BACKSPACE for 08h, TAB for 09h); other characters get scan code 0.
uint16_t KeyOf(char c);
uint16_t AltKeyOf(char letter); // Alt and a letter
uint16_t FunctionKey(int n);    // F1 to F12

// Keys wait in a queue behind the BIOS buffer (15 keys) and move into the
// buffer whenever it has room.
void PushKey(uint16_t key);
void PushKeys(std::initializer_list<uint16_t> keys);
void PushText(const std::string& text); // each character as KeyOf gives it
int KeysQueued();                       // behind the buffer
int KeysInBuffer();
void ClearKeys();
// Called when a read would wait for ever; it may push keys. When it pushes
// none (or none is set) the read throws KeyboardStarved.
void OnKeyboardStarved(std::function<void()> callback);
void SetShiftFlags(uint8_t flags); // 0040:0017

// ---------------------------------------------------------------------------
// Programs

struct ProgramResult {
  uint8_t ExitCode = 0;
  bool Resident = false;
  uint16_t ParagraphsKept = 0; // DX of INT 21h AH=31h
};

// Loads a program: a PSP with the command tail (as typed after the program's
// name, a leading blank included), then calls entry. Terminate and
// TerminateAndStayResident end it; so does a return from entry, with its value
// as the exit code. A resident program keeps its memory and its handlers, and
// the next program is loaded above it; any other program's handlers go away.
ProgramResult RunProgram(const std::string& commandTail, const std::function<int()>& entry);
uint16_t CurrentProgramSegment(); // the PSP of the program running (or to run next)
int ResidentPrograms();
// What a program keeps of itself when it stays resident or copies itself
// (ResidentParagraphs on this machine).
constexpr uint16_t ResidentImageParagraphs = 0x0850;

// The DOS memory chain, block by block: segment (the block after its MCB),
// owner PSP (0 = free), size in paragraphs, name.
struct MemoryBlock {
  uint16_t Segment;
  uint16_t Owner;
  uint16_t Paragraphs;
  std::string Name;
  bool operator==(const MemoryBlock&) const = default;
};
std::vector<MemoryBlock> MemoryChain(); // as far as it is linked
bool UpperMemoryLinked();
uint16_t CurrentAllocationStrategy();

// ---------------------------------------------------------------------------
// The screen

struct ScreenCell {
  char Character;
  uint8_t Attribute;
};
uint16_t TextBufferSegment();           // B000h in mode 7, B800h otherwise
ScreenCell CellAt(int column, int row); // 1-based screen coordinates
std::string ScreenRow(int row);         // 80 characters
std::string AttributeRow(int row);      // 160 hex digits, two for each cell
// A rectangle as rows of text joined by '\n' (or its attributes, two hex
// digits per cell).
std::string ScreenText(int x1, int y1, int x2, int y2);
std::string ScreenAttributeText(int x1, int y1, int x2, int y2);
std::vector<uint16_t> ScreenWords(); // the first 2000 words of the video buffer

struct ScreenPosition {
  int Column;
  int Row;
};
ScreenPosition CursorPosition(); // page 0, 1-based screen coordinates
uint16_t CursorShapeWord();      // start line in the high byte, end line in the low
uint8_t CurrentVideoMode();

// ---------------------------------------------------------------------------
// The display status port 3DAh and video-buffer accesses
//
// Each port read and each word of video memory touched takes one tick. A frame
// is a vertical retrace followed by lines, each a short horizontal retrace and
// then a long display period; an access during a retrace is clean, any other
// makes snow.

constexpr int VerticalRetraceTicks = 40;
constexpr int HorizontalRetraceTicks = 2;
constexpr int DisplayTicks = 100;
constexpr int LinesPerFrame = 40;

struct VideoAccessRecord {
  int Accesses = 0;              // words read or written by the program
  int Snow = 0;                  // of them, outside any retrace
  int WithInterruptsEnabled = 0; // of them, with the interrupt flag set
  int LongestDisabledRun = 0;    // most accesses within one interrupts-off stretch
  int StatusReads = 0;           // of port 3DAh
};
VideoAccessRecord VideoAccesses();
void ResetVideoAccesses();
bool InterruptsEnabled();
int InterruptDisables(); // DisableInterrupts calls

} // namespace SimPc
