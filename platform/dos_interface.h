// dos_interface.h - the numbers and structures of DOS that the program and the
// simulated PC's DOS share, each written once: the INT 21h functions, the
// memory control block, the program segment prefix, the list of lists, the
// allocation strategy and DOS's error codes; and the functions of the BIOS
// keyboard service (INT 16h).
//
// The assembler reads it too (crt0.S): there the numbers of the first part are
// symbols, and the rest is left out.
#pragma once

#if defined(__ASSEMBLER__)
#define DosNumber(type, name, value) .equ name, value
#else
#include <cstdint>
#define DosNumber(type, name, value) inline constexpr type name = value
#endif

// DOS's services: INT 21h, the function in AH.
DosNumber(uint8_t, DosInterrupt, 0x21);
DosNumber(uint8_t, WriteStringFunction, 0x09); // DS:DX, ended by '$'
DosNumber(uint8_t, SetVectorFunction, 0x25);
DosNumber(uint8_t, GetVersionFunction, 0x30);
DosNumber(uint8_t, StayResidentFunction, 0x31);
DosNumber(uint8_t, GetVectorFunction, 0x35);
DosNumber(uint8_t, OpenFileFunction, 0x3D); // AL: the access, ReadOnlyAccess
DosNumber(uint8_t, CloseFileFunction, 0x3E);
DosNumber(uint8_t, ReadFileFunction, 0x3F);
DosNumber(uint8_t, WriteFileFunction, 0x40);
DosNumber(uint8_t, AllocateFunction, 0x48);
DosNumber(uint8_t, FreeFunction, 0x49);
DosNumber(uint8_t, ResizeFunction, 0x4A);
DosNumber(uint8_t, TerminateFunction, 0x4C);
DosNumber(uint8_t, GetPspFunction, 0x51); // as ProgramSegmentFunction
DosNumber(uint8_t, ListOfListsFunction, 0x52);
DosNumber(uint8_t, AllocationFunction, 0x58); // the subfunction in AL, below
DosNumber(uint8_t, ProgramSegmentFunction, 0x62);

// The program segment prefix: at offset 2 the segment just past the program's
// memory block.
DosNumber(uint16_t, PspBlockEnd, 0x02);

#if !defined(__ASSEMBLER__)

// The subfunctions of AllocationFunction (in AL).
constexpr uint8_t GetStrategySubfunction = 0;
constexpr uint8_t SetStrategySubfunction = 1;
constexpr uint8_t GetUpperLinkSubfunction = 2; // AL: 1 when the upper blocks are linked
constexpr uint8_t SetUpperLinkSubfunction = 3; // BX: 1 to link them, 0 to unlink

// The allocation strategy: a fit in the low bits; upper memory first, or only.
constexpr uint16_t FirstFit = 0x00;
constexpr uint16_t BestFit = 0x01;
constexpr uint16_t LastFit = 0x02;
constexpr uint16_t FitBits = 0x03;
constexpr uint16_t HighOnly = 0x40;
constexpr uint16_t HighFirst = 0x80;
constexpr uint16_t HighOnlyFirstFit = HighOnly | FirstFit;

// The access of OpenFileFunction (in AL), and the handles every program has.
constexpr uint8_t ReadOnlyAccess = 0x00;
constexpr int StandardInputHandle = 0;
constexpr int StandardOutputHandle = 1;
constexpr int StandardErrorHandle = 2;

// DOS's error codes (in AX, with the carry flag set).
constexpr uint16_t InvalidFunctionError = 1;
constexpr uint16_t FileNotFoundError = 2;
constexpr uint16_t PathNotFoundError = 3;
constexpr uint16_t TooManyOpenFilesError = 4;
constexpr uint16_t AccessDeniedError = 5;
constexpr uint16_t InvalidHandleError = 6;
constexpr uint16_t NotEnoughMemoryError = 8;
constexpr uint16_t InvalidBlockError = 9;

// StayResidentFunction keeps at least the paragraphs of the PSP.
constexpr uint16_t LeastResidentParagraphs = 6;

// The memory chain. A block's memory control block (MCB) is the paragraph
// below it: its type, the owner PSP (0 = free), the size in paragraphs and a
// name (up to 8 characters, zeros after them), at these offsets.
constexpr uint16_t McbType = 0;
constexpr uint16_t McbOwner = 1;
constexpr uint16_t McbSize = 3;
constexpr uint16_t McbName = 8;
constexpr uint16_t McbNameLength = 8;
constexpr uint8_t McbMiddle = 'M'; // the type of a block with more after it
constexpr uint8_t McbLast = 'Z';   // the type of the chain's last block
constexpr bool IsMcbType(uint8_t type) {
  return type == McbLast || type == McbMiddle;
}
// Blocks from here on are upper memory.
constexpr uint16_t UpperMemoryStart = 0xA000;

// The list of lists (ListOfListsFunction, at ES:BX): the segment of the first
// MCB is the word before it.
constexpr int ListOfListsFirstMcb = -2;

// More of the program segment prefix: the INT 20h at its start, the segment of
// the environment, and the command tail (its length, then its text).
constexpr uint16_t PspProgramEnd = 0x00;
constexpr uint8_t ProgramEndInterrupt = 0x20;
constexpr uint16_t PspEnvironment = 0x2C;
constexpr uint16_t PspCommandTailLength = 0x80;
constexpr uint16_t PspCommandTail = 0x81;
// The PSP's size, and the offset of a .COM's image in its segment.
constexpr uint16_t PspParagraphs = 0x10;

// The BIOS keyboard service: INT 16h, the function in AH.
constexpr uint8_t KeyboardInterrupt = 0x16;
constexpr uint8_t ReadKeyFunction = 0x00;
constexpr uint8_t KeyStatusFunction = 0x01; // zero flag clear when a key waits
constexpr uint8_t ShiftFlagsFunction = 0x02;
constexpr uint8_t StoreKeyFunction = 0x05; // CX: the key
constexpr uint8_t ExtendedReadKeyFunction = 0x10;
constexpr uint8_t ExtendedKeyStatusFunction = 0x11;
constexpr uint8_t ExtendedShiftFlagsFunction = 0x12;

#endif
#undef DosNumber
