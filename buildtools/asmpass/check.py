#!/usr/bin/env python3
"""check.py - proves the rewrite of asmpass.py on what the assembler and the
linker made of it; fails (exit status 1, the reasons printed) otherwise.

    check.py [--objdump OBJDUMP] [--nm NM] BEFORE.o AFTER.o PROGRAM.elf [ASM.o ...]

BEFORE.o, AFTER.o: the LTO's assembly as gcc wrote it and as asmpass.py left
it, each assembled; PROGRAM.elf: AFTER.o linked; ASM.o: the objects of
assembly sources linked with it.

1. Instruction for instruction, AFTER.o is BEFORE.o but for these changes: a
   memory operand on the same registers' lower halves with the same
   displacement modulo 10000h (for a LEA, only on BP, in a function that set
   up BP as its frame pointer); a 32-bit direct call become a 16-bit one to the
   same target; a 32-bit return become a 16-bit one; in a function entered by
   16-bit calls that begins with the frame prologue, every operand from EBP+8
   up two bytes lower (its arguments, above a 2-byte return address). Branches
   go to the same instructions, relocations name the same symbols.
2. In PROGRAM.elf every function returns one way (all 16-bit or all 32-bit),
   by returns the check decodes; every direct call and tail jump lands on the
   start of a function that returns the way the call came (16-bit calls on
   functions of the program only; assembly functions are all called 32-bit).
   A function returning 16-bit or called 16-bit jumps out of itself only to
   the start of a function whose return width is known: no indirect jump, no
   tail jump to an assembly routine or into the middle of a function.
3. A function returning 16-bit or called 16-bit reads its arguments only
   through BP, set up as frame pointer first: no BP-based operand at BP+4 or
   BP+5 (the return address), no other use of BP's or SP's value than the
   frame and stack moves, SP-based operands and copies of SP only where SP
   stands realigned (rounded down at the start, not yet set back from BP);
   without the frame prologue first, no BP-based operand from BP+4 up and no
   use of SP.
4. A function whose address is taken, or that an assembly object refers to,
   returns 32-bit.
"""

import re
import subprocess
import sys

INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$")
RELOCATION = re.compile(r"^\s*([0-9a-f]+): (R_386_\w+)\s+(\S+)$")
SECTION = re.compile(r"^Disassembly of section (\S+):$")
LABEL = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INLINE_RELOCATION = re.compile(r"\t([0-9a-f]+): (R_386_\w+)\s+(\S+)")
MEMORY = re.compile(r"(%[cdefgs]s:)?([-0-9a-fx]*)\(([^)]*)\)")
WIDE = {"%bx": "%ebx", "%si": "%esi", "%di": "%edi", "%bp": "%ebp"}


class Insn:
    def __init__(self, address, raw, text):
        self.address, self.bytes, self.text = address, raw.split(), text.strip()
        self.relocations = []

    @property
    def mnemonic(self):
        words = [w for w in self.text.split() if w not in ("addr32", "data32", "rep", "repz", "repnz")]
        return words[0] if words else ""


def disassemble(objdump, path, relocations=True):
    """{section/function: [Insn]} of a file read as 16-bit code."""
    args = [objdump, "-d", "-w", "-M", "i8086"] + (["-r"] if relocations else []) + [path]
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    functions, current, section = {}, None, None
    for line in out.splitlines():
        m = SECTION.match(line)
        if m:
            section = m.group(1)
            continue
        m = LABEL.match(line)
        if m and section:
            current = functions.setdefault(f"{section}/{m.group(1)}", [])
            continue
        m = INSTRUCTION.match(line)
        if m and current is not None:
            text, *relocs = INLINE_RELOCATION.split(m.group(3))
            insn = Insn(int(m.group(1), 16), m.group(2), text)
            for k in range(0, len(relocs) - 2, 4):
                insn.relocations.append((int(relocs[k], 16), relocs[k + 1], relocs[k + 2]))
            current.append(insn)
            continue
        m = RELOCATION.match(line)
        if m and current:
            current[-1].relocations.append((int(m.group(1), 16), m.group(2), m.group(3)))
    return functions


def signed16(text):
    value = int(text, 16) if text.lstrip("-").startswith("0x") else int(text or "0")
    return value % 0x10000


