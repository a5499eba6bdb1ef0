; dosbusy.asm - test fixture: reads keys while it makes the InDOS and critical error flags say
; that DOS is busy, and records after each step whether the snapshots are on disk yet.
; Writes DOSBUSY.TXT: one letter per check, W when the file is there, H when it is still held.

        cpu     8086
        org     100h

start:  mov     ah, 34h
        int     21h                     ; ES:BX = InDOS, ES:BX-1 = critical error flag
        mov     di, Result
        mov     byte [es:bx], 1         ; as inside an INT 21h call
        call    ReadKey                 ; snapshot 1 before this key
        mov     si, Snap1
        call    Check                   ; H: DOS was busy
        int     28h
        call    Check                   ; W: written at DOS idle
        call    ReadKey                 ; snapshot 2
        mov     si, Snap2
        call    Check                   ; H
        mov     byte [es:bx], 2         ; DOS busy beyond its idle call
        int     28h
        call    Check                   ; H
        mov     byte [es:bx], 1
        mov     byte [es:bx-1], 1       ; a critical error is being handled
        int     28h
        call    Check                   ; H
        mov     byte [es:bx-1], 0
        mov     byte [es:bx], 0
        mov     ah, 01h
        int     16h
        call    Check                   ; W: any INT 16h call that finds DOS free writes
        mov     byte [es:bx], 1
        call    ReadKey                 ; five snapshots: four are held, one is lost
        mov     si, Snap6
        call    Check                   ; H
        mov     byte [es:bx], 0
        call    ReadKey
        call    Check                   ; W
        mov     si, Snap7
        call    Check                   ; H: never written
        call    ReadKey                 ; past the script's end: the end note
        push    ds
        pop     es
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, FileName
        int     21h
        mov     bx, ax
        mov     ah, 40h
        mov     cx, di
        sub     cx, Result
        mov     dx, Result
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h

ReadKey:
        xor     ah, ah
        int     16h
        ret

; Appends W or H for the file named at SI.
Check:  push    bx
        mov     ax, 3D00h
        mov     dx, si
        int     21h
        mov     al, 'H'
        jc      .store
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
        mov     al, 'W'
.store: mov     [di], al
        inc     di
        pop     bx
        ret

FileName        db 'DOSBUSY.TXT', 0
Snap1           db 'SNAP0001.SCR', 0
Snap2           db 'SNAP0002.CUR', 0
Snap6           db 'SNAP0006.SCR', 0
Snap7           db 'SNAP0007.SCR', 0
Result          times 16 db 0
