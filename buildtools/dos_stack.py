#!/usr/bin/env python3
# dos_stack.py - the worst-case depth of the calculator's own stack, from the call
# graphs gcc writes with -fcallgraph-info=su.
#
#   dos_stack.py NM ELF RESERVE GRAPH... [--objects OBJDUMP OBJECT...]
#   dos_stack.py --reach OBJDUMP OBJECT...
#   dos_stack.py --trapped GRAPH...
#   dos_stack.py --low OBJDUMP ELF
#
# GRAPH: a .ci file (of a link-time optimised program), or a link map, which
# stands for the .ci files next to the objects it names. Follows every call from
# KeyboardHook and prints the deepest chain. Fails when that depth plus RESERVE
# (the BIOS and other programs' interrupt handlers, which run on the same stack)
# exceeds the hook's stack, HookStackBottom to HookStackTop in ELF. The frames
# of gcc include the return address and the pushed arguments; the assembly of
# interrupts.S is counted from the table below.
#
# It also fails (and --trapped checks only this, GRAPH an object standing for
# its .ci) unless every chain of calls that reaches RaiseRunError passes
# through RunTrapped, which puts a trap in force before it calls anything: the
# program has no fallback for a run-time error without a trap
# (platform/dos/resident_run_error.cpp). A chain starts at a function that no
# function of the graph calls (the hook, the start-up code's entry); an
# indirect call, which the graph cannot follow, fails the check.
#
# With the program's objects (OBJECT, or --reach alone), it also walks what the
# code of each object refers to (calls, and data: its relocations) and fails
#   - when anything reached from the keyboard hook (its entry stub and
#     KeyboardHook) or from FaultHandler lies in the start-up part
#     (.startup*), which a resident program gives back to DOS;
#   - when anything reached from ShowHelp, the code that runs while the help
#     page is shown, uses the scratch storage (.noinit.scratch), which lies
#     over the help page's copy of the calculator's window.
# and, given the linked program too, when an instruction of its resident code
# (.text) addresses a fixed offset below 100h of its own segment (through DS,
# ES, SS or CS; FS and GS are the far accesses): the program segment prefix,
# which a copy of the resident part in upper memory leaves behind. Everything
# else the code reaches lies at 100h or above, where the linker script puts
# every object, or on the stack.
# The walk goes over the objects as compiled, before link-time optimisation
# inlines one function into another: what a function refers to does not
# change by that, and ShowHelp stays a root of its own. RaiseInterrupt's INT
# is not followed: a keyboard request of the calculator that comes back
# into the hook only passes on to the previous handler.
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


RUN_ERROR = "_Z13RaiseRunErrort"
TRAP_PREFIX = "_Z10RunTrapped"  # RunTrapped<Work, Recovery>, every instance
INDIRECT = "__indirect_call"


def untrapped_run_error(calls):
    """Why a run-time error could be raised with no trap in force, or None."""
    callers = {}
    for f, targets in calls.items():
        for g in targets:
            callers.setdefault(g, set()).add(f)
    if INDIRECT in callers:
        return ("an indirect call in " + ", ".join(demangled(sorted(callers[INDIRECT]))) +
                ": the trap check cannot follow it")
    if RUN_ERROR not in callers and RUN_ERROR not in calls:
        return "RaiseRunError is not a function of the call graph: the trap check cannot be made"
    # Back from RaiseRunError to a function that nothing calls, around RunTrapped.
    callee = {RUN_ERROR: None}
    queue = [RUN_ERROR]
    while queue:
        f = queue.pop(0)
        if not callers.get(f):
            chain = []
            while f:
                chain.append(f)
                f = callee[f]
            return ("a run-time error can be raised with no trap in force: " +
                    " -> ".join(demangled(chain)))
        for g in sorted(callers[f]):
            if g not in callee and not re.sub(r"^.*:", "", g).startswith(TRAP_PREFIX):
                callee[g] = f
                queue.append(g)
    return None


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


# The roots of the reach checks, and where their walks must not arrive.
RESIDENT_ROOTS = ["KeyboardHookStub", ROOT, "_Z12FaultHandlerv"]
HELP_ROOT = "_Z8ShowHelpv"
SYMBOL_LINE = re.compile(r"^([0-9a-f]+) (.{7}) (\S+)\t([0-9a-f]+)\s+(?:\.hidden\s+)?(\S+)$")
RELOCATION_LINE = re.compile(r"^[0-9a-f]+\s+R_386_\w+\s+(\S+)$")


class Objects:
    """The sections of the objects as nodes of a graph: a section refers to
    another when a relocation in it names a symbol defined there."""

    def __init__(self, objdump, paths):
        self.refs, self.functions = {}, {}
        local, defined, sections, relocations = {}, {}, {}, []
        for path in paths:
            out = subprocess.run([objdump, "-t", "-r", "-w", path], capture_output=True, text=True,
                                 check=True).stdout
            local[path], sections[path], section = {}, set(), None
            for line in out.splitlines():
                m = SYMBOL_LINE.match(line)
                if m:
                    flags, where, name = m.group(2), m.group(3), m.group(5)
                    if where.startswith("*"):
                        continue  # undefined, absolute, common
                    if "d" in flags:
                        sections[path].add(name)
                    elif flags[0] == "l":
                        local[path][name] = where
                    else:
                        defined[name] = (path, where)
                    if "F" in flags:
                        self.functions.setdefault((path, where), name)
                    continue
                m = re.match(r"^RELOCATION RECORDS FOR \[(\S+)\]:", line)
                if m:
                    section = m.group(1)
                    continue
                m = RELOCATION_LINE.match(line)
                if m and section:
                    relocations.append((path, section, re.split(r"[+-]0x", m.group(1))[0]))
        self.defined = defined
        for path, section, name in relocations:
            if name in sections[path]:
                target = (path, name)
            elif name in local[path]:
                target = (path, local[path][name])
            else:
                target = defined.get(name)  # None: a symbol of the linker script
            if target and target != (path, section):
                self.refs.setdefault((path, section), set()).add(target)

    def name(self, node):
        return self.functions.get(node, node[1])

    def walk(self, roots, bad):
        """The first chain of references from a root to a node for which
        bad(section) holds, or None."""
        parent = {}
        queue = [self.defined[r] for r in roots if r in self.defined]
        for node in queue:
            parent[node] = None
        while queue:
            node = queue.pop(0)
            if bad(node[1]):
                section, chain = node[1], []
                while node:
                    chain.append(self.name(node))
                    node = parent[node]
                chain = demangled(chain[::-1])
                return chain[:-1] + [f"{chain[-1]} (in {section})"] if chain[-1] != section else chain
            for target in sorted(self.refs.get(node, ())):
                if target not in parent:
                    parent[target] = node
                    queue.append(target)
        return None


