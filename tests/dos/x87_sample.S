// x87_sample.S - 16-bit code with x87 instructions among others, behind
// prefixes too, for the check that every DOS program is free of them.
        .code16
        .text
        movw    $1, %ax
        fninit
        addw    %ax, %bx
        fwait
        fldz
        fistpl  %fs:4(%bx)
        ret
