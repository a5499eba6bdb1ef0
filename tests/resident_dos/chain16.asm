; chain16.asm - a resident program that chains the keyboard service: its INT 16h
; handler only jumps to the handler it found, with an opening (a far jump through
; CS) unlike the calculator's. Loaded between two starts of the calculator, it
; hides the first copy's hook from the second start.
;   nasm -f bin -o CHAIN16.COM chain16.asm
        org 100h
        cpu 8086

start:  jmp install

handler16:
        jmp far [cs:old16]
old16:  dd 0

install:
        mov ax, 3516h
        int 21h
        mov [old16], bx
        mov [old16+2], es
        mov ax, 2516h
        mov dx, handler16
        int 21h
        mov dx, (install - start + 100h + 15) / 16
        mov ax, 3100h
        int 21h