def demangled(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    except OSError:
        return names
    lines = out.splitlines()
    return lines if len(lines) == len(names) else names


BRANCH = re.compile(r"^(?:call|jmp|j[a-z]+|loop[a-z]*)[wl]? +[0-9a-f]+ <")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(\S+)\s*(.*)$")
FAR_SEGMENTS = ("%fs", "%gs")


def operands(text):
    """The operands of an instruction as objdump writes them, split at the
    commas outside parentheses."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += {"(": 1, ")": -1}.get(c, 0)
        if c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    return parts + [text[start:]] if text else parts


LOW_FAILURE = ("dos_stack.py: resident code addresses the program segment prefix, which a copy "
               "in upper memory leaves behind:\n  ")


def low_offsets(objdump, elf):
    """The instructions of the resident code that address a fixed offset below
    100h of the program's own segment."""
    out = subprocess.run([objdump, "-d", "-M", "i8086", "-j", ".text", elf], capture_output=True,
                         text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        m = INSTRUCTION.match(line)
        if not m:
            continue
        mnemonic, rest = m.group(2), m.group(3).split("<")[0].strip()
        if mnemonic.startswith("lea") or BRANCH.match(f"{mnemonic} {rest} <"):
            continue
        for operand in operands(rest):
            operand = operand.strip().lstrip("*")
            segment, _, address = operand.rpartition(":")
            if segment in FAR_SEGMENTS or not re.fullmatch(r"-?0x[0-9a-f]+|[0-9]+", address):
                continue
            if int(address, 0) & 0xFFFF < 0x100:
                found.append(f"{m.group(1)}: {mnemonic} {rest}")
    return found


def check_reach(objdump, paths):
    """The two reach checks; returns the failures."""
    objects = Objects(objdump, paths)
    failures = []
    for root in (ROOT, HELP_ROOT):
        if root not in objects.defined:
            failures.append(f"no function {root} in the objects: the reach checks need it")
    chain = objects.walk(RESIDENT_ROOTS, lambda section: section.startswith(".startup"))
    if chain:
        failures.append("resident code reaches the start-up part, which DOS gets back: "
                        + " -> ".join(chain))
    chain = objects.walk([HELP_ROOT], lambda section: section.startswith(".noinit.scratch"))
    if chain:
        failures.append("the help page's code uses the scratch storage laid over its copy of the "
                        "window: " + " -> ".join(chain))
    return failures


def main():
    args = sys.argv[1:]
    objects = []
    if "--objects" in args:
        at = args.index("--objects")
        objects, args = args[at + 1:], args[:at]
    if args and args[0] == "--reach":
        objects, args = args[1:], []
    if args and args[0] == "--low":
        low = low_offsets(args[1], args[2])
        if low:
            sys.exit(LOW_FAILURE + "\n  ".join(low))
        print("-- resident code: no fixed offset below 100h of its segment")
        return
    if args and args[0] == "--trapped":
        graphs = [os.path.splitext(a)[0] + ".ci" if a.endswith(".o") else a for a in args[1:]]
        failure = untrapped_run_error(read_graphs(graph_files(graphs))[1])
        if failure:
            sys.exit("dos_stack.py: " + failure)
        print("-- run-time errors: raised under a trap alone")
        return
    if objects:
        failures = check_reach(objects[0], objects[1:])
        if failures:
            sys.exit("dos_stack.py: " + "\n  ".join(failures))
        print(f"-- resident reach: nothing from the hook or the fault handler in the start-up part, "
              f"no scratch storage from the help page ({len(objects) - 1} objects)")
    if not args:
        return
    nm, elf, reserve = args[0], args[1], int(args[2])
    if objects:
        low = low_offsets(objects[0], elf)
        if low:
            sys.exit(LOW_FAILURE + "\n  ".join(low))
        print("-- resident code: no fixed offset below 100h of its segment")
    frames, calls, names = read_graphs(graph_files(args[3:]))
    failure = untrapped_run_error(calls)
    if failure:
        sys.exit("dos_stack.py: " + failure)
    print("-- run-time errors: raised under a trap alone (RunTrapped on every chain to RaiseRunError)")
    address, same = read_symbols(nm, elf)
    size = address["HookStackTop"] - address["HookStackBottom"]
    # Start-up puts the hook into vector 16h just before it ends: a keyboard
    # request then must not switch to a stack over the start-up code that still
    # runs (.startup.tail).
    if address["HookStackBottom"] < address["__startup_tail_end"]:
        sys.exit("dos_stack.py: the calculator's stack overlaps the end of the start-up run")
    frames[RAISE] = RAISE_OWN + REENTRY + frames[ROOT] + RAISE_OWN
    names[RAISE] = "RaiseInterrupt, the hook re-entered and the previous handler's INT"

    # Deepest chain; a function may appear twice on it, which covers a
    # recursion should one appear (there is none: the pop-up that FaultHandler
    # carries on runs in the frame of the trap, below RunTrapped).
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
