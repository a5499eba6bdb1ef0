; keyscript.asm - scripted keyboard: a resident INT 16h service that plays keys from a script file.
;
; KEYSCRPT [file]       installs itself in front of INT 16h and reads the script (default KEYS.TXT).
;
; Functions 00h, 10h (read) and 01h, 11h (test) are answered from the script; every other function
; goes to the previous handler. Script lines, one command each (words are case-insensitive):
;   2E00             a key as AX in hex: scan code, then character code
;   esc  <alt-c>     a named key, with or without angle brackets (see KeyNames)
;   "a=2*sin(30)     types every character after the quote up to the end of the line
;   snap             when the program next asks for a key, writes the text screen to SNAPnnnn.SCR
;                    (4000 bytes, character then attribute) and the cursor to SNAPnnnn.CUR
;   ahead            the next key is already waiting right after the previous read
;   idle N           a test (01h, 11h) reports no key N times before the next key shows
;   end [esc|exit|KEY]  what a read gets once the script is used up: a key forever (ESC by
;                    default), or exit: the machine restarts, which makes DOSBox quit
;   # or ;           comment
; Keys arrive like a typist's: right after a read the buffer is empty, so the first test reports
; no key and the next one the coming key (change this with ahead and idle). When the script is
; used up, KEYSEND.TXT is written with the counts of keys and snapshots.
;
; Files are written through DOS from inside INT 16h, which is safe only while DOS is not itself
; busy (a program reading the console through INT 21h reaches INT 16h inside DOS). The screen is
; always captured at once; the files are written at once when the InDOS flag and the critical
; error flag are both zero, otherwise at the next INT 28h (DOS idle, InDOS 1 allowed) or the next
; INT 16h call that finds DOS free. Up to SnapsHeld captures wait; one more is counted as lost.

        cpu     8086
        org     100h

SnapsHeld       equ 4                   ; captures kept while DOS is busy
SnapHeader      equ 8                   ; number, row, column, shape, mode, page
SnapSize        equ SnapHeader+4000
MaxEntries      equ 12000               ; script commands, 3 bytes each (enough for 500 pop-ups)
TextMax         equ 2048                ; the piece of the script file read at a time: the longest line
InstallStack    equ 2048                ; room left at the top of the segment while installing
PrivateStack    equ 512

EntryKey        equ 1
EntrySnap       equ 2
EntryAhead      equ 3
EntryIdle       equ 4

EndGiveKey      equ 0
EndRestart      equ 1

ZeroFlag        equ 40h

start:  jmp     install

; ---------------------------------------------------------------- resident part

Old16           dd 0
Old28           dd 0
InDosFlag       dd 0                    ; the critical error flag is the byte before it
ScriptPos       dw 0                    ; next entry
ScriptLimit     dw 0                    ; end of the entries, also the end of the resident part
EmptyPolls      dw 0                    ; tests since the last read that reported no key
EndMode         db EndGiveKey
EndKey          dw 011Bh
Busy            db 0                    ; set while files are being written
MaxInDos        db 0                    ; InDOS value under which files may be written
Function        db 0
SnapNumber      dw 0
SnapsPending    dw 0
SnapsLost       dw 0
KeysGiven       dw 0
EndSeen         db 0
EndWritten      db 0
SavedSS         dw 0
SavedSP         dw 0
CallerPsp       dw 0

SnapName        db 'SNAP0000.SCR', 0
EndName         db 'KEYSEND.TXT', 0
CursorText      db 'ROW 00 COL 00 SHAPE 0000 MODE 00 PAGE 00', 13, 10
CursorTextLen   equ $-CursorText
EndText         db 'KEYS 0000 SNAPS 0000 LOST 0000', 13, 10
EndTextLen      equ $-EndText

        db      'KSCR'                  ; marks an installed copy: the four bytes before Int16
Int16:
        cmp     ah, 00h
        je      Read
        cmp     ah, 10h
        je      Read
        cmp     ah, 01h
        je      Peek
        cmp     ah, 11h
        je      Peek
Pass:   jmp     far [cs:Old16]

; Functions 00h and 10h: take the next key, doing the snapshots in front of it. The flags
; come back as the caller had them.
Read:
        cmp     byte [cs:Busy], 0
        jne     Pass
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    bp
        push    ds
        push    es
        push    cs
        pop     ds
        cld
        mov     [Function], ah
        mov     byte [MaxInDos], 0
        call    TryWrite
.next:  mov     si, [ScriptPos]
        cmp     si, [ScriptLimit]
        jae     .used_up
        add     word [ScriptPos], 3
        mov     al, [si]
        cmp     al, EntryKey
        je      .key
        cmp     al, EntrySnap
        jne     .next
        call    TakeSnap
        jmp     .next
.key:   mov     ax, [si+1]
        inc     word [KeysGiven]
        jmp     .give
.used_up:
        call    ScriptUsedUp
        mov     ax, [EndKey]
.give:  mov     word [EmptyPolls], 0
        call    FoldExtended
        pop     es
        pop     ds
        pop     bp
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        iret

; Functions 01h and 11h: report the coming key without taking it, only the zero flag changed.
; AX is left alone when no key is reported.
Peek:
        cmp     byte [cs:Busy], 0
        jne     Pass
        push    bp
        mov     bp, sp                  ; [bp+6] is the caller's flags
        push    ax
        push    bx
        push    si
        push    ds
        push    cs
        pop     ds
        cld
        mov     [Function], ah
        mov     byte [MaxInDos], 0
        call    TryWrite
        mov     bx, 1                   ; empty tests due before the coming key shows
        mov     si, [ScriptPos]
.scan:  cmp     si, [ScriptLimit]
        jae     .used_up
        mov     al, [si]
        cmp     al, EntryKey
        je      .found
        cmp     al, EntryAhead
        jne     .idle
        xor     bx, bx
.idle:  cmp     al, EntryIdle
        jne     .skip
        mov     bx, [si+1]
.skip:  add     si, 3
        jmp     .scan
.found: mov     ax, [si+1]
        cmp     [EmptyPolls], bx
        jb      .none
        jmp     .some
.used_up:
        cmp     [EmptyPolls], bx
        jb      .none
        call    ScriptUsedUp
        mov     ax, [EndKey]
.some:  call    FoldExtended
        and     word [bp+6], ~ZeroFlag
        pop     ds
        pop     si
        pop     bx
        add     sp, 2
        pop     bp
        iret
.none:  inc     word [EmptyPolls]
        or      word [bp+6], ZeroFlag
        pop     ds
        pop     si
        pop     bx
        pop     ax
        pop     bp
        iret

; Function 00h and 01h give the grey keys' E0h character code as 00h, as the BIOS does.
FoldExtended:
        test    byte [Function], 10h
        jnz     .done
        cmp     al, 0E0h
        jne     .done
        or      ah, ah
        jz      .done
        xor     al, al
.done:  ret

; The script is used up: note it once in KEYSEND.TXT; in restart mode, restart now.
ScriptUsedUp:
        mov     byte [EndSeen], 1
        cmp     byte [EndMode], EndRestart
        je      .restart
        call    TryWrite
        ret
.restart:
        mov     byte [MaxInDos], 0FFh   ; nothing is left to protect
        call    TryWrite
        jmp     0FFFFh:0000h

; Captures the screen and the cursor into the next free buffer; DS = CS.
TakeSnap:
        inc     word [SnapNumber]
        mov     ax, [SnapsPending]
        cmp     ax, SnapsHeld
        jb      .room
        inc     word [SnapsLost]
        ret
.room:  mov     bx, SnapSize
        mul     bx
        add     ax, SnapBuffers
        mov     di, ax
        push    cs
        pop     es
        mov     ax, [SnapNumber]
        stosw
        mov     ah, 0Fh
        int     10h                     ; AL mode, BH page
        push    ax
        push    bx
        mov     ah, 03h
        int     10h                     ; DH row, DL column, CX shape
        mov     al, dh
        stosb
        mov     al, dl
        stosb
        mov     ax, cx
        stosw
        pop     bx
        pop     ax
        mov     dx, 0B800h
        cmp     al, 7
        jne     .mode
        mov     dx, 0B000h
.mode:  stosb
        mov     al, bh
        stosb
        push    ds
        mov     si, 40h
        mov     ds, si
        mov     si, [4Eh]               ; start of the shown page
        mov     ds, dx
        mov     cx, 2000
        rep     movsw
        pop     ds
        inc     word [SnapsPending]
        call    TryWrite
        ret

