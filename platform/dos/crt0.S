// crt0.S - the start-up code of every Zentrox DOS program: checks for a 386,
// zeroes the bss, sets the stack, runs ZentroxMain and ends the program with
// its result as the exit code. No coprocessor is needed, and none is touched.
//
// DOS enters a .COM at offset 100h with CS = DS = ES = SS = the program segment
// prefix. Everything up to the end of the processor check runs on an 8086.
// No interrupt vector is taken over.

#include "platform/dos/layout.h"
#include "platform/dos_interface.h"

        .code16

        .section .text.entry, "ax"
        .globl _start
_start:
        jmp     StartupEntry            // a few resident bytes; the rest is given back
// Reached from the start-up part, and returned to by ZentroxMain: this part of
// the image is still there when the screen buffers, laid over the start-up
// part, have been written.
RunMain:
        calll   _Z11ZentroxMainv
        movb    $TerminateFunction, %ah // AL = ZentroxMain's result
        int     $DosInterrupt

        .section .startup.entry, "ax"
StartupEntry:
        // 8086 and 80186: flag bits 12 to 15 always read as 1.
        pushfw
        popw    %ax
        movw    %ax, %cx                // the flags as DOS left them
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
#if defined(ZENTROX_PRETEND_8086)
        orw     $0xF000, %ax
#endif
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      NoProcessor
        // 80286 in real mode: flag bits 12 to 15 always read as 0.
        movw    %cx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
#if defined(ZENTROX_PRETEND_286)
        andw    $0x0FFF, %ax
#endif
        pushw   %cx
        popfw
        testw   $0xF000, %ax
        jz      NoProcessor

        // A 386 from here on. The block DOS gave the program must reach the top
        // of the start-up stack.
        movw    PspBlockEnd, %ax        // the segment just past the block
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $__startup_stack_paragraphs, %ax
        jb      NoMemory

        cli
        movl    $__startup_stack_top, %esp    // top half of ESP zero
        sti
        cld
        movw    $__bss_start, %di
        movw    $__bss_words, %cx
        xorw    %ax, %ax
        rep stosw
        jmp     RunMain

NoMemory:
        movw    $NoMemoryText, %dx
        jmp     Refuse
NoProcessor:
        movw    $NoProcessorText, %dx
Refuse:
        movb    $WriteStringFunction, %ah
        int     $DosInterrupt
        movw    $TerminateFunction << 8, %ax
        int     $DosInterrupt

        .section .startup.data, "aw"
NoProcessorText:
        .ascii  "Zentrox needs a 386 or later.\r\n$"
NoMemoryText:
        .ascii  "Not enough memory for Zentrox.\r\n$"

        .section .note.GNU-stack, "", @progbits
