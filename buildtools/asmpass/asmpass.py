#!/usr/bin/env python3
"""asmpass.py - shortens gcc's -m16 assembly (.code16gcc) of ZENTROX.COM.

    asmpass.py IN.s OUT.s [--nm NM --keep-referenced-by OBJECT ...]

OBJECT: an object linked with the program that calls into it (the assembly
of interrupts.S, crt0.S); the functions it refers to keep their convention.

gcc -m16 writes 32-bit code that runs in a 16-bit segment: every memory operand
on a 32-bit register takes an address-size prefix (and a 32-bit displacement
where there is a symbol), every call pushes a 32-bit return address. Two
rewrites, each one instruction for one instruction (see README.md for why they
keep the program's behaviour, and check.py for the proof at each build):

1. Memory operands on EBX, ESI, EDI, EBP (alone, or EBX/EBP with ESI/EDI, scale
   1) become the same operand on BX, SI, DI, BP: the 16-bit address is the
   32-bit one modulo 10000h, and every access of the program lies below
   10000h. A LEA keeps its 32-bit result only when it is an address in the
   frame: LEAs on EBP in a function that keeps EBP as its frame pointer.
2. Calls of a function that reads no argument from the stack, whose address is
   never taken, that no assembly outside calls and that jumps to nothing whose
   return the pass does not know (an assembly routine, a pointer), become
   16-bit near calls, and every return of that function a 16-bit return. Functions joined by a
   tail jump change together or not at all.

Lines between #APP and #NO_APP (inline assembly) are left as they are. Prints
what it changed."""

import re
import subprocess
import sys

SYMBOL = r"[A-Za-z_.][A-Za-z0-9_.$]*"
# An AT&T memory operand: [segment:]displacement(base[,index[,scale]])
MEMORY = re.compile(r"(?P<seg>%[cdefgs]s:)?(?P<disp>[^\s(),%]*)\((?P<base>%e[a-z]{2})?"
                    r"(?:,(?P<index>%e[a-z]{2})(?:,(?P<scale>\d))?)?\)")
SHORT = {"%ebx": "%bx", "%esi": "%si", "%edi": "%di", "%ebp": "%bp"}
# 16-bit addressing: bx, si, di, bp alone, or bx/bp with si/di.
PAIRS = {("%ebx", "%esi"), ("%ebx", "%edi"), ("%ebp", "%esi"), ("%ebp", "%edi")}
JUMP = re.compile(r"^\s+(j[a-z]+|call)\s+(" + SYMBOL + r")\s*$")


def sixteen_bit_operand(m):
    """The 16-bit form of a memory operand, or None when there is none with the
    same default segment."""
    base, index, scale = m.group("base"), m.group("index"), m.group("scale")
    if scale not in (None, "1"):
        return None
    if base and not index:
        if base not in SHORT:
            return None
        regs = SHORT[base]
    elif base and index:
        pair = (base, index) if (base, index) in PAIRS else (index, base)
        if pair not in PAIRS:
            return None
        # 32-bit: the base's segment (SS for EBP); 16-bit: SS whenever BP is in.
        if index == "%ebp" and not m.group("seg"):
            return None
        regs = SHORT[pair[0]] + "," + SHORT[pair[1]]
    else:
        return None
    return f"{m.group('seg') or ''}{m.group('disp')}({regs})"


class Function:
    def __init__(self, name, start):
        self.name, self.start, self.end = name, start, None
        self.frame = False  # keeps EBP as its frame pointer
        self.arguments = False  # reads arguments from the stack, through EBP
        self.jumps = set()  # functions it ends in by a tail jump


def split_functions(lines):
    """The functions of the file by their lines: from the label to .size."""
    functions, current, types = {}, None, set()
    for i, line in enumerate(lines):
        m = re.match(r"^\s+\.type\s+(" + SYMBOL + r"),\s*@function", line)
        if m:
            types.add(m.group(1))
            continue
        m = re.match(r"^(" + SYMBOL + r"):\s*$", line)
        if m and m.group(1) in types:
            current = Function(m.group(1), i)
            functions[current.name] = current
            continue
        m = re.match(r"^\s+\.size\s+(" + SYMBOL + r"),", line)
        if m and current and m.group(1) == current.name:
            current.end = i
            current = None
    return {name: f for name, f in functions.items() if f.end is not None}


def body(lines, f):
    """(line number, instruction text, inside inline assembly) of f's lines."""
    inline = False
    for i in range(f.start + 1, f.end):
        text = lines[i].split("#", 1)[0] if not lines[i].lstrip().startswith("#") else ""
        if lines[i].strip() == "#APP":
            inline = True
        elif lines[i].strip() == "#NO_APP":
            inline = False
        elif text.strip():
            yield i, text.strip(), inline


