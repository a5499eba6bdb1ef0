; usevecs.asm - marks the interrupt vectors 60h to 67h as used (each points at an
; IRET of this program's, which stays resident), as other resident programs would.
;   nasm -f bin -o USEVECS.COM usevecs.asm
        org 100h
        cpu 8086

start:  jmp install

handler:
        iret

install:
        mov al, 60h
        mov dx, handler
.next:  mov ah, 25h
        int 21h
        inc al
        cmp al, 68h
        jb .next
        mov dx, (install - start + 100h + 15) / 16
        mov ax, 3100h
        int 21h
