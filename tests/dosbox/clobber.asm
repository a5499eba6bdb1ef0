; clobber.asm - test fixture: a resident INT 16h hook that changes SI and DF on the way back,
; to show that KEYREAD reports the registers a keyboard handler fails to keep.

        cpu     8086
        org     100h

start:  jmp     install

Old16   dd 0

Int16:  pushf
        call    far [cs:Old16]
        inc     si
        std
        retf    2                       ; the flags as they are now, not the caller's

install:
        mov     ax, 3516h
        int     21h
        mov     [Old16], bx
        mov     [Old16+2], es
        mov     ax, 2516h
        mov     dx, Int16
        int     21h
        mov     dx, install
        add     dx, 15
        mov     cl, 4
        shr     dx, cl
        mov     ax, 3100h
        int     21h