; Writes what waits (snapshots, the end note) if DOS allows it now; keeps every register.
TryWrite:
        cmp     byte [Busy], 0
        jne     .ret
        cmp     word [SnapsPending], 0
        jne     .check
        cmp     byte [EndSeen], 0
        je      .ret
        cmp     byte [EndWritten], 0
        jne     .ret
.check: push    ax
        push    bx
        push    es
        les     bx, [InDosFlag]
        mov     al, [es:bx]
        cmp     al, [MaxInDos]
        ja      .busy
        cmp     byte [es:bx-1], 0
        jne     .busy
        call    WriteAll
.busy:  pop     es
        pop     bx
        pop     ax
.ret:   ret

; Runs the file writes on a stack of its own, as the current process: DOS needs room and the
; interrupted program may have neither stack nor free file handles to spare.
WriteAll:
        mov     byte [Busy], 1
        pushf
        cli
        mov     [SavedSS], ss
        mov     [SavedSP], sp
        push    cs
        pop     ss
        mov     sp, StackTop
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    es
        mov     ah, 51h
        int     21h
        mov     [CallerPsp], bx
        mov     bx, cs
        mov     ah, 50h
        int     21h
        push    cs
        pop     es
        cld
        mov     si, SnapBuffers
        mov     cx, [SnapsPending]
        jcxz    .end_note
.each:  push    cx
        call    WriteSnap
        add     si, SnapSize
        pop     cx
        loop    .each
        mov     word [SnapsPending], 0
.end_note:
        cmp     byte [EndSeen], 0
        je      .done
        cmp     byte [EndWritten], 0
        jne     .done
        mov     byte [EndWritten], 1
        mov     di, EndText+5
        mov     ax, [KeysGiven]
        call    Hex4
        mov     di, EndText+16
        mov     ax, [SnapNumber]
        call    Hex4
        mov     di, EndText+26
        mov     ax, [SnapsLost]
        call    Hex4
        mov     dx, EndName
        mov     di, EndText
        mov     cx, EndTextLen
        call    WriteFile
.done:  mov     bx, [CallerPsp]
        mov     ah, 50h
        int     21h
        pop     es
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        cli
        mov     ss, [SavedSS]
        mov     sp, [SavedSP]
        popf
        mov     byte [Busy], 0
        ret

; Writes the capture at SI as SNAPnnnn.SCR and SNAPnnnn.CUR.
WriteSnap:
        mov     ax, [si]
        mov     di, SnapName+8
        mov     bx, 10
        mov     cx, 4
.digit: xor     dx, dx
        div     bx
        add     dl, '0'
        dec     di
        mov     [di], dl
        loop    .digit
        mov     word [SnapName+9], 'SC'
        mov     byte [SnapName+11], 'R'
        mov     dx, SnapName
        lea     di, [si+SnapHeader]
        mov     cx, 4000
        call    WriteFile
        mov     di, CursorText+4
        mov     al, [si+2]
        call    Hex2
        mov     di, CursorText+11
        mov     al, [si+3]
        call    Hex2
        mov     di, CursorText+20
        mov     ax, [si+4]
        call    Hex4
        mov     di, CursorText+30
        mov     al, [si+6]
        call    Hex2
        mov     di, CursorText+38
        mov     al, [si+7]
        call    Hex2
        mov     word [SnapName+9], 'CU'
        mov     byte [SnapName+11], 'R'
        mov     dx, SnapName
        mov     di, CursorText
        mov     cx, CursorTextLen
        call    WriteFile
        ret

; Creates the file named at DX with the CX bytes at DI; a failure leaves the file out.
WriteFile:
        push    cx
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        pop     cx
        jc      .ret
        mov     bx, ax
        mov     dx, di
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.ret:   ret

%include "hex.inc"

; DOS is idle and waits for console input: InDOS 1 is its own and allows file functions.
Int28:
        push    ds
        push    cs
        pop     ds
        mov     byte [MaxInDos], 1
        call    TryWrite
        mov     byte [MaxInDos], 0
        pop     ds
        jmp     far [cs:Old28]

; ---------------------------------------------------------------- installation

ScriptName      db 'KEYS.TXT', 0
                times 64 db 0
TextEnd         dw 0
TextDone        db 0                    ; the file's end has been read
ScriptHandle    dw 0
LineNumber      dw 0
LineEnd         dw 0
NextLine        dw 0
EndGiven        db 0
Token           times 16 db 0
TokenLen        dw 0
TokenStart      dw 0