def normal_operand(m):
    """A memory operand as its segment, displacement modulo 10000h and the set of
    its registers, widened: 32-bit addressing takes SS by default when the base
    is EBP or ESP, 16-bit addressing whenever BP is in."""
    named = [r for r in m.group(3).split(",") if r]
    if len(named) == 3 and named[2] == "1":
        named = named[:2]
    if m.group(1):
        segment = m.group(1)
    elif any(r in WIDE for r in named):
        segment = "%ss:" if "%bp" in named else "%ds:"
    else:
        segment = "%ss:" if named and named[0] in ("%ebp", "%esp") else "%ds:"
    regs = sorted(WIDE.get(r, r) for r in named) if len(named) == 2 else [WIDE.get(r, r) for r in named]
    return f"{segment}{signed16(m.group(2))}({','.join(regs)})"


def normal(insn, section, index_of):
    """The instruction with every difference that the rewrite may make taken out:
    registers of memory operands widened, displacements modulo 10000h, call and
    return widths, branch targets and addresses in the section as instruction
    numbers, relocations as names."""
    mnemonic = insn.mnemonic
    text = insn.text
    for prefix in ("addr32 ", "data32 "):
        text = text.replace(prefix, "")
    if mnemonic in ("call", "callw", "calll", "ret", "retw", "retl"):
        text = re.sub(r"^(call|ret)[wl]?", r"\1", text)
    if mnemonic.startswith(("j", "call")) and "*" not in text:
        words = text.split()
        label = re.search(r"<([^>+]+)(\+0x[0-9a-f]+)?>", text)
        if insn.relocations and not insn.relocations[0][2].startswith(section):
            return f"{words[0]} {insn.relocations[0][2].split('-')[0]}"
        if label and not label.group(2):
            return f"{words[0]} {label.group(1)}"
        if len(words) > 1 and re.fullmatch(r"[0-9a-f]+", words[1]):
            return f"{words[0]} @{index_of.get(int(words[1], 16), words[1])}"
        return text
    text = text.split("#")[0].strip()
    text = MEMORY.sub(normal_operand, text)
    names = []
    for _, _, name in insn.relocations:
        name = name.split("-")[0]
        if name == section:
            # An address in the section itself (a label's): its instruction.
            m = re.search(r"\$0x([0-9a-f]+)", text)
            if m:
                text = text.replace(m.group(0), f"$@{index_of.get(int(m.group(1), 16), '?')}")
        names.append(name)
    return text + (" " + ",".join(sorted(names)) if names else "")


def moved_arguments(insn):
    """insn with its EBP-based operands from EBP+8 up two bytes lower, or None
    when it has none."""
    def move(m):
        regs = m.group(3).split(",")
        disp = m.group(2)
        if regs[0] in ("%ebp", "%bp") and disp.startswith("0x") and int(disp, 16) >= 8:
            return f"{m.group(1) or ''}{hex(int(disp, 16) - 2)}({m.group(3)})"
        return m.group(0)
    text = MEMORY.sub(move, insn.text)
    if text == insn.text:
        return None
    moved = Insn(insn.address, " ".join(insn.bytes), text)
    moved.relocations = insn.relocations
    return moved


def starts_frame(insns):
    return len(insns) >= 2 and insns[0].bytes == ["66", "55"] and insns[1].bytes == ["66", "89", "e5"]


