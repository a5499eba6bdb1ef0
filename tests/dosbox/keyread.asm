; keyread.asm - reads keys through INT 16h and records each with a check that the call kept the registers.
;
; KEYREAD [/E] [/P] [/D] [/C] [/S] [/N=count]
;   /E        the extended functions: 10h reads, 11h tests (00h and 01h otherwise)
;   /D        reads through DOS instead (INT 21h function 08h, which reaches INT 16h inside
;             DOS); AL is the character, an extended key comes as 00h and then its scan code;
;             /P has no effect then
;   /P        before each read, tests for a key until one is reported (for at most ten
;             seconds by the BIOS clock: a real keyboard is slower than any count of tests)
;   /C        clears the screen first (sets the current video mode again)
;   /S        also writes each line to COM1 (com1.inc), after the screen and the file
;   /N=count  stops after count keys; without it, after reading ESC (character code 1Bh)
; Every call gets new values in BX CX DX SI DI BP ES and alternately all or none of the flags
; CF PF AF ZF SF DF OF set (IF always set); afterwards all of them, DS, SS and SP must be as
; before. A test may change ZF only.
;
; Appends to KEYREAD.TXT, and writes to the screen:
;   KEYREAD 00          first line of a run: the read function
;   peek 1E61 OK 0001   with /P: the key reported, the check, how many tests said no key (hex)
;   1E61 OK             a key read: AX in hex, then OK or the registers that changed
;                       (BX CX DX SI DI BP DS ES SS SP FL)
;   DONE                the end of the run (LIMIT or NOKEY before it when a cap ended it)
; Exit code 0, or 1 when a call changed a register.

        cpu     8086
        org     100h

MaxKeys         equ 2000                ; reads without /N before giving up
PollTicks       equ 182                 ; timer ticks (ten seconds) of empty tests before giving up
TestedFlags     equ 0ED5h               ; OF DF IF SF ZF AF PF CF
ZeroFlag        equ 40h
ChangedFlags    equ 0CD5h               ; all of TestedFlags but IF

start:  cld
        call    TakeOptions
        cmp     byte [CallInterrupt], 21h
        jne     .clear
        mov     byte [Poll], 0          ; DOS has no test of this kind
.clear:        cmp     byte [ClearScreen], 0
        je      .header
        mov     ah, 0Fh
        int     10h
        xor     ah, ah
        int     10h
.header:
        mov     di, Line
        mov     si, TextHeader
        call    Append
        mov     al, [ReadFunction]
        call    Hex2
        call    EndLine
.key:   cmp     byte [Poll], 0
        je      .read
        call    PollForKey
        jc      .stop
.read:  mov     al, [ReadFunction]
        mov     [CallFunction], al
        call    CallKeyboard
        mov     di, Line
        mov     ax, [GotAX]
        call    Hex4
        call    AppendCheck
        call    EndLine
        inc     word [KeysRead]
        mov     ax, [KeysRead]
        cmp     word [StopAfter], 0
        je      .esc
        cmp     ax, [StopAfter]
        jae     .done
        jmp     .key
.esc:   cmp     byte [GotAX], 1Bh
        je      .done
        cmp     ax, MaxKeys
        jb      .key
        mov     si, TextLimit
        jmp     .note
.stop:  mov     si, TextNoKey
.note:  mov     di, Line
        call    Append
        call    EndLine
.done:  mov     di, Line
        mov     si, TextDone
        call    Append
        call    EndLine
        mov     al, [Failed]
        mov     ah, 4Ch
        int     21h

; Tests until a key is reported and records it; CF set when none came.
PollForKey:
        mov     word [EmptyPolls], 0
        call    Ticks
        mov     [PollStart], ax
.again: mov     al, [ReadFunction]
        inc     al
        mov     [CallFunction], al
        call    CallKeyboard
        test    word [GotFL], ZeroFlag
        jz      .some
        call    CheckRegisters
        jz      .empty
        mov     di, Line                ; an empty test that changed a register
        mov     si, TextPeekNone
        call    Append
        call    AppendCheck
        call    EndLine
