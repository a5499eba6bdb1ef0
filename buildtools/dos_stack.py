#!/usr/bin/env python3
# dos_stack.py - the worst-case depth of the calculator's own stack, from the call
# graphs gcc writes with -fcallgraph-info=su.
#
#   dos_stack.py NM ELF RESERVE GRAPH...
#
# GRAPH: a .ci file (of a link-time optimised program), or a link map, which
# stands for the .ci files next to the objects it names. Follows every call from
# KeyboardHook and prints the deepest chain. Fails when that depth plus RESERVE
# (the BIOS and other programs' interrupt handlers, which run on the same stack)
# exceeds the hook's stack, HookStackBottom to HookStackTop in ELF. The frames
# of gcc include the return address and the pushed arguments; the assembly of
# interrupts.S is counted from the table below.
import os
import re
import subprocess
import sys

ROOT = "_Z12KeyboardHookR9Registers"
RAISE = "_Z14RaiseInterrupthR9Registers"
# What the assembly of interrupts.S puts on the stack, push by push, in bytes.
INTERRUPT_FRAME = [("FLAGS", 2), ("CS", 2), ("IP", 2)]
# KeyboardHookStub, down to its call of KeyboardHook: the scratch word (BP),
# the Registers struct (RegistersSize of layout.h), the upper halves of EAX,
# ECX and EDX, and FS, GS and the switch flag (SI).
STUB_PUSHES = [("BP", 2), ("Registers", 20), ("EAX", 4), ("ECX", 4), ("EDX", 4), ("FS", 2), ("GS", 2),
        ("SI", 2)]
# RaiseInterrupt: the 32-bit return address, EBP, EBX, ESI, EDI, ES, DS and
# &regs, the handler's address, and the interrupt frame it builds for the
# handler's IRET.
RAISE_PUSHES = [("return address", 4), ("EBP", 4), ("EBX", 4), ("ESI", 4), ("EDI", 4), ("ES", 2), ("DS", 2),
         ("&regs", 2), ("handler", 4)] + INTERRUPT_FRAME


def total(pushes):
    return sum(size for _, size in pushes)


# Switching, the stub copies the caller's frame but its FLAGS (IP, CS, BP, the
# Registers: 13 words) to the calculator's stack and goes on there.
STUB_SWITCHED = total(INTERRUPT_FRAME[1:]) + total(STUB_PUSHES)
RAISE_OWN = total(RAISE_PUSHES)
# An INT 16h of the calculator comes back into the stub on this stack (the
# whole frame, no switch), into KeyboardHook and its RaiseInterrupt of the
# previous handler: whatever the BIOS needs comes on top, in RESERVE.
REENTRY = total(INTERRUPT_FRAME) + total(STUB_PUSHES)


def graph_files(args):
    files = []
    for path in args:
        if path.endswith(".map"):
            objects = sorted(set(re.findall(r"^LOAD (\S+\.cpp\.o)$", open(path).read(), re.M)))
            files += [os.path.splitext(obj)[0] + ".ci" for obj in objects]
        else:
            files.append(path)
    for ci in files:
        if not os.path.exists(ci):
            sys.exit(f"dos_stack.py: no call graph {ci} (built without -fcallgraph-info=su?)")
    return files


def read_graphs(files):
    frames, calls, names = {}, {}, {}

    def symbol(title):  # local names of a link-time unit carry its object's name
        return re.sub(r"^.*\.o:", "", title)

    for ci in files:
        for line in open(ci):
            m = re.match(r'node: \{ title: "([^"]+)" label: "([^"]*)"', line)
            if m:
                size = re.search(r"\\n(\d+) bytes \(", m.group(2))
                if size:
                    f = symbol(m.group(1))
                    frames[f] = int(size.group(1))
                    names[f] = m.group(2).split("\\n")[0]
                continue
            m = re.match(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"', line)
            if m:
                calls.setdefault(symbol(m.group(1)), set()).add(symbol(m.group(2)))
    return frames, calls, names


def read_symbols(nm, elf):
    """The address of each symbol of the program, and each symbol with the
    others at its address (folded copies)."""
    address, at = {}, {}
    for line in subprocess.run([nm, elf], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3:
            address[parts[2]] = int(parts[0], 16)
            at.setdefault(parts[0], []).append(parts[2])
    return address, {name: names for names in at.values() for name in names}


def main():
    nm, elf, reserve = sys.argv[1], sys.argv[2], int(sys.argv[3])
    frames, calls, names = read_graphs(graph_files(sys.argv[4:]))
    address, same = read_symbols(nm, elf)
    size = address["HookStackTop"] - address["HookStackBottom"]
    # Start-up puts the hook into vector 16h just before it ends: a keyboard
    # request then must not switch to a stack over the start-up code that still
    # runs (.startup.tail).
    if address["HookStackBottom"] < address["__startup_tail_end"]:
        sys.exit("dos_stack.py: the calculator's stack overlaps the end of the start-up run")
    frames[RAISE] = RAISE_OWN + REENTRY + frames[ROOT] + RAISE_OWN
    names[RAISE] = "RaiseInterrupt, the hook re-entered and the previous handler's INT"

    # Deepest chain; a function may appear twice on it, which covers the one
    # recursion there is (CalcPopup inside FaultHandler inside CalcPopup).
    def deepest(f, path):
        if f not in frames:
            known = [g for g in same.get(f, []) if g in frames]
            if not known:
                sys.exit(f"dos_stack.py: no stack size for {f}")
            frames[f], names[f], calls[f] = frames[known[0]], names[known[0]], calls.get(known[0], set())
        best = (0, [])
        for g in calls.get(f, ()):
            if path.count(g) < 2:
                d, p = deepest(g, path + [g])
                best = max(best, (d, p))
        return frames[f] + best[0], [f] + best[1]

    depth, chain = deepest(ROOT, [ROOT])
    depth += STUB_SWITCHED
    print(f"-- hook stack: worst case {depth} bytes + {reserve} reserve of {size}:")
    total = STUB_SWITCHED
    for f in chain:
        total += frames[f]
        print(f"--   {total:5} {frames[f]:4}  {names.get(f, f)}")
    if depth + reserve > size:
        sys.exit(f"dos_stack.py: the hook's stack of {size} bytes is too small "
                 f"({depth} + {reserve} reserve): HookStackSize in platform/dos/layout.h "
                 f"must be {depth + reserve}")
    if depth + reserve < size:
        print(f"-- hook stack: {size - depth - reserve} bytes more than needed "
              f"(HookStackSize {depth + reserve} would do)")


main()
