; popclock.asm - POPCLOCK.COM: the clock around the calculator's pop-up, for the instruction
; benchmark (bench/instruction_bench.py).
;
; POPCLOCK /I   installs a resident INT 16h service in place of the keyboard: reads (00h, 10h)
;               get Alt-C, then ESC, then ESC forever; a test (01h, 11h) right after a read
;               reports no key and the next one the coming key, none once both are read. It
;               notes the clock at the entry of every call, up to 32, and serves function F3h
;               (ES:BX the notes, CX their count) and F4h (the keys and notes afresh).
; POPCLOCK      starts the clock, reads a key through INT 16h function 00h, and writes the
;               clock before and after the call and the notes, one a line in hex:
;               "T0 clock", "ff clock" (function, clock at its entry), ..., "T1 clock".
; Installed before the calculator, the service is the handler that the calculator's hook calls
; for the key it examines and for the pop-up's own keys; the reader's call is the hook's entry
; and return.
;
; The clock counts 1,193,182 a second of the machine's time: PIT channel 0 in mode 2 counting
; down from 65536, and the BIOS tick (0040:006C) above it. A call reads it with interrupts on:
; a tick that is the same before and after the counter belongs to it.

        cpu     386
        org     100h

MaxNotes        equ 32
ZeroFlag        equ 40h
AltC            equ 2E00h
Escape          equ 011Bh

start:  jmp     main

; ---------------------------------------------------------------- resident part

Old16           dd 0
KeysRead        dw 0                    ; 0: Alt-C comes, 1: ESC comes, 2: none left
Polls           dw 0                    ; tests since the last read
NoteCount       dw 0
Notes           times MaxNotes * 6 db 0 ; function (word), clock (dword)

        db      'PCLK'                  ; marks an installed copy: the four bytes before Int16
Int16:
        sti
        cmp     ah, 0F3h
        je      .notes
        cmp     ah, 0F4h
        je      .afresh
        push    ax
        push    bx
        push    cx
        push    dx
        push    es
        call    ReadClock
        mov     bx, [cs:NoteCount]
        cmp     bx, MaxNotes
        jae     .full
        inc     word [cs:NoteCount]
        imul    bx, bx, 6
        mov     cx, sp
        push    bp
        mov     bp, cx
        mov     cx, [ss:bp+8]           ; the caller's AX
        pop     bp
        mov     [cs:Notes+bx], cx
        mov     [cs:Notes+bx+2], ax
        mov     [cs:Notes+bx+4], dx
.full:  pop     es
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        cmp     ah, 00h
        je      .read
        cmp     ah, 10h
        je      .read
        cmp     ah, 01h
        je      .test
        cmp     ah, 11h
        je      .test
        jmp     far [cs:Old16]
.read:  mov     ax, Escape
        cmp     word [cs:KeysRead], 0
        jne     .taken
        mov     ax, AltC
.taken: cmp     word [cs:KeysRead], 2
        jae     .gone
        inc     word [cs:KeysRead]
.gone:  mov     word [cs:Polls], 0
        iret
.test:  push    bp
        mov     bp, sp                  ; [bp+6] is the caller's flags
        cmp     word [cs:KeysRead], 2
        jae     .none
        cmp     word [cs:Polls], 0
        je      .none
        mov     ax, Escape
        cmp     word [cs:KeysRead], 0
        jne     .some
        mov     ax, AltC
.some:  and     word [bp+6], ~ZeroFlag
        pop     bp
        iret
.none:  inc     word [cs:Polls]
        or      word [bp+6], ZeroFlag
        pop     bp
        iret
.notes: push    cs
        pop     es
        mov     bx, Notes
        mov     cx, [cs:NoteCount]
        iret
.afresh:
        mov     word [cs:KeysRead], 0
        mov     word [cs:Polls], 0
        mov     word [cs:NoteCount], 0
        iret

; DX:AX := the clock. Changes ES, BX, CX.
ReadClock:
        push    0040h
        pop     es
.again: mov     bx, [es:006Ch]
        mov     al, 0
        out     43h, al
        in      al, 40h
        mov     cl, al
        in      al, 40h
        mov     ch, al
        mov     dx, [es:006Ch]
        cmp     bx, dx
        jne     .again
        xor     ax, ax
        sub     ax, cx                  ; counts since the tick
        ret

ResidentEnd:

; ---------------------------------------------------------------- transient part

main:   mov     si, 81h
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        cmp     al, '/'
        jne     measure
        lodsb
        or      al, 20h
        cmp     al, 'i'
        jne     measure

install:
        mov     ax, 3516h
        int     21h
        mov     [Old16], bx
        mov     [Old16+2], es
        mov     dx, Int16
        mov     ax, 2516h
        int     21h
        mov     dx, ResidentEnd + 15
        shr     dx, 4
        mov     ax, 3100h
        int     21h

measure:
        mov     al, 34h                 ; channel 0, both bytes, mode 2
        out     43h, al
        xor     al, al
        out     40h, al
        out     40h, al
        mov     ah, 0F4h
        int     16h
        call    ReadClock
        mov     [Before], ax
        mov     [Before+2], dx
        xor     ah, ah
        int     16h                     ; the hook's entry and return
        call    ReadClock
        mov     [After], ax
        mov     [After+2], dx
        mov     al, 36h                 ; the BIOS's mode 3 again
        out     43h, al
        xor     al, al
        out     40h, al
        out     40h, al
        mov     dx, T0Text
        call    Print
        mov     ax, [Before]
        mov     dx, [Before+2]
        call    PrintClock
        mov     ah, 0F3h
        int     16h
        jcxz    .last
.note:  push    cx
        mov     ax, [es:bx]
        push    ax
        mov     al, ah
        call    PrintByte
        mov     dl, ' '
        mov     ah, 2
        int     21h
        pop     ax
        mov     ax, [es:bx+2]
        mov     dx, [es:bx+4]
        push    es
        push    bx
        call    PrintClock
        pop     bx
        pop     es
        add     bx, 6
        pop     cx
        loop    .note
.last:  mov     dx, T1Text
        call    Print
        mov     ax, [After]
        mov     dx, [After+2]
        call    PrintClock
        mov     ax, 4C00h
        int     21h

Print:  mov     ah, 9
        int     21h
        ret

; DX:AX in hex and a line end.
PrintClock:
        push    ax
        mov     ax, dx
        call    PrintWord
        pop     ax
        call    PrintWord
        mov     dx, LineEndText
        jmp     Print

PrintWord:
        push    ax
        mov     al, ah
        call    PrintByte
        pop     ax
PrintByte:
        push    ax
        shr     al, 4
        call    PrintDigit
        pop     ax
        and     al, 0Fh
PrintDigit:
        add     al, '0'
        cmp     al, '9'
        jbe     .out
        add     al, 'A' - '9' - 1
.out:   mov     dl, al
        mov     ah, 2
        int     21h
        ret

Before          dd 0
After           dd 0
T0Text          db 'T0 $'
T1Text          db 'T1 $'
LineEndText     db 13, 10, '$'
