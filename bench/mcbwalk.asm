; mcbwalk.asm - lists the DOS memory chain: one line per block with its segment,
; owner, size in paragraphs and name, written to standard output. The upper
; memory blocks are linked for the walk and the link put back as it was.
;   nasm -f bin -o MCBWALK.COM mcbwalk.asm
        org 100h
        cpu 8086

start:
        mov ax, 5802h           ; the upper memory link as found
        int 21h
        jnc .link
        xor al, al
.link:  mov [link], al
        mov ax, 5803h
        mov bx, 1
        int 21h
        mov ah, 52h             ; list of lists: the first MCB is at ES:[BX-2]
        int 21h
        mov ax, [es:bx-2]
        mov [block], ax

next_block:
        mov es, [block]
        mov ax, es
        call put_hex
        call put_blank
        mov ax, [es:1]          ; owner PSP, 0 = free
        call put_hex
        call put_blank
        mov ax, [es:3]          ; size in paragraphs
        call put_hex
        call put_blank
        mov si, 8               ; name, up to 8 printable characters
.name:  mov al, [es:si]
        cmp al, 20h
        jb .named
        cmp al, 7Eh
        ja .named
        call put_char
        inc si
        cmp si, 16
        jb .name
.named: mov al, 13
        call put_char
        mov al, 10
        call put_char
        mov es, [block]
        cmp byte [es:0], 'Z'
        je done
        mov ax, es
        add ax, [es:3]
        inc ax
        mov [block], ax
        jmp next_block

done:   mov ax, 5803h
        xor bh, bh
        mov bl, [link]
        int 21h
        call flush
        mov ax, 4C00h
        int 21h

put_blank:
        mov al, ' '
        jmp put_char

put_hex:                        ; AX as four hexadecimal digits
        mov cx, 4
.digit: push cx
        mov cl, 4
        rol ax, cl
        push ax
        and al, 0Fh
        add al, '0'
        cmp al, '9'
        jbe .out
        add al, 7
.out:   call put_char
        pop ax
        pop cx
        loop .digit
        ret

put_char:                       ; buffered, flushed at the end
        push di
        mov di, [fill]
        mov [out_buffer+di], al
        inc di
        mov [fill], di
        pop di
        ret

flush:  push ds
        pop es
        mov ah, 40h
        mov bx, 1
        mov cx, [fill]
        mov dx, out_buffer
        int 21h
        ret

block:  dw 0
link:   db 0
fill:   dw 0
out_buffer:
