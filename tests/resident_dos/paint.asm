; paint.asm - PAINT.COM, a fixture: fills the text screen with a pattern of every
; character and attribute, puts the cursor at row 10, column 1 and sets a cursor shape,
; so that a screen given back after a pop-up can be compared byte for byte.
;
; PAINT [shape]   shape: four hexadecimal digits for INT 10h function 01h (CH, CL);
;                 2000h (hidden) when none is given
        cpu     8086
        org     100h

start:  cld
        mov     si, 81h
        mov     cx, 4
.blank: lodsb
        cmp     al, ' '
        je      .blank
        dec     si
        xor     bx, bx
.digit: lodsb
        or      al, 20h                 ; digits stay, letters become lower case
        sub     al, '0'
        cmp     al, 9
        jbe     .add
        sub     al, 'a' - '0' - 10
        cmp     al, 10
        jb      .default
        cmp     al, 15
        ja      .default
.add:   push    cx
        mov     cl, 4
        shl     bx, cl
        pop     cx
        or      bl, al
        loop    .digit
        mov     [Shape], bx

.default:
        mov     ah, 0Fh                 ; the segment of the mode shown
        int     10h
        mov     dx, 0B800h
        cmp     al, 7
        jne     .fill
        mov     dx, 0B000h
.fill:  mov     es, dx
        xor     di, di
        mov     ax, 0A5C3h
        mov     cx, 2000
.cell:  stosw                           ; a Weyl sequence: every byte value turns up
        add     ax, 9E37h
        loop    .cell

        mov     ah, 02h
        xor     bh, bh
        mov     dx, 0900h               ; row 10, column 1 (0-based 9, 0)
        int     10h
        mov     ah, 01h
        mov     cx, [Shape]
        int     10h
        mov     ax, 4C00h
        int     21h

Shape:  dw      2000h
