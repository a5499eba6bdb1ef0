// layout.h - numbers shared by the assembly and the C++ of the DOS platform.
// Plain #defines: this header is also read by the assembler; the C++ that
// includes it checks them against the structs they describe.
#pragma once

// The calculator's own stack, used while the keyboard hook runs: the worst case
// of the call graph (computed and printed at the link by buildtools/dos_stack.py, see
// MEMORY.md) plus the reserve for the BIOS and other programs' interrupt
// handlers (ZENTROX_HOOK_STACK_RESERVE), no more. The link fails, and names the
// size needed, when a change of the code makes the worst case deeper.
#define HookStackSize 1324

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

#if !defined(__ASSEMBLER__)
#include <cstddef>

#include "platform/platform.h"

// The offsets above are those of the struct (machine.cpp includes this header,
// so that every build of the DOS platform checks them).
static_assert(offsetof(Registers, ax) == RegistersAx);
static_assert(offsetof(Registers, bx) == RegistersBx);
static_assert(offsetof(Registers, cx) == RegistersCx);
static_assert(offsetof(Registers, dx) == RegistersDx);
static_assert(offsetof(Registers, si) == RegistersSi);
static_assert(offsetof(Registers, di) == RegistersDi);
static_assert(offsetof(Registers, bp) == RegistersBp);
static_assert(offsetof(Registers, ds) == RegistersDs);
static_assert(offsetof(Registers, es) == RegistersEs);
static_assert(offsetof(Registers, flags) == RegistersFlags);
static_assert(sizeof(Registers) == RegistersSize);
#endif