# Uses of ESP and EBP that read nothing: the frame set up and taken down, the
# stack pointer moved, EBP saved, and the fault trap's store of EBP into the frame.
STACK_MOVES = re.compile(r"^(pushl\s+%ebp|popl\s+%ebp|movl\s+%esp,\s*%ebp|movl\s+%ebp,\s*%esp|leave|"
                         r"(sub|add|and)l\s+\$-?\d+,\s*%esp|leal\s+-\d+\(%ebp\),\s*%esp|"
                         r"movl\s+%ebp,\s*-\d+\(%ebp\))$")


REALIGN = re.compile(r"andl\s+\$-\d+,\s*%esp")
# ESP set back from the frame pointer, on the way out of the function.
RESTORE = re.compile(r"leal\s+-?\d+\(%ebp\),\s*%esp|movl\s+%ebp,\s*%esp|leave")
LABEL = re.compile(r"[\w.$]+:")
EXIT = re.compile(r"(j[a-z]+|loop[a-z]*|call[a-z]*|[il]?ret[a-z]*)\b.*")


def realigned_lines(code, frame):
    """For each instruction of a function's code, whether ESP stands realigned
    there: the function's straight-line start (the frame prologue, before any
    label or branch) rounds ESP down (`andl $-16, %esp`) and nothing since has
    set ESP back from EBP. From a realigned ESP the arguments lie at a distance
    the program only knows at run time, so no offset from it, or from a copy
    of it, names one: gcc reaches them through EBP."""
    realigned, now, start, marks = False, False, True, []
    for text in code:
        if LABEL.fullmatch(text):
            start, now = False, realigned
        elif start and frame and REALIGN.fullmatch(text):
            realigned = now = True
        elif RESTORE.fullmatch(text):
            now = False
        if EXIT.fullmatch(text):
            start = False
        marks.append(now)
    return marks


def reads_stack_arguments(lines, f):
    """Whether f may read anything above its return address in a way that a
    16-bit call would change. Its arguments can be reached through ESP or EBP
    only. Where EBP is the frame pointer from the function's first
    instructions, gcc reaches every argument through EBP, at EBP+8 and up:
    f.arguments tells whether there are such reads, which a 16-bit call moves
    to EBP+6. ESP and its copies then address locals and outgoing arguments,
    but nothing proves that they never reach above the frame (an argument two
    bytes off under a 16-bit call) unless ESP stands realigned, where no
    constant offset from it reaches an argument. Any other use of EBP's or
    ESP's value than the frame and stack moves, an ESP-based operand or a
    copy of ESP where ESP does not stand realigned in the frame, or a read of
    EBP+4 to EBP+7 (the return address) keeps f as it is."""
    code = [t for _, t, _ in body(lines, f)]
    f.frame = (len(code) >= 2 and re.fullmatch(r"pushl\s+%ebp", code[0]) is not None
               and re.fullmatch(r"movl\s+%esp,\s*%ebp", code[1]) is not None)
    f.arguments = False
    for text, realigned in zip(code, realigned_lines(code, f.frame)):
        if STACK_MOVES.match(text) or not re.search(r"%e?[sb]p\b", text):
            continue
        if realigned and re.fullmatch(r"movl\s+%esp,\s*%e[a-z]{2}", text):
            continue  # the address of a local or of outgoing arguments
        for m in MEMORY.finditer(text):
            regs = (m.group("base"), m.group("index"))
            if "%esp" in regs and (not realigned or m.group("base") != "%esp"):
                return True
            if "%ebp" in regs:
                if not re.fullmatch(r"-?\d*", m.group("disp")):
                    return True
                disp = int(m.group("disp") or "0")
                if m.group("index") and disp >= 0:
                    return True
                if 4 <= disp < 8 or (disp >= 8 and not f.frame):
                    return True
                f.arguments |= disp >= 8
        if re.search(r"%e?[sb]p\b", MEMORY.sub("", text)):
            return True
    return False


BRANCH = re.compile(r"^(j[a-z]+)\s+(\S+)$")


def leaves_for_unknown_return(lines, f, functions, real):
    """Whether f may end in a jump whose target returns in a way the pass does
    not know: an indirect jump (through a function pointer, say), or a jump to
    a symbol that is neither a local label nor a function of this file (an
    assembly routine such as RaiseInterrupt, which returns 32-bit). Such a
    jump returns for f, so f keeps its 32-bit call; so does a function with a
    return other than a plain `ret` (`ret $n` pops arguments; anything else,
    `rep ret` say, is not understood)."""
    for _, text, _ in body(lines, f):
        if re.search(r"\b[il]?ret[a-z]*\b", text) and text != "ret":
            return True
        m = BRANCH.match(text)
        if not m:
            continue
        target = m.group(2)
        if target.startswith("*"):
            return True
        if (re.fullmatch(SYMBOL, target) and not target.startswith(".L")
                and real(target) not in functions):
            return True
    return False


