// interrupts.S - raising a software interrupt with given registers, and the
// entry of the keyboard hook (INT 16h), which runs KeyboardHook on the
// calculator's own stack.
//
// C++ code of this build (gcc -m16 -mregparm=3) calls with 32-bit return
// addresses, passes the first arguments in EAX and EDX, keeps EBX, ESI, EDI and
// EBP, and wants DS = ES = SS with the direction flag clear. The names below
// are the C++ names of platform.h. (buildtools/asmpass keeps the calls to and from
// this file 32-bit.)

#include "platform/dos/layout.h"

        .code16

// void RaiseInterrupt(uint8_t number, Registers& regs)
//
// Does what INT does, without patching an INT instruction (which a handler
// running in between, raising an interrupt of its own, could change): the
// handler's address comes from the vector table, and the flags and a far call
// make the interrupt frame that its IRET takes down.
        .section .text.RaiseInterrupt, "ax"
        .globl  _Z14RaiseInterrupthR9Registers
_Z14RaiseInterrupthR9Registers:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movw    %dx, %bx                // &regs
        pushw   %es
        pushw   %ds
        pushw   %bx
        movzbw  %al, %si                // the vector, as a far pointer on the stack
        shlw    $2, %si
        xorw    %ax, %ax
        movw    %ax, %es
        pushw   %es:2(%si)
        pushw   %es:(%si)
        // The flags of regs go in too, a handler hands back what it does not set
        // (the keyboard hook passes the caller's on); TF is never set and IF stays ours.
        pushfw
        popw    %ax
        andw    $0x0200, %ax
        movw    RegistersFlags(%bx), %cx
        andw    $0xFCFF, %cx
        orw     %cx, %ax
        pushw   %ax
        movw    RegistersAx(%bx), %ax
        movw    RegistersCx(%bx), %cx
        movw    RegistersDx(%bx), %dx
        movw    RegistersSi(%bx), %si
        movw    RegistersDi(%bx), %di
        movw    RegistersBp(%bx), %bp
        movw    RegistersEs(%bx), %es
        pushw   RegistersDs(%bx)
        movw    RegistersBx(%bx), %bx
        popw    %ds
        popfw
        pushfw                          // the interrupt frame: FLAGS, then CS:IP
        cli
        lcallw  *%ss:2(%esp)
        // Stack: bx, ds and flags of the result, the vector, &regs, our DS, our ES.
        pushfw
        pushw   %ds
        pushw   %bx
        movw    %sp, %bx
        movw    %ss:12(%bx), %ds
        movw    %ss:10(%bx), %bx
        movw    %ax, RegistersAx(%bx)
        movw    %cx, RegistersCx(%bx)
        movw    %dx, RegistersDx(%bx)
        movw    %si, RegistersSi(%bx)
        movw    %di, RegistersDi(%bx)
        movw    %bp, RegistersBp(%bx)
        movw    %es, RegistersEs(%bx)
        popw    RegistersBx(%bx)
        popw    RegistersDs(%bx)
        popw    RegistersFlags(%bx)
        addw    $8, %sp
        popw    %es
        cld
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

// The INT 16h handler. Its first four bytes are the signature that start-up
// compares to find an installed copy.
//
// The caller's registers go into a Registers struct on the caller's stack,
// below a scratch word and the interrupt frame (IP, CS, FLAGS). Unless the hook
// already runs on the calculator's stack (a key read of the calculator itself,
// coming back through the hook), the struct, the scratch word, IP and CS (13
// words) are copied there and the stack is switched; on the way out they are
// copied back. The flags in the struct go into the FLAGS of the frame on the
// stack IRET returns from, so IRET hands them over.
        .section .text.KeyboardHookStub, "ax"
        .globl  KeyboardHookStub
KeyboardHookStub:
        .byte   0xEB, 0x02              // jmp over the two signature letters
        .ascii  "ZX"
        // While the calculator runs on its own stack, a request from any other
        // stack (a program called by an interrupt, asking for a key) goes
        // straight to the previous handler: the calculator's stack and the saved
        // caller's SS:ESP belong to the request that opened it.
        pushfw
        cmpb    $0, %cs:HookBusy
        je      NotBusy
        pushw   %ax
        pushw   %bx
        movw    %cs, %ax
        movw    %ss, %bx
        cmpw    %ax, %bx
        popw    %bx
        popw    %ax
        jne     PassOn
        cmpw    $HookStackBottom, %sp
        jb      PassOn
        cmpw    $HookStackTop, %sp
        jbe     NotBusy
PassOn:
        popfw
        ljmpw   *%cs:PreviousKeyboardHandler
NotBusy:
        popfw
        cli
        pushw   %bp
        movw    %sp, %bp
        pushw   6(%bp)                  // the caller's flags, from the frame
        pushw   %es
        pushw   %ds
        pushw   0(%bp)                  // the caller's BP
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, %bx
        cmpw    %ax, %bx
        jne     SwitchStack
        cmpw    $HookStackBottom, %sp
        jb      SwitchStack
        cmpw    $HookStackTop, %sp
        ja      SwitchStack
        xorw    %si, %si                // on our stack already: no switch
        jmp     CallHook
SwitchStack:
        movl    %esp, HookCallerEsp
        movw    %bx, HookCallerSs
        movw    %sp, %si
        movw    $HookStackTop - 26, %di
        movw    $13, %cx
        movw    %bx, %ds
        cld
        rep movsw
        movw    %ax, %ds
        movw    %ax, %ss
        movl    $HookStackTop - 26, %esp
        movb    $1, HookBusy
        movw    $1, %si
CallHook:
        // The C++ code changes the top halves of EAX, ECX and EDX, and the far
        // memory access FS (GS kept alike): a 386 program gets them back.
        pushl   %eax
        pushl   %ecx
        pushl   %edx
        pushw   %fs
        pushw   %gs
        pushw   %si
        cld
        movzwl  %sp, %eax
        addl    $18, %eax               // the Registers, above the six pushes
        calll   _Z12KeyboardHookR9Registers
        popw    %si
        popw    %gs
        popw    %fs
        popl    %edx
        popl    %ecx
        popl    %eax
        cli
        testw   %si, %si
        jz      ReturnToCaller
        movb    $0, HookBusy
        movw    %sp, %si
        movw    HookCallerSs, %es
        movw    HookCallerEsp, %di
        movw    $13, %cx
        cld
        rep movsw
        movw    HookCallerSs, %ss
        movl    HookCallerEsp, %esp
ReturnToCaller:
        movw    %sp, %bp
        movw    RegistersFlags(%bp), %bx
        movw    %bx, RegistersSize + 6(%bp)     // the FLAGS of the frame
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        addw    $4, %sp                 // the struct's flags and the scratch word
        iretw

        .section .bss.KeyboardHookStub, "aw", @nobits
        .balign 4
HookCallerEsp:
        .skip   4
HookCallerSs:
        .skip   2
HookBusy:
        .skip   1

        .section .data.PreviousKeyboardHandler, "aw"
        .balign 2
        .globl  PreviousKeyboardHandler
PreviousKeyboardHandler:                // offset, segment
        .word   0, 0

        .section .noinit.HookStack, "aw", @nobits
        .balign 16
        .globl  HookStackBottom, HookStackTop
HookStackBottom:
        .skip   HookStackSize
HookStackTop:

        .section .note.GNU-stack, "", @progbits
