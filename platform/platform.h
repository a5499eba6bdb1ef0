// platform.h - the one interface between Zentrox and the PC it runs on.
//
// Everything outside platform/ includes this header and nothing else of the
// platform. Two implementations exist: platform/dos (the real machine: software
// interrupts, video memory, ports) and platform/pc (a simulated PC for
// the host build and its tests). platform/console.cpp, the text console and
// the video BIOS calls, is shared by both and built on the machine services
// below.
#pragma once

#include <cstdint>

#include "platform/dos_interface.h"
#include "platform/fault_trap.h"
#include "platform/portability.h"

// ---------------------------------------------------------------------------
// Machine services

// The registers of a software interrupt, loaded before it is raised and read
// back, flags included, afterwards.
struct Registers {
  uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};

constexpr uint16_t CarryFlag = 0x0001;
constexpr uint16_t ZeroFlag = 0x0040;
constexpr uint16_t InterruptFlag = 0x0200;

// A real-mode address as an interrupt vector holds it.
struct FarPointer {
  uint16_t Offset;
  uint16_t Segment;
};

// Loads every register of regs (ds and es included) and its flags (but for the
// trap and interrupt-enable flags, which stay the caller's), raises the
// interrupt, and stores every register and the flags back into regs.
void RaiseInterrupt(uint8_t number, Registers& regs);

uint8_t ReadFarByte(uint16_t segment, uint16_t offset);
uint16_t ReadFarWord(uint16_t segment, uint16_t offset);
void WriteFarWord(uint16_t segment, uint16_t offset, uint16_t value);
// Block moves of 16-bit words between far memory and the program's own data.
void CopyWordsFromFar(uint16_t segment, uint16_t offset, uint16_t* words, uint16_t count);
void CopyWordsToFar(uint16_t segment, uint16_t offset, const uint16_t* words, uint16_t count);

uint8_t ReadPort(uint16_t port);
void DisableInterrupts();
void EnableInterrupts();

// ---------------------------------------------------------------------------
// DOS services (platform/dos_services.cpp, the same INT 21h calls in both builds)

FarPointer GetVector(uint8_t number);               // INT 21h AH=35h
void SetVector(uint8_t number, FarPointer handler); // INT 21h AH=25h
uint16_t ProgramSegmentPrefix();                    // INT 21h AH=62h
[[noreturn]] void Terminate(uint8_t exitCode);      // INT 21h AH=4Ch (start-up code)
// Frees the environment block and stays resident keeping only the resident
// part of the program (ResidentParagraphs from the PSP: code, data, both screen
// buffers, the calculator's stack). INT 21h AH=31h. The start-up code takes
// over no interrupt vector, so 16h and the spare vector are the only ones left
// changed.
[[noreturn]] void TerminateAndStayResident(uint8_t exitCode);

// The memory chain (its blocks' MCBs: dos_interface.h).
uint16_t AllocateMemory(uint16_t paragraphs);  // INT 21h AH=48h; 0 when refused
void FreeMemory(uint16_t segment);             // INT 21h AH=49h
uint16_t FirstMemoryBlock();                   // INT 21h AH=52h: the first MCB
uint16_t AllocationStrategy();                 // INT 21h AX=5800h
void SetAllocationStrategy(uint16_t strategy); // INT 21h AX=5801h
uint8_t UpperMemoryLink();                     // INT 21h AX=5802h: 1 when linked
bool SetUpperMemoryLink(uint8_t linked);       // INT 21h AX=5803h; false when refused

// What the program keeps when it stays resident, in paragraphs from its PSP.
uint16_t ResidentParagraphs();
// Copies the resident part without the PSP (ResidentParagraphs less
// PspParagraphs, from offset 100h on) to the start of block, and returns the
// segment it runs in there: block - PspParagraphs, where every offset of the
// copy is the original's. The paragraphs below block are not the copy's;
// nothing resident touches an offset below 100h of its segment (checked at the
// link of the DOS build).
uint16_t CopyResidentPart(uint16_t block);
// A few words in the resident part, at the same offset in every copy of the
// program: start-up leaves there what a later start needs to find and remove
// the copy.
constexpr int ResidentRecordWords = 8;
uint16_t ResidentRecordOffset();
// Writes value into one of the program's resident variables in the copy whose
// segment is given (at the offset of ours: every copy is laid out alike). The
// simulated PC's copies share the program's own variables.
void WriteCopyByte(uint16_t segment, uint8_t& variable, uint8_t value);

