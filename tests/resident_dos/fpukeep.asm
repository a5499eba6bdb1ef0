; fpukeep.asm - FPUKEEP.COM, a fixture: loads the coprocessor with a state of its own
; (a control word other than the one FNINIT sets, seven registers, flags in the status
; word), reads keys through INT 16h function 00h until ESC, and then compares the whole
; state (FNSAVE's 94-byte image) with what it loaded.
;
; FPUKEEP [T]   T: executes FNINIT itself after the reads, to show that the comparison
;               sees a change
; Writes "FPU KEPT" or "FPU CHANGED" to FPU.TXT.
        cpu     386
        org     100h

start:  fninit
        fldcw   [Control]
        fld     tword [Value]
        fldpi
        fldl2t
        fldlg2
        fldln2
        fld1
        fdiv    st0, st2                ; inexact: sets the precision flag
        fld     tword [Value]
        fnsave  [Before]
        frstor  [Before]

.read:  xor     ah, ah
        int     16h
        cmp     al, 1Bh
        jne     .read

        cmp     byte [80h], 0           ; a command tail: change the state on purpose
        je      .save
        fninit
.save:  fnsave  [After]

        mov     si, Before
        mov     di, After
        mov     cx, ImageSize
        cld
        repe cmpsb
        mov     dx, Kept
        mov     cx, KeptLength
        je      .write
        mov     dx, Changed
        mov     cx, ChangedLength
.write: push    cx
        push    dx
        mov     ah, 3Ch                 ; create FPU.TXT
        xor     cx, cx
        mov     dx, FileName
        int     21h
        mov     bx, ax
        pop     dx
        pop     cx
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h

ImageSize       equ 94
Control         dw 0F7Fh                ; round toward zero, 64 bits, all masked
Value           dt 1.2345678901234567890e300
FileName        db "FPU.TXT", 0
Kept            db "FPU KEPT", 13, 10
KeptLength      equ $ - Kept
Changed         db "FPU CHANGED", 13, 10
ChangedLength   equ $ - Changed
Before          times ImageSize db 0
After           times ImageSize db 0
