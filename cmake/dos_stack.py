#!/usr/bin/env python3
# dos_stack.py - the worst-case depth of the calculator's own stack, from the call
# graphs gcc writes with -fcallgraph-info=su (one .ci file next to each object).
#
#   dos_stack.py MAP HOOK_STACK_SIZE RESERVE
#
# Reads the objects of the program from its link map, follows every call from
# KeyboardHook and prints the deepest chain. Fails when that depth plus RESERVE
# (the BIOS and other programs' interrupt handlers, which run on the same stack)
# exceeds HOOK_STACK_SIZE. The frames of gcc include the return address and the
# pushed arguments; the assembly of interrupts.S is counted by hand below.
import glob
import os
import re
import sys

ROOT = "_Z12KeyboardHookR9Registers"
RAISE = "_Z14RaiseInterrupthR9Registers"
# KeyboardHookStub on the calculator's stack: the 13 words copied from the
# caller, then EAX, ECX, EDX, FS, GS, SI before it calls KeyboardHook.
STUB_SWITCHED = 26 + 18
# RaiseInterrupt: its return address and pushes (26) and the INT frame (6). An
# INT 16h of the calculator comes back into the stub on this stack (INT frame and
# 11 pushed words: 28, then 18 more), into KeyboardHook (40 bytes with return
# address, checked against its own frame below) and its RaiseInterrupt of the
# previous handler (32): whatever the BIOS needs comes on top, in RESERVE.
RAISE_OWN = 26 + 6
REENTRY = 28 + 18


def read_graphs(objects):
    frames, calls, names, x87 = {}, {}, {}, set()
    for obj in objects:
        ci = os.path.splitext(obj)[0] + ".ci"
        if not os.path.exists(ci):
            sys.exit(f"dos_stack.py: no call graph {ci} (built without -fcallgraph-info=su?)")
        for line in open(ci):
            m = re.match(r'node: \{ title: "([^"]+)" label: "([^"]*)"', line)
            if m:
                size = re.search(r"\\n(\d+) bytes \(", m.group(2))
                if size:
                    frames[m.group(1)] = int(size.group(1))
                    names[m.group(1)] = m.group(2).split("\\n")[0]
                    if ci.endswith("maths.cpp.ci"):
                        x87.add(m.group(1))
                continue
            m = re.match(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"', line)
            if m:
                calls.setdefault(m.group(1), set()).add(m.group(2))
    return frames, calls, names, x87


def main():
    map_file, size, reserve = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    text = open(map_file).read()
    objects = sorted(set(re.findall(r"^LOAD (\S+\.cpp\.o)$", text, re.M)))
    frames, calls, names, x87 = read_graphs(objects)
    # The only indirect calls are those of ApplyExtended to the x87 functions.
    frames["__indirect_call"] = 0
    calls["__indirect_call"] = x87
    frames[RAISE] = RAISE_OWN + REENTRY + frames[ROOT] + RAISE_OWN
    names[RAISE] = "RaiseInterrupt, the hook re-entered and the previous handler's INT"

    # Deepest chain; a function may appear twice on it, which covers the one
    # recursion there is (CalcPopup inside FaultHandler inside CalcPopup).
    def deepest(f, path):
        if f not in frames:
            sys.exit(f"dos_stack.py: no stack size for {f}")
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
                 f"({depth} + {reserve} reserve)")


main()
