; memstate.asm - MEMSTATE.COM, a fixture: writes to standard output what a
; resident program may change of DOS's state, so that two runs can be compared:
;   LINK ll STRATEGY ssss      the upper memory link (5802h) and the allocation
;                              strategy (5800h), as found
;   VEC nn ssss:oooo           every interrupt vector
;   MCB ssss oooo pppp name    every memory control block, upper memory included:
;                              segment, owner, paragraphs, name
; The chain is walked with the upper memory blocks linked; the link is put back
; as it was.
;   MEMSTATE [/L] [/S]
;   /L   one more line at the end: LOL ssss:oooo, the address of DOS's list of
;        lists (the first memory control block's segment is the word before it)
;   /S   also writes the report to COM1 (com1.inc)
;   nasm -f bin -o MEMSTATE.COM memstate.asm
        cpu     8086
        org     100h

start:  cld
        call    TakeOptions
        push    cs
        pop     es
        mov     di, buffer
        mov     ax, 5802h
        int     21h
        jnc     .linked
        xor     al, al
.linked:
        mov     [link], al
        mov     si, LinkText
        call    Copy
        call    Hex2
        mov     si, StrategyText
        call    Copy
        mov     ax, 5800h
        int     21h
        call    Hex4
        call    NewLine

        xor     cx, cx                  ; the vectors
.vector:
        mov     si, VecText
        call    Copy
        mov     al, cl
        call    Hex2
        mov     al, ' '
        stosb
        push    ds
        xor     bx, bx
        mov     ds, bx
        mov     bx, cx
        shl     bx, 1
        shl     bx, 1
        mov     dx, [bx]
        mov     ax, [bx+2]
        pop     ds
        call    Hex4
        mov     al, ':'
        stosb
        mov     ax, dx
        call    Hex4
        call    NewLine
        inc     cx
        cmp     cx, 256
        jb      .vector

        mov     ax, 5803h               ; link the upper memory blocks
        mov     bx, 1
        int     21h
        mov     ah, 52h
        int     21h
        mov     [ListOfLists], bx
        mov     [ListOfLists+2], es
        mov     ax, [es:bx-2]
        push    cs
        pop     es
.block: mov     si, McbText
        call    Copy
        call    Hex4
        push    ds
        mov     ds, ax
        mov     bl, [0]                 ; type
        mov     cx, [1]                 ; owner
        mov     dx, [3]                 ; size
        pop     ds
        push    ax
        mov     al, ' '
        stosb
        mov     ax, cx
        call    Hex4
        mov     al, ' '
        stosb
        mov     ax, dx
        call    Hex4
        mov     al, ' '
        stosb
        pop     ax
        push    ds
        mov     ds, ax
        mov     si, 8
.name:  mov     al, [si]
        cmp     al, 20h
        jb      .named
        cmp     al, 7Eh
        ja      .named
        stosb
        inc     si
        cmp     si, 16
        jb      .name
.named: mov     ax, ds
        pop     ds
        call    NewLine
        cmp     bl, 'Z'
        je      .done
        cmp     bl, 'M'
        jne     .done
        add     ax, dx
        inc     ax
        jmp     .block

.done:  mov     ax, 5803h               ; the link as it was
        xor     bh, bh
        mov     bl, [link]
        int     21h
        cmp     byte [WithList], 0
        je      .write
        mov     si, LolText
        call    Copy
        mov     ax, [ListOfLists+2]
        call    Hex4
        mov     al, ':'
        stosb
        mov     ax, [ListOfLists]
        call    Hex4
        call    NewLine
.write: mov     cx, di
        sub     cx, buffer
        push    cx
        mov     ah, 40h
        mov     bx, 1
        mov     dx, buffer
        int     21h
        pop     cx
        cmp     byte [Serial], 0
        je      .exit
        mov     si, buffer
        call    Com1Write
.exit:  mov     ax, 4C00h
        int     21h

; Sets WithList for /L and Serial for /S, from the command tail.
TakeOptions:
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
.next:  call    NextSwitch
        jc      .ret
        cmp     al, 'L'
        jne     .s
        mov     byte [WithList], 1
.s:     cmp     al, 'S'
        jne     .next
        mov     byte [Serial], 1
        jmp     .next
.ret:   ret

; Copies the zero-terminated text at DS:SI to ES:DI.
Copy:   push    ax
.next:  lodsb
        test    al, al
        jz      .end
        stosb
        jmp     .next
.end:   pop     ax
        ret

NewLine:
        push    ax
        mov     al, 13
        stosb
        mov     al, 10
        stosb
        pop     ax
        ret

%include "../dosbox/hex.inc"
%include "../dosbox/com1.inc"
%include "../dosbox/switch.inc"

LinkText        db 'LINK ', 0
StrategyText    db ' STRATEGY ', 0
VecText         db 'VEC ', 0
McbText         db 'MCB ', 0
LolText         db 'LOL ', 0
link            db 0
WithList        db 0
Serial          db 0
ListOfLists     dw 0, 0
buffer:
