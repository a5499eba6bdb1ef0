; vidpoll.asm - a resident program that, on every video BIOS call, switches to a
; stack of its own and asks the keyboard BIOS for the shift state (INT 16h AH=02h),
; as screen and keyboard utilities do. Loaded before the calculator, it makes
; keyboard requests arrive from another stack while the calculator is open.
;   nasm -f bin -o VIDPOLL.COM vidpoll.asm
        org 100h
        cpu 8086

start:  jmp install

old10:  dd 0
busy:   db 0
saved_ss: dw 0
saved_sp: dw 0
        times 256 db 0
stack_top:

handler10:
        cmp byte [cs:busy], 0
        jne .chain
        mov byte [cs:busy], 1
        cli
        mov [cs:saved_ss], ss
        mov [cs:saved_sp], sp
        push cs
        pop ss
        mov sp, stack_top
        push ax
        mov ah, 02h
        int 16h
        pop ax
        cli
        mov ss, [cs:saved_ss]
        mov sp, [cs:saved_sp]
        mov byte [cs:busy], 0
.chain: jmp far [cs:old10]

install:
        mov ax, 3510h
        int 21h
        mov [old10], bx
        mov [old10+2], es
        mov ax, 2510h
        mov dx, handler10
        int 21h
        mov dx, (install - start + 100h + 15) / 16
        mov ax, 3100h
        int 21h
