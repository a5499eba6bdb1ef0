; dos_stack_probe.asm - STKPROBE.COM, a measuring aid for the calculator's stack
; (dos_stack_probe.py assembles it with the addresses of the ZENTROX.COM it runs):
;   STKPROBE P   fills the installed copy's stack with 5Ah and puts the most
;                negative Real into registers Z and M (Z+Z overflows)
;   STKPROBE     writes how many bytes below HookStackTop were touched
; The installed copy's segment is that of vector 16h (ZENTROX installed last).
        cpu     8086
        org     100h

Pattern         equ 5Ah

start:  mov     ax, 3516h
        int     21h                     ; ES = the resident segment
        cld
        mov     al, [82h]               ; first character after the blank
        cmp     al, 'P'
        jne     scan
        mov     di, STACK_BOTTOM
        mov     cx, STACK_TOP - STACK_BOTTOM
        mov     al, Pattern
        rep stosb
        mov     al, 0FFh
        mov     di, REGISTERS + ('Z' - 'A') * 6
        mov     cx, 6
        rep stosb
        mov     di, REGISTERS + ('M' - 'A') * 6
        mov     cx, 6
        rep stosb
        jmp     done

scan:   mov     di, STACK_BOTTOM
        mov     cx, STACK_TOP - STACK_BOTTOM
        mov     al, Pattern
        repe scasb                      ; stops one past the lowest touched byte
        dec     di
        mov     ax, STACK_TOP
        sub     ax, di
        mov     bx, 10
        xor     cx, cx
.digit: xor     dx, dx
        div     bx
        push    dx
        inc     cx
        test    ax, ax
        jnz     .digit
.write: pop     dx
        add     dl, '0'
        mov     ah, 02h
        int     21h
        loop    .write
        mov     dl, 13
        int     21h
        mov     dl, 10
        int     21h
done:   mov     ax, 4C00h
        int     21h