def compare(before, after, failures):
    """Check 1; returns the functions whose returns became 16-bit."""
    near = set()

    def index(functions, section):
        insns = [i for key, f in functions.items() if key.split("/", 1)[0] == section for i in f]
        return {insn.address: n for n, insn in enumerate(insns)}

    # The functions entered by a 16-bit call or returning 16-bit.
    called16 = set()
    for key, old in before.items():
        for a, b in zip(old, after.get(key, [])):
            if b.bytes[:1] == ["e8"] and a.bytes[:2] == ["66", "e8"]:
                target = b.relocations[0][2] if b.relocations else (re.findall(r"<([^>+]+)>", b.text) or [""])[0]
                called16.add(target.split("-")[0].replace(".text.", "", 1))
            elif a.mnemonic.startswith("ret") and a.bytes != b.bytes:
                called16.add(key.split("/", 1)[1])
    indexes = {}
    for key, old in before.items():
        section = key.split("/", 1)[0]
        if section not in indexes:
            indexes[section] = (index(before, section), index(after, section))
        old_index, new_index = indexes[section]
        new = after.get(key)
        if new is None or len(new) != len(old):
            failures.append(f"{key}: not the same instructions before and after the rewrite")
            continue
        frame = starts_frame(old)
        # Called 16-bit, a function with the frame prologue first finds its
        # arguments two bytes lower: EBP+8.. became BP+6..
        returns16 = key.split("/", 1)[1] in called16
        for a, b in zip(old, new):
            if a.bytes == b.bytes and not a.relocations and not b.relocations:
                continue
            expected = (moved_arguments(a) or a) if returns16 and frame else a
            if normal(expected, section, old_index) != normal(b, section, new_index):
                failures.append(f"{key}: '{a.text}' became '{b.text}'")
                continue
            if a.mnemonic.startswith("ret") and a.bytes != b.bytes:
                if not (a.bytes[:1] == ["66"] and b.bytes == a.bytes[1:]):
                    failures.append(f"{key}: return '{a.text}' became '{b.text}'")
                near.add(key.split("/", 1)[1])
            elif a.mnemonic.startswith("lea") and a.text != b.text:
                m = MEMORY.search(b.text)
                if not (frame and m and m.group(3) == "%bp" and not m.group(1)
                        and not b.relocations):
                    failures.append(f"{key}: LEA '{a.text}' became '{b.text}' outside a frame")
    return near