// The program's parameters: words of the command tail separated by characters
// up to 20h. ParameterText copies word n (1-based; empty when absent) and
// returns its length, cut to capacity.
int ParameterCount();
int ParameterText(int n, char* text, int capacity);

// The inputs and outputs of the batch programs: files opened for reading
// (INT 21h AH=3Dh, 3Eh) and standard input, read through their handles
// (AH=3Fh); standard output and error (AH=40h on handles 1 and 2).
// OpenInputFile returns the handle, or -1 when the file cannot be opened;
// ReadInput returns the bytes read, 0 at the end of the input, -1 for a read
// error. FileErrorText says in a few words why the last open, read or write
// failed. StandardOutputFailed is true once a write to standard output has
// failed or written less than it was given.
int OpenInputFile(const char* name);
int ReadInput(int handle, char* buffer, int capacity);
void CloseInputFile(int handle);
const char* FileErrorText();
void WriteStandardOutput(const char* text, int length);
void WriteStandardError(const char* text, int length);
bool StandardOutputFailed();
// The line end the batch programs write: LF on the host, CR LF on DOS.
extern const char* const LineEnd;

// A run-time error with no trap in force: reports the code and ends the program.
[[noreturn]] void FatalRunError(uint16_t code);

// ---------------------------------------------------------------------------
// The keyboard hook's entry
//
// The platform owns the entry stub of the keyboard hook (INT 16h). It saves the
// caller's registers, runs KeyboardHook on the calculator's own stack, and
// returns to the caller with the registers and flags that KeyboardHook left in
// caller. KeyboardHook itself is portable (resident/).
void KeyboardHook(Registers& caller);
// The address to put into vector 16h. The handler that vector holds at this
// call serves, directly, the requests that arrive from another stack while the
// calculator runs (a program called by an interrupt asking for a key).
FarPointer KeyboardHookEntry();
constexpr int HookSignatureLength = 4;
// The first code bytes of the entry stub, compared by the already-installed test.
const uint8_t* KeyboardHookSignature();

// ---------------------------------------------------------------------------
// Video BIOS and the cursor

enum CursorShape : uint16_t {
  BlockCursor = 0x0007,
  UnderlineCursor = 0x0607,
  HiddenCursor = 0x2020,
};
void SetCursorShape(CursorShape shape); // INT 10h AH=01h

// The segment of the text video buffer in the video mode the BIOS reports now
// (INT 10h AH=0Fh); the one way the program finds the video buffer.
uint16_t VideoBufferSegment();
// True when an EGA-class BIOS answers the EGA information call (INT 10h AH=12h,
// BL=10h) by changing CX, preset to FFFFh; a CGA's BIOS leaves it.
bool EgaPresent();

// ---------------------------------------------------------------------------
// The text console (platform/console.cpp)
//
// A current window in screen coordinates (1-based), a current attribute and the
// BIOS cursor of page 0. Positions are relative to the window. Writes go to the
// video buffer; past the window's right edge they continue on the next row, and
// below its last row the window alone scrolls up.

void InitConsole(); // window = whole screen, attribute = the one under the cursor
void SetWindow(int x1, int y1, int x2, int y2);
void MoveCursor(int column, int row);
// Puts the cursor at a column and row of the screen (1-based), whatever the
// window: also off the screen, where programs park it to hide it. Each is taken
// as a byte, as the BIOS keeps it (0 stands for 256).
void PlaceCursor(int column, int row);
int CursorColumn();
int CursorRow();
void SetTextColour(uint8_t colour);
void SetBackground(uint8_t colour);
void ClearWindow();
void ClearToRowEnd();
void WriteChar(char c);
void WriteText(const char* text, int length);
void WriteText(const char* text); // zero-terminated
void WriteInteger(int32_t value, int width = 0);
void WriteNewLine();
// Waits for a key read through INT 16h function 00h. A key with character code 0
// gives 0, and the next call gives its scan code. Key code 0000h (Ctrl-Break)
// gives character 3.
uint8_t ReadKeyCode();
bool KeyWaiting();