MsgInstalled    db 'KEYSCRIPT: $'
MsgCommands     db ' commands from $'
MsgCrLf         db 13, 10, '$'
MsgAlready      db 'KEYSCRIPT: already installed$'
MsgNothing      db '$'
MsgNoFile       db 'KEYSCRIPT: cannot read $'
MsgLine         db 'KEYSCRIPT: line $'
MsgUnknown      db ': unknown command$'
MsgAfterEnd     db ': command after end$'
MsgTooMany      db ': too many commands$'
MsgTooLong      db ': line too long$'
MsgNumber       db ': bad number$'

; Names: length, lower-case name, AX as function 00h gives it.
KeyNames:
        db 3, 'esc'
        dw 011Bh
        db 5, 'enter'
        dw 1C0Dh
        db 3, 'tab'
        dw 0F09h
        db 9, 'shift-tab'
        dw 0F00h
        db 4, 'bksp'
        dw 0E08h
        db 9, 'backspace'
        dw 0E08h
        db 5, 'space'
        dw 3920h
        db 2, 'up'
        dw 4800h
        db 4, 'down'
        dw 5000h
        db 4, 'left'
        dw 4B00h
        db 5, 'right'
        dw 4D00h
        db 4, 'home'
        dw 4700h
        db 3, 'end'
        dw 4F00h
        db 4, 'pgup'
        dw 4900h
        db 4, 'pgdn'
        dw 5100h
        db 3, 'ins'
        dw 5200h
        db 3, 'del'
        dw 5300h
        db 10, 'ctrl-enter'
        dw 1C0Ah
        db 10, 'ctrl-break'
        dw 0000h
        db 2, 'f1'
        dw 3B00h
        db 2, 'f2'
        dw 3C00h
        db 2, 'f3'
        dw 3D00h
        db 2, 'f4'
        dw 3E00h
        db 2, 'f5'
        dw 3F00h
        db 2, 'f6'
        dw 4000h
        db 2, 'f7'
        dw 4100h
        db 2, 'f8'
        dw 4200h
        db 2, 'f9'
        dw 4300h
        db 3, 'f10'
        dw 4400h
        db 3, 'f11'
        dw 8500h
        db 3, 'f12'
        dw 8600h
        db 0