def functions_of(nm, path):
    """{address: name} and {name: (address, size)} of the functions in a program."""
    out = subprocess.run([nm, "-S", "--defined-only", path], capture_output=True, text=True,
                         check=True).stdout
    at, sized = {}, {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "tTW":
            sized[parts[3]] = (int(parts[0], 16), int(parts[1], 16))
            at.setdefault(int(parts[0], 16), parts[3])
        elif len(parts) == 3 and parts[1] in "tT":
            at.setdefault(int(parts[0], 16), parts[2])
    return at, sized


def return_width(insn):
    if insn.bytes[:1] in (["c3"], ["c2"]):
        return 16
    if insn.bytes[:2] in (["66", "c3"], ["66", "c2"]):
        return 32
    return None


STACK_MOVES = re.compile(r"(push|pop)\s+%ebp|mov\s+%esp,%ebp|mov\s+%ebp,%esp|leave[wl]?|"
                         r"(sub|add|and)\s+\$0x[0-9a-f]+,%esp|lea\s+-0x[0-9a-f]+\(%e?bp\),%esp|"
                         r"mov\s+%ebp,-0x[0-9a-f]+\(%e?bp\)")


REALIGN = re.compile(r"and\s+\$0xf+[0-9a-f]*,%esp")
RESTORE = re.compile(r"lea\s+-0x[0-9a-f]+\(%e?bp\),%esp|mov\s+%ebp,%esp|leave[wl]?")


def realigned_at(insns, frame):
    """For each instruction, whether ESP stands realigned there: the
    straight-line start of the function (before any branch or branch target)
    rounds ESP down, and nothing since has set it back from BP. From there the
    arguments lie at a distance only known at run time: no offset from ESP, or
    from a copy of it, reaches one."""
    words = [insn.text.split() for insn in insns]
    targets = {int(w[1], 16) for insn, w in zip(insns, words) if insn.mnemonic.startswith(("j", "loop"))
               and len(w) > 1 and re.fullmatch(r"[0-9a-f]+", w[1])}
    realigned, now, start, marks = False, False, True, []
    for insn in insns:
        text = insn.text.split("#")[0].strip()
        if insn.address in targets:
            start, now = False, realigned
        if start and frame and REALIGN.fullmatch(text):
            realigned = now = True
        elif RESTORE.fullmatch(text):
            now = False
        if insn.mnemonic.startswith(("j", "loop", "call", "ret", "lret", "iret")):
            start = False
        marks.append(now)
    return marks


def reads_above_return(insns):
    """Check 3 on one function's instructions: the first that may read above
    the return address, or None. Arguments are reached through SP or BP only;
    with the frame prologue first, through BP only, and SP or a copy of it
    addresses nothing but where SP stands realigned in the frame."""
    frame = starts_frame(insns)
    for insn, realigned in zip(insns, realigned_at(insns, frame)):
        text = insn.text.split("#")[0].strip()
        if STACK_MOVES.fullmatch(text) or not re.search(r"%e?[sb]p\b", text):
            continue
        if realigned and re.fullmatch(r"mov\s+%esp,%e[a-z]{2}", text):
            continue  # the address of a local or of outgoing arguments
        for m in MEMORY.finditer(text):
            regs = m.group(3).split(",")
            if "%esp" in regs or "%sp" in regs:
                if not realigned or regs[0] not in ("%esp", "%sp"):
                    return insn
            if "%bp" in regs or "%ebp" in regs:
                disp = m.group(2)
                value = int(disp, 16) if disp.lstrip("-").startswith("0x") else int(disp or 0)
                indexed = len([r for r in regs if r != "1"]) > 1
                # From BP+6 up: the arguments above a 16-bit return address.
                if (indexed and value >= 0) or 4 <= value < 6 or (value >= 6 and not frame):
                    return insn
        if re.search(r"%e?[sb]p\b", MEMORY.sub("", text)):
            return insn
    return None


def leaves_for_unknown_return(insns, extent, at, sized, width):
    """What of a 16-bit function's jumps may return for it in a way the check
    does not know, or None: an indirect jump, or a jump out of the function to
    anything but the start of a function whose return width is known (an
    assembly routine has none: it is called 32-bit). Where the width is known
    and the other one, check 2 reports it."""
    start, size = extent
    for insn in insns:
        if not insn.mnemonic.startswith("j"):
            continue
        words = insn.text.split()
        if "*" in insn.text or len(words) < 2 or not re.fullmatch(r"[0-9a-f]+", words[1]):
            return f"jumps to an address it cannot know: '{insn.text}'"
        target = int(words[1], 16)
        if start <= target < start + size:
            continue
        callee = at.get(target)
        if callee not in sized or width[callee] is None:
            return f"its tail jump '{insn.text}' lands where the return width is not known"
    return None


def check_program(objdump, nm, elf, near_sections, relocated, failures):
    """Checks 2 to 4 on the linked program."""
    at, sized = functions_of(nm, elf)
    code = [i for key, insns in disassemble(objdump, elf, relocations=False).items()
            if key.split("/", 1)[0] in (".text", ".startup") for i in insns]
    width, body = {}, {}
    for name, (start, size) in sized.items():
        body[name] = [i for i in code if start <= i.address < start + size]
        for insn in body[name]:
            if insn.mnemonic in ("ret", "retw", "retl") and return_width(insn) is None:
                failures.append(f"{name}: a return whose width the check cannot decode: '{insn.text}'")
        widths = {return_width(i) for i in body[name]} - {None}
        if len(widths) > 1:
            failures.append(f"{name}: returns both 16-bit and 32-bit")
        width[name] = widths.pop() if len(widths) == 1 else None
    # A function that ends only in tail jumps returns the way its targets do.
    tails = {}
    for name, (start, size) in sized.items():
        for insn in body[name]:
            words = insn.text.split()
            if insn.mnemonic.startswith("j") and len(words) > 1 and re.fullmatch(r"[0-9a-f]+", words[1]):
                callee = at.get(int(words[1], 16))
                if callee in sized and callee != name:
                    tails.setdefault(name, set()).add(callee)
    for _ in range(len(sized)):
        for name in sized:
            if width[name] is None:
                found = {width[g] for g in tails.get(name, ())} - {None}
                if len(found) == 1:
                    width[name] = found.pop()
    near = {f for f, w in width.items() if w == 16}
    called16, called32 = set(), set()
    for name, (start, size) in sized.items():
        for insn in body[name]:
            call = insn.bytes[:1] == ["e8"] or insn.bytes[:2] == ["66", "e8"]
            jump = insn.mnemonic.startswith("j") and "*" not in insn.text
            if not (call or jump):
                if insn.mnemonic.startswith("call") and insn.bytes[:1] == ["ff"]:
                    failures.append(f"{name}: 16-bit indirect call '{insn.text}'")
                continue
            target = int(insn.text.split()[1], 16) if re.fullmatch(r"[0-9a-f]+", insn.text.split()[1]) else None
            if target is None:
                continue
            callee = at.get(target)
            if jump:
                if (callee and callee != name and callee in width and None not in (width[callee], width[name])
                        and width[callee] != width[name]):
                    failures.append(f"{name}: tail jump to {callee}, which returns another way")
                continue
            calls16 = insn.bytes[0] == "e8"
            if callee in sized:
                (called16 if calls16 else called32).add(callee)
            if callee is None:
                failures.append(f"{name}: call at {insn.address:04x} lands inside a function")
            elif callee not in sized:
                if calls16:
                    failures.append(f"{name}: 16-bit call of the assembly function {callee}")
            elif width[callee] is not None and width[callee] != (16 if calls16 else 32):
                failures.append(f"{name}: {16 if calls16 else 32}-bit call of {callee}, "
                                f"which returns {width[callee]}-bit")
    for f in sorted(called16 & called32):
        failures.append(f"{f}: called both 16-bit and 32-bit")
    for f in sorted(near | called16):
        bad = reads_above_return(body[f])
        if bad:
            failures.append(f"{f} returns 16-bit but may read its arguments: '{bad.text}'")
    for f in sorted(near | called16):
        bad = leaves_for_unknown_return(body[f], sized[f], at, sized, width)
        if bad:
            failures.append(f"{f} returns 16-bit or is called so, but {bad}")
    for f in relocated:
        if f in near:
            failures.append(f"{f}: its address is taken or assembly refers to it, yet it returns 16-bit")
    missing = set(near_sections) - near
    for f in sorted(missing):
        if f in sized and width[f] != 16:
            failures.append(f"{f}: rewritten to return 16-bit, but the program's does not")
    return len(near)


def labels_inside(code, section, offset):
    """Whether the relocation at offset of section names an address inside the
    section's function rather than its start: the value the instruction holds."""
    for key, insns in code.items():
        if key.split("/", 1)[0] != section:
            continue
        for insn in insns:
            if insn.address <= offset < insn.address + len(insn.bytes):
                m = re.search(r"\$0x([0-9a-f]+)", insn.text)
                return bool(m) and int(m.group(1), 16) != 0
    return False


def referenced(objdump, paths, own, own_code):
    """Functions of AFTER.o named by a relocation that is not a direct call or
    jump of AFTER.o itself: addresses taken, and references from assembly."""
    names = set()
    for path in paths:
        out = subprocess.run([objdump, "-r", "-w", path], capture_output=True, text=True, check=True).stdout
        section = None
        for line in out.splitlines():
            m = re.match(r"^RELOCATION RECORDS FOR \[(\S+)\]:", line)
            if m:
                section = m.group(1)
                continue
            m = re.match(r"^([0-9a-f]+)\s+(R_386_\w+)\s+(\S+)$", line)
            if not m:
                continue
            symbol = m.group(3).split("+")[0].split("-")[0]
            if symbol.startswith(".text."):
                symbol = symbol[len(".text."):]
            pc_relative = m.group(2) in ("R_386_PC16", "R_386_PC32")
            if path == own and pc_relative and section and section.startswith((".text", ".startup")):
                continue  # a call or jump: check 2 sees where it lands
            if path == own and m.group(3) == section and labels_inside(own_code, section, int(m.group(1), 16)):
                continue  # a label inside the function (a fault trap's), not its address
            names.add(symbol)
    return names


def main(argv):
    args = list(argv[1:])
    objdump, nm = "objdump", "nm"
    if "--objdump" in args:
        i = args.index("--objdump")
        objdump = args.pop(i + 1)
        args.pop(i)
    if "--nm" in args:
        i = args.index("--nm")
        nm = args.pop(i + 1)
        args.pop(i)
    if len(args) < 3:
        sys.exit(__doc__)
    before_o, after_o, elf, asm = args[0], args[1], args[2], args[3:]
    failures = []
    before, after = disassemble(objdump, before_o), disassemble(objdump, after_o)
    near_sections = compare(before, after, failures)
    relocated = referenced(objdump, [after_o] + asm, after_o, after)
    near = check_program(objdump, nm, elf, near_sections, relocated, failures)
    if failures:
        print("asmpass check failed:\n  " + "\n  ".join(failures[:40]), file=sys.stderr)
        return 1
    print(f"-- asmpass check: {sum(len(v) for v in after.values())} instructions match the "
          f"compiler's; {near} functions called and returning 16-bit, each call lands as it returns")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