.empty: inc     word [EmptyPolls]
        jnz     .count
        dec     word [EmptyPolls]       ; the count stays at FFFFh
.count: call    Ticks
        sub     ax, [PollStart]
        cmp     ax, PollTicks
        jb      .again
        stc
        ret
.some:  mov     di, Line
        mov     si, TextPeek
        call    Append
        mov     ax, [GotAX]
        call    Hex4
        call    AppendCheck
        mov     al, ' '
        stosb
        mov     ax, [EmptyPolls]
        call    Hex4
        call    EndLine
        clc
        ret

; AX = the low word of the BIOS timer tick count (0040h:006Ch).
Ticks:  push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     ax, [6Ch]
        pop     ds
        ret

; Raises INT 16h with function CallFunction and fresh register values; stores what came back.
CallKeyboard:
        inc     word [CallNumber]
        mov     bx, [CallNumber]
        mov     si, Seeds
        mov     di, Want
        mov     cx, 6                   ; BX CX DX SI DI BP
.seed:  lodsw
        xor     ax, bx
        stosw
        loop    .seed
        mov     ax, cs
        stosw                           ; DS
        mov     ax, 1234h
        xor     ax, bx
        stosw                           ; ES
        mov     ax, cs
        stosw                           ; SS
        mov     ax, sp
        stosw                           ; SP as it is in here
        pushf
        pop     ax
        or      ax, 0200h
        and     ax, ~ChangedFlags
        test    bl, 1
        jz      .flags
        or      ax, ChangedFlags
.flags: stosw                           ; FL
        push    ax
        mov     ah, [CallFunction]
        xor     al, al
        mov     bx, [WantBX]
        mov     cx, [WantCX]
        mov     dx, [WantDX]
        mov     si, [WantSI]
        mov     di, [WantDI]
        mov     bp, [WantBP]
        mov     es, [WantES]
        popf
        db      0CDh                    ; INT, 16h or 21h as the options say
CallInterrupt   db 16h
        pushf
        mov     [cs:GotAX], ax
        pop     word [cs:GotFL]
        mov     [cs:GotBX], bx
        mov     [cs:GotCX], cx
        mov     [cs:GotDX], dx
        mov     [cs:GotSI], si
        mov     [cs:GotDI], di
        mov     [cs:GotBP], bp
        mov     [cs:GotDS], ds
        mov     [cs:GotES], es
        mov     [cs:GotSS], ss
        mov     [cs:GotSP], sp
        cld
        push    cs
        pop     ds
        push    cs
        pop     es
        ret

; ZF set when every register came back as it went in. BX = bit mask of the changed ones.
CheckRegisters:
        mov     si, Want
        mov     di, Got+2
        xor     bx, bx
        mov     dx, 1
        mov     cx, 10
.reg:   lodsw
        cmp     ax, [di]
        je      .same
        or      bx, dx
.same:  add     di, 2
        shl     dx, 1
        loop    .reg
        mov     cx, TestedFlags
        cmp     byte [CallFunction], 1
        je      .test
        cmp     byte [CallFunction], 11h
        jne     .fl
.test:  and     cx, ~ZeroFlag
.fl:    lodsw
        xor     ax, [di]
        test    ax, cx
        jz      .done
        or      bx, dx
.done:  or      bx, bx
        ret

; Appends " OK" or the names of the changed registers at DI.
AppendCheck:
        push    di
        call    CheckRegisters
        pop     di
        jnz     .changed
        mov     si, TextOk
        jmp     Append
.changed:
        mov     byte [Failed], 1
        mov     si, RegisterNames
.name:  shr     bx, 1
        jnc     .next
        mov     al, ' '
        stosb
        movsw
        sub     si, 2
.next:  add     si, 2
        or      bx, bx
        jnz     .name
        ret

