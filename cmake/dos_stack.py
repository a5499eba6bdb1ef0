#!/usr/bin/env python3
# dos_stack.py - the worst-case depth of the calculator's own stack, from the call
# graphs gcc writes with -fcallgraph-info=su.
#
#   dos_stack.py NM ELF HOOK_STACK_SIZE RESERVE GRAPH...
#
# GRAPH: a .ci file (of a link-time optimised program), or a link map, which
# stands for the .ci files next to the objects it names. Follows every call from
# KeyboardHook and prints the deepest chain. Fails when that depth plus RESERVE
# (the BIOS and other programs' interrupt handlers, which run on the same stack)
# exceeds HOOK_STACK_SIZE. The frames of gcc include the return address and the
# pushed arguments; the assembly of interrupts.S is counted by hand below.
import os
import re
import subprocess
import sys

ROOT = "_Z12KeyboardHookR9Registers"
RAISE = "_Z14RaiseInterrupthR9Registers"
# KeyboardHookStub on the calculator's stack: the 13 words copied from the
# caller, then EAX, ECX, EDX, FS, GS, SI before it calls KeyboardHook.
STUB_SWITCHED = 26 + 18
# RaiseInterrupt: its return address and pushes (26), the handler's address (4)
# and the interrupt frame it builds (6). An INT 16h of the calculator comes back
# into the stub on this stack (INT frame and 11 pushed words: 28, then 18 more),
# into KeyboardHook and its RaiseInterrupt of the previous handler: whatever the
# BIOS needs comes on top, in RESERVE.
RAISE_OWN = 26 + 4 + 6
REENTRY = 28 + 18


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
    nm, elf, size, reserve = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    frames, calls, names = read_graphs(graph_files(sys.argv[5:]))
    address, same = read_symbols(nm, elf)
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
