// layout.h - numbers shared by the assembly and the C++ of the DOS platform.
// Plain #defines: this header is also read by the assembler.
#pragma once

// x87 control word: 64-bit precision, round to nearest, all exceptions masked.
#define X87ControlWord 0x037F

// The calculator's own stack, used while the keyboard hook runs: the worst case
// of the call graph (printed after the link, see MEMORY.md) plus room for the
// BIOS and other programs' interrupt handlers.
#define HookStackSize 2048

// The Registers struct of platform.h, as the assembly reads and writes it.
#define RegistersAx 0
#define RegistersBx 2
#define RegistersCx 4
#define RegistersDx 6
#define RegistersSi 8
#define RegistersDi 10
#define RegistersBp 12
#define RegistersDs 14
#define RegistersEs 16
#define RegistersFlags 18
#define RegistersSize 20