def moved_argument(m):
    """An argument's operand EBP+8.. as a 16-bit call places it: two bytes lower."""
    if "%ebp" in (m.group("base"), m.group("index")) and re.fullmatch(r"\d+", m.group("disp") or ""):
        disp = int(m.group("disp"))
        if disp >= 8:
            return m.group(0).replace(m.group("disp"), str(disp - 2), 1)
    return m.group(0)


def near_functions(lines, functions, keep):
    """The functions whose calls and returns may become 16-bit."""
    aliases = {}
    for line in lines:
        m = re.match(r"^\s+\.set\s+(" + SYMBOL + r"),\s*(" + SYMBOL + r")\s*$", line)
        if m:
            aliases[m.group(1)] = m.group(2)

    def real(name):
        while name in aliases:
            name = aliases[name]
        return name

    candidate = {name: name not in keep for name in functions}
    owner = {}
    for f in functions.values():
        for i in range(f.start, f.end + 1):
            owner[i] = f
    for f in functions.values():
        if reads_stack_arguments(lines, f) or leaves_for_unknown_return(lines, f, functions, real):
            candidate[f.name] = False
    # Any mention of a function other than as the target of a direct call or a
    # jump takes its address (or is not understood): it keeps the 32-bit call.
    token = re.compile(SYMBOL)
    for i, line in enumerate(lines):
        stripped = line.strip()
        if re.match(r"^\.(type|size|globl|section|set|local|hidden)\b", stripped) or re.match(
                r"^" + SYMBOL + r":", stripped):
            continue
        jump = JUMP.match(line)
        for t in token.findall(line.split("#", 1)[0]):
            name = real(t)
            if name not in functions:
                continue
            if jump and real(jump.group(2)) == name:
                if jump.group(1) != "call" and i in owner:
                    owner[i].jumps.add(name)
                continue
            candidate[name] = False
    for name, target in aliases.items():
        if real(target) in functions and name in keep:
            candidate[real(target)] = False
    # A tail jump returns for the function that jumped: both change or neither.
    changed = True
    while changed:
        changed = False
        for f in functions.values():
            for g in f.jumps:
                if candidate[f.name] != candidate[g]:
                    candidate[f.name] = candidate[g] = False
                    changed = True
    return {name for name, near in candidate.items() if near}, real


def rewrite(text, keep=()):
    """The rewritten assembly and a count of each kind of change."""
    lines = text.split("\n")
    functions = split_functions(lines)
    near, real = near_functions(lines, functions, set(keep))
    counts = {"operands": 0, "frame LEAs": 0, "near calls": 0, "near returns": 0, "moved arguments": 0,
              "near functions": len(near), "functions": len(functions)}
    for f in functions.values():
        shift = f.name in near and f.arguments
        for i, text, inline in body(lines, f):
            if shift and "%ebp" in lines[i]:
                moved = MEMORY.sub(moved_argument, lines[i])
                counts["moved arguments"] += moved != lines[i]
                lines[i] = moved
            if inline:
                continue
            line = lines[i]
            m = JUMP.match(line)
            if m and m.group(1) == "call" and real(m.group(2)) in near:
                lines[i] = line.replace("call", "callw", 1)
                counts["near calls"] += 1
                continue
            if re.match(r"^ret$", text) and f.name in near:
                lines[i] = line.replace("ret", "retw", 1)
                counts["near returns"] += 1
                continue
            mnemonic = text.split()[0]
            if mnemonic.startswith("lea"):
                m = MEMORY.search(line)
                if (f.frame and m and m.group("base") == "%ebp" and not m.group("index")
                        and not m.group("seg") and re.fullmatch(r"-?\d*", m.group("disp"))):
                    lines[i] = line[:m.start()] + sixteen_bit_operand(m) + line[m.end():]
                    counts["frame LEAs"] += 1
                continue
            if mnemonic.startswith(("call", "jmp")) and "*" in text:
                continue  # an indirect call or jump: its operand is an address, left alone

            def short(m):
                new = sixteen_bit_operand(m)
                if new is None:
                    return m.group(0)
                counts["operands"] += 1
                return new
            lines[i] = MEMORY.sub(short, line)
    return "\n".join(lines), counts


def referenced_symbols(nm, objects):
    out = subprocess.run([nm, "-u", *objects], capture_output=True, text=True, check=True).stdout
    return {line.split()[-1] for line in out.splitlines() if line.strip() and ":" not in line}


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    keep = set()
    if "--keep-referenced-by" in argv:
        nm = argv[argv.index("--nm") + 1]
        keep = referenced_symbols(nm, argv[argv.index("--keep-referenced-by") + 1:])
    out, counts = rewrite(open(argv[1]).read(), keep)
    open(argv[2], "w").write(out)
    print("-- asmpass: " + ", ".join(f"{v} {k}" for k, v in counts.items()))


if __name__ == "__main__":
    main(sys.argv)