; Scan codes of the US layout for the characters 20h to 7Eh.
ScanCodes:
        db 39h, 02h, 28h, 04h, 05h, 06h, 08h, 28h, 0Ah, 0Bh, 09h, 0Dh, 33h, 0Ch, 34h, 35h ; ' '../
        db 0Bh, 02h, 03h, 04h, 05h, 06h, 07h, 08h, 09h, 0Ah, 27h, 27h, 33h, 0Dh, 34h, 35h ; 0..?
        db 03h, 1Eh, 30h, 2Eh, 20h, 12h, 21h, 22h, 23h, 17h, 24h, 25h, 26h, 32h, 31h, 18h ; @..O
        db 19h, 10h, 13h, 1Fh, 14h, 16h, 2Fh, 11h, 2Dh, 15h, 2Ch, 1Ah, 2Bh, 1Bh, 07h, 0Ch ; P.._
        db 29h, 1Eh, 30h, 2Eh, 20h, 12h, 21h, 22h, 23h, 17h, 24h, 25h, 26h, 32h, 31h, 18h ; `..o
        db 19h, 10h, 13h, 1Fh, 14h, 16h, 2Fh, 11h, 2Dh, 15h, 2Ch, 1Ah, 2Bh, 1Bh, 29h       ; p..~

install:
        cld
        mov     ax, 3516h
        int     21h
        cmp     word [es:bx-4], 'KS'
        jne     .fresh
        cmp     word [es:bx-2], 'CR'
        jne     .fresh
        mov     dx, MsgAlready
        mov     al, 2
        jmp     Fail
.fresh: push    cs
        pop     es
        call    TakeScriptName
        call    OpenScript
        call    Parse
        mov     bx, [ScriptHandle]
        mov     ah, 3Eh
        int     21h
        mov     ah, 34h
        int     21h
        mov     [InDosFlag], bx
        mov     [InDosFlag+2], es
        mov     ax, 3516h
        int     21h
        mov     [Old16], bx
        mov     [Old16+2], es
        mov     ax, 3528h
        int     21h
        mov     [Old28], bx
        mov     [Old28+2], es
        mov     ax, 2516h
        mov     dx, Int16
        int     21h
        mov     ax, 2528h
        mov     dx, Int28
        int     21h
        mov     dx, MsgInstalled
        mov     ah, 9
        int     21h
        mov     ax, [ScriptLimit]
        sub     ax, Script
        xor     dx, dx
        mov     bx, 3
        div     bx
        call    PrintDecimal
        mov     dx, MsgCommands
        mov     ah, 9
        int     21h
        call    PrintScriptName
        mov     dx, MsgCrLf
        mov     ah, 9
        int     21h
        mov     es, [2Ch]               ; the environment is not needed
        mov     ah, 49h
        int     21h
        mov     dx, [ScriptLimit]
        add     dx, 15
        mov     cl, 4
        shr     dx, cl
        mov     ax, 3100h
        int     21h

; Prints the message at DX and ends with exit code AL.
Fail:   push    ax
        mov     ah, 9
        int     21h
        mov     dx, MsgCrLf
        mov     ah, 9
        int     21h
        pop     ax
        mov     ah, 4Ch
        int     21h

; The first word of the command tail, if any, names the script.
TakeScriptName:
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
.skip:  jcxz    .ret
        lodsb
        dec     cx
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        je      .skip
        cmp     al, 13
        je      .ret
        mov     di, ScriptName
        mov     bx, 63
.copy:  stosb
        dec     bx
        jz      .close
        jcxz    .close
        lodsb
        dec     cx
        cmp     al, ' '
        jbe     .close
        jmp     .copy
.close: mov     byte [di], 0
.ret:   ret

PrintScriptName:
        mov     si, ScriptName
.next:  lodsb
        or      al, al
        jz      .ret
        mov     dl, al
        mov     ah, 2
        int     21h
        jmp     .next
.ret:   ret

; Opens the script; the text is read a piece at a time while it is parsed.
OpenScript:
        mov     ax, 3D00h
        mov     dx, ScriptName
        int     21h
        jc      ScriptUnreadable
        mov     [ScriptHandle], ax
        mov     word [TextEnd], Text
        ret

ScriptUnreadable:
        mov     dx, MsgNoFile
        mov     ah, 9
        int     21h
        call    PrintScriptName
        mov     dx, MsgNothing
        mov     al, 1
        jmp     Fail

; Turns the script text into entries of 3 bytes (kind, word) from Script on.
Parse:
        mov     si, Text
        mov     di, Script
.line:  inc     word [LineNumber]
        call    TakeLine
        jnc     .more
        mov     [ScriptLimit], di
        mov     word [ScriptPos], Script
        ret
.more:  lea     ax, [bx+1]              ; BX at the line's LF, or at the end of the text
        mov     [NextLine], ax
        cmp     bx, si
        je      .ends
        cmp     byte [bx-1], 13
        jne     .ends
        dec     bx
.ends:  mov     [LineEnd], bx
        call    SkipBlanks
        cmp     si, [LineEnd]
        jae     .nextline
        mov     al, [si]
        cmp     al, '#'
        je      .nextline
        cmp     al, ';'
        je      .nextline
        cmp     byte [EndGiven], 0
        je      .command
        mov     dx, MsgAfterEnd
        jmp     LineError
.command:
        cmp     al, '"'
        jne     .word
        inc     si
.typed: cmp     si, [LineEnd]
        jae     .nextline
        lodsb
        call    CharKey
        mov     bl, EntryKey
        call    Emit
        jmp     .typed
.word:  call    TakeToken
        call    WordCommand
        call    SkipBlanks
        cmp     si, [LineEnd]
        jae     .nextline
        mov     al, [si]
        cmp     al, '#'
        je      .nextline
        cmp     al, ';'
        je      .nextline
        mov     dx, MsgUnknown
        jmp     LineError
.nextline:
        mov     si, [NextLine]
        jmp     .line

; Has the whole line from SI in Text, reading more of the file as needed: SI its start (it
; may move), BX its LF or the end of the text. CF set when the text is used up.
TakeLine:
.search:
        mov     bx, si
.find:  cmp     bx, [TextEnd]
        jae     .short
        cmp     byte [bx], 10
        je      .whole
        inc     bx
        jmp     .find
.short: cmp     byte [TextDone], 0
        je      .refill
        cmp     si, [TextEnd]           ; the last line may lack its LF
        jb      .whole
        stc
        ret
.whole: clc
        ret
.refill:                                ; the unread rest to the front, the next piece behind it
        mov     cx, [TextEnd]
        sub     cx, si
        cmp     cx, TextMax
        jb      .room
        mov     dx, MsgTooLong
        jmp     LineError
.room:  push    di
        mov     di, Text
        rep     movsb
        mov     si, Text
        mov     [TextEnd], di
        mov     dx, di
        mov     cx, Text+TextMax
        sub     cx, di
        mov     bx, [ScriptHandle]
        mov     ah, 3Fh
        int     21h
        pop     di
        jc      ScriptUnreadable
        add     [TextEnd], ax
        or      ax, ax
        jnz     .search
        mov     byte [TextDone], 1
        jmp     .search

; Handles the command in Token; the arguments follow at SI.
WordCommand:
        cmp     byte [TokenBracketed], 0
        jne     .key
        call    TokenIs
        db      4, 'snap'
        jne     .ahead
        mov     bl, EntrySnap
        jmp     Emit
.ahead: call    TokenIs
        db      5, 'ahead'
        jne     .idle
        mov     bl, EntryAhead
        jmp     Emit
.idle:  call    TokenIs
        db      4, 'idle'
        jne     .end
        call    TakeToken
        call    TokenNumber
        mov     bl, EntryIdle
        jmp     Emit
.end:   call    TokenIs
        db      3, 'end'
        jne     .key
        mov     byte [EndGiven], 1
        call    TakeToken
        cmp     word [TokenLen], 0
        je      .ret
        call    TokenIs
        db      4, 'exit'
        jne     .endkey
        mov     byte [EndMode], EndRestart
.ret:   ret
.endkey:
        call    TokenKey
        mov     [EndKey], ax
        ret
.key:   call    TokenKey
        mov     bl, EntryKey
        jmp     Emit

; AX = the key the token names: four hex digits, a name, alt-x, ctrl-x, or one character.
TokenKey:
        mov     cx, [TokenLen]
        cmp     cx, 4
        jne     .name
        mov     si, Token
        xor     dx, dx
.hex:   lodsb
        sub     al, '0'
        cmp     al, 9
        jbe     .digit
        sub     al, 'a'-'0'-10
        cmp     al, 10
        jb      .name
        cmp     al, 15
        ja      .name
.digit: push    cx
        mov     cl, 4
        shl     dx, cl
        pop     cx
        or      dl, al
        loop    .hex
        mov     ax, dx
        jmp     .done
.name:  mov     bx, KeyNames
.entry: mov     cl, [bx]
        xor     ch, ch
        jcxz    .alt
        cmp     cx, [TokenLen]
        jne     .skip
        push    si
        push    di
        lea     si, [bx+1]
        mov     di, Token
        repe    cmpsb
        pop     di
        pop     si
        jne     .skip_same
        mov     cl, [bx]
        xor     ch, ch
        add     bx, cx
        mov     ax, [bx+1]
        jmp     .done
.skip_same:
        mov     cl, [bx]
        xor     ch, ch
.skip:  add     bx, cx
        add     bx, 3
        jmp     .entry
.alt:   cmp     word [TokenLen], 5
        jne     .ctrl
        cmp     word [Token], 'al'
        jne     .single
        cmp     word [Token+2], 't-'
        jne     .single
        mov     al, [Token+4]
        call    Letter
        xor     al, al
        jmp     .done
.ctrl:  cmp     word [TokenLen], 6
        jne     .single
        cmp     word [Token], 'ct'
        jne     .single
        cmp     word [Token+2], 'rl'
        jne     .single
        cmp     byte [Token+4], '-'
        jne     .single
        mov     al, [Token+5]
        call    Letter
        sub     al, 'a'-1
        jmp     .done
.single:
        cmp     word [TokenLen], 1
        jne     .unknown
        mov     bx, [TokenStart]
        mov     al, [bx]
        call    CharKey
        jmp     .done
.unknown:
        mov     dx, MsgUnknown
        jmp     LineError
.done:  mov     si, [TokenEnd]
        ret

TokenEnd        dw 0
TokenBracketed  db 0                    ; <name> is always a key, <end> the End key

; The word after the call is a length and a name; ZF set when Token equals it. Keeps SI.
TokenIs:
        pop     bx
        mov     cl, [cs:bx]
        xor     ch, ch
        push    si
        push    di
        lea     si, [bx+1]
        add     bx, cx
        inc     bx
        push    bx
        cmp     cx, [TokenLen]
        jne     .out
        mov     di, Token
        repe    cmpsb
.out:   pop     bx
        pop     di
        pop     si
        jmp     bx

; AX = the decimal number in Token.
TokenNumber:
        mov     cx, [TokenLen]
        jcxz    .bad
        push    si
        mov     si, Token
        xor     ax, ax
.digit: mov     bl, [si]
        inc     si
        sub     bl, '0'
        cmp     bl, 9
        ja      .badpop
        mov     dx, 10
        mul     dx
        jc      .badpop
        xor     bh, bh
        add     ax, bx
        jc      .badpop
        loop    .digit
        pop     si
        ret
.badpop:
        pop     si
.bad:   mov     dx, MsgNumber
        jmp     LineError

; Token = the next word at SI, lower-cased, angle brackets taken off; SI moves past it.
TakeToken:
        call    SkipBlanks
        mov     [TokenStart], si
        mov     word [TokenLen], 0
        push    di
        mov     di, Token
.next:  cmp     si, [LineEnd]
        jae     .done
        mov     al, [si]
        cmp     al, ' '
        je      .done
        cmp     al, 9
        je      .done
        inc     si
        cmp     al, 'A'
        jb      .keep
        cmp     al, 'Z'
        ja      .keep
        add     al, 'a'-'A'
.keep:  cmp     word [TokenLen], 15
        jae     .next
        mov     [di], al
        inc     di
        inc     word [TokenLen]
        jmp     .next
.done:  mov     [TokenEnd], si
        mov     byte [TokenBracketed], 0
        mov     bx, [TokenLen]
        cmp     bx, 3
        jb      .ret
        cmp     byte [Token], '<'
        jne     .ret
        cmp     byte [Token+bx-1], '>'
        jne     .ret
        sub     bx, 2
        mov     [TokenLen], bx
        mov     byte [TokenBracketed], 1
        inc     word [TokenStart]
        push    si
        mov     si, Token+1
        mov     di, Token
        mov     cx, bx
        rep     movsb
        pop     si
.ret:   pop     di
        ret

SkipBlanks:
        cmp     si, [LineEnd]
        jae     .ret
        cmp     byte [si], ' '
        je      .blank
        cmp     byte [si], 9
        jne     .ret
.blank: inc     si
        jmp     SkipBlanks
.ret:   ret

; AX = the key of the letter AL, which must be one.
Letter: cmp     al, 'a'
        jb      .bad
        cmp     al, 'z'
        ja      .bad
        jmp     CharKey
.bad:   mov     dx, MsgUnknown
        jmp     LineError

; AX = the key that types character AL.
CharKey:
        xor     ah, ah
        cmp     al, 9
        jne     .print
        mov     ah, 0Fh
        ret
.print: cmp     al, 20h
        jb      .ret
        cmp     al, 7Eh
        ja      .ret
        push    bx
        mov     bx, ScanCodes-20h
        push    ax
        xlat
        mov     bl, al
        pop     ax
        mov     ah, bl
        pop     bx
.ret:   ret

; Appends the entry of kind BL with the word AX.
Emit:   cmp     di, Script+MaxEntries*3
        jb      .room
        mov     dx, MsgTooMany
        jmp     LineError
.room:  mov     [di], bl
        mov     [di+1], ax
        add     di, 3
        ret

; Reports the line number and the message at DX, and ends with exit code 1.
LineError:
        push    dx
        mov     dx, MsgLine
        mov     ah, 9
        int     21h
        mov     ax, [LineNumber]
        call    PrintDecimal
        pop     dx
        mov     al, 1
        jmp     Fail

PrintDecimal:
        mov     bx, 10
        xor     cx, cx
.div:   xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     .div
.out:   pop     dx
        add     dl, '0'
        mov     ah, 2
        int     21h
        loop    .out
        ret

CodeEnd:

        section .bss
BssStart:
                resb PrivateStack
StackTop:
SnapBuffers:    resb SnapsHeld*SnapSize
Script:         resb MaxEntries*3
Text:           resb TextMax
BssEnd:

; The program, its buffers and the stack of the installation share one 64 KiB segment (the
; bss starts at most 16 bytes after the code); a division by zero here says they do not fit.
SegmentFits     equ 1 / ((CodeEnd - start) + 100h + 16 + (BssEnd - BssStart) + InstallStack <= 10000h)