; Copies the $-terminated text at SI to DI.
Append: lodsb
        cmp     al, '$'
        je      .ret
        stosb
        jmp     Append
.ret:   ret

; Ends the line at DI, shows it and appends it to KEYREAD.TXT, reopened for each line so
; that a run cut short still leaves what it read.
EndLine:
        mov     ax, 0A0Dh
        stosw
        mov     cx, di
        sub     cx, Line
        mov     [LineLength], cx
        mov     bx, 1
        mov     dx, Line
        mov     ah, 40h
        int     21h
        mov     ax, 3D01h
        mov     dx, FileName
        int     21h
        jnc     .open
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .ret
.open:  mov     bx, ax
        mov     ax, 4202h
        xor     cx, cx
        xor     dx, dx
        int     21h
        mov     ah, 40h
        mov     cx, [LineLength]
        mov     dx, Line
        int     21h
        mov     ah, 3Eh
        int     21h
.ret:   cmp     byte [Serial], 0
        je      .done
        mov     si, Line
        mov     cx, [LineLength]
        call    Com1Write
.done:  ret

%include "hex.inc"
%include "com1.inc"
%include "switch.inc"

TakeOptions:
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
.next:  call    NextSwitch
        jc      .ret
        cmp     al, 'E'
        jne     .p
        mov     byte [ReadFunction], 10h
        jmp     .next
.p:     cmp     al, 'P'
        jne     .c
        mov     byte [Poll], 1
        jmp     .next
.c:     cmp     al, 'C'
        jne     .d
        mov     byte [ClearScreen], 1
        jmp     .next
.d:     cmp     al, 'D'
        jne     .s
        mov     byte [ReadFunction], 08h
        mov     byte [CallInterrupt], 21h
        jmp     .next
.s:     cmp     al, 'S'
        jne     .n
        mov     byte [Serial], 1
        jmp     .next
.n:     cmp     al, 'N'
        jne     .next
        xor     bx, bx
.digit: jcxz    .count
        lodsb
        dec     cx
        cmp     al, '='
        je      .digit
        cmp     al, ':'
        je      .digit
        sub     al, '0'
        cmp     al, 9
        ja      .count
        xor     ah, ah
        xchg    ax, bx
        mov     dx, 10
        mul     dx
        add     bx, ax
        jmp     .digit
.count: mov     [StopAfter], bx
        jmp     .next
.ret:   ret

ReadFunction    db 00h
CallFunction    db 00h
Poll            db 0
ClearScreen     db 0
Serial          db 0
Failed          db 0
StopAfter       dw 0
KeysRead        dw 0
EmptyPolls      dw 0
PollStart       dw 0
CallNumber      dw 0
LineLength      dw 0
Seeds           dw 1111h, 2222h, 3333h, 4444h, 5555h, 6666h

; The same order in Want and Got (after GotAX) and RegisterNames.
Want:
WantBX          dw 0
WantCX          dw 0
WantDX          dw 0
WantSI          dw 0
WantDI          dw 0
WantBP          dw 0
WantDS          dw 0
WantES          dw 0
WantSS          dw 0
WantSP          dw 0
WantFL          dw 0
Got:
GotAX           dw 0
GotBX           dw 0
GotCX           dw 0
GotDX           dw 0
GotSI           dw 0
GotDI           dw 0
GotBP           dw 0
GotDS           dw 0
GotES           dw 0
GotSS           dw 0
GotSP           dw 0
GotFL           dw 0
RegisterNames   db 'BXCXDXSIDIBPDSESSSSPFL'

FileName        db 'KEYREAD.TXT', 0
TextHeader      db 'KEYREAD $'
TextPeek        db 'peek $'
TextPeekNone    db 'peek none$'
TextOk          db ' OK$'
TextDone        db 'DONE$'
TextLimit       db 'LIMIT$'
TextNoKey       db 'NOKEY$'

        section .bss
Line:           resb 128
