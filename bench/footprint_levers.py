#!/usr/bin/env python3
"""footprint_levers.py - what each lever on ZENTROX.COM's resident size does on
today's tree: rebuilds ZENTROX.COM once with each lever toggled (a flag taken
left out, a flag left out taken, the assembly post-pass off) and writes
bench/footprint_levers.txt, a table of each lever, the resident size with and
without it, and whether the build takes it. History is git's.

    bench/footprint_levers.py --source SRC --work FOLDER [--cmake cmake] [--jobs N]

The resident size is the link's, as a copy in upper memory keeps it
(__resident_end less the PSP, which the copy leaves behind; the footprint
target finds it equal to what DOS keeps), with the calculator's stack at each build's own
worst case plus the reserve: a lever that deepens the stack costs that too.
Each build is a configuration of FOLDER with ZENTROX_DOS_EXTRA_FLAGS (gcc takes
the last of two contrary flags); it takes minutes. Not a test."""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "footprint_levers.txt")
RESERVE = 768
PSP_BYTES = 256

# (lever, what it does, taken by the build, what toggles it: extra flags or
# cmake options)
LEVERS = [
    ("-Oz", "optimise for size first (against -Os)", True, ["-Os"]),
    ("assembly post-pass", "16-bit operands, frame LEAs and near calls (buildtools/asmpass)", True,
     ["cmake:-DZENTROX_ASMPASS=OFF"]),
    ("-fno-inline-small-functions", "small functions called, not copied into each caller", True,
     ["-finline-small-functions"]),
    ("-fno-jump-tables", "a switch as compares, no table of 32-bit addresses", True, ["-fjump-tables"]),
    ("-mincoming-stack-boundary=3", "no stack realignment for 8-byte locals", True,
     ["-mincoming-stack-boundary=2"]),
    ("-malign-data=abi", "arrays aligned as their type, not to 32 bytes", True, ["-malign-data=compat"]),
    ("-mregparm=3", "three arguments in registers (against -mregparm=2)", True, ["-mregparm=2"]),
    ("-fno-if-conversion", "branches kept", True, ["-fif-conversion"]),
    ("-fno-tree-loop-im", "values computed where the source computes them", True, ["-ftree-loop-im"]),
    ("-fno-move-loop-invariants", "loop invariants left in the loop", True, ["-fmove-loop-invariants"]),
    ("-fno-tree-sra", "aggregates not split into scalars", True, ["-ftree-sra"]),
    ("-fno-tree-tail-merge", "no merging of equal tails", True, ["-ftree-tail-merge"]),
    ("-fno-expensive-optimizations", "fewer minor rewrites", True, ["-fexpensive-optimizations"]),
    ("-fno-tree-slsr", "no straight-line strength reduction", True, ["-ftree-slsr"]),
    ("-freg-struct-return", "small structures returned in registers", True, ["-fpcc-struct-return"]),
    ("-fno-shrink-wrap", "prologues at the entry", True, ["-fshrink-wrap"]),
    ("-fomit-frame-pointer", "frameless functions (their frame through ESP: no 16-bit form)", False,
     ["-fomit-frame-pointer"]),
    ("-fno-ipa-cp", "no constant propagation across calls", False, ["-fno-ipa-cp"]),
    ("-fno-inline-functions-called-once", "functions called once stay functions", False,
     ["-fno-inline-functions-called-once"]),
    ("-fno-ipa-icf", "identical functions not folded", False, ["-fno-ipa-icf"]),
    ("-fno-gcse", "no global common subexpressions", False, ["-fno-gcse"]),
    ("-fno-optimize-sibling-calls", "no tail calls", False, ["-fno-optimize-sibling-calls"]),
    ("-fno-code-hoisting", "no code hoisting", False, ["-fno-code-hoisting"]),
    ("-fno-caller-saves", "no caller-saved registers across calls", False, ["-fno-caller-saves"]),
    ("-fno-thread-jumps", "no jump threading", False, ["-fno-thread-jumps"]),
    ("-fconserve-stack", "smaller frames", False, ["-fconserve-stack"]),
    ("-fno-tree-dominator-opts", "no dominator-based rewriting", False, ["-fno-tree-dominator-opts"]),
    ("-fno-early-inlining", "no inlining before the whole-program passes", False,
     ["-fno-early-inlining"]),
]


def run(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def build(a, toggle):
    """The resident bytes of ZENTROX.COM built with the toggle, its stack at the
    build's worst case plus the reserve; None when it does not build."""
    flags = [t for t in toggle if not t.startswith("cmake:")]
    options = [t[len("cmake:"):] for t in toggle if t.startswith("cmake:")]
    configure = [a.cmake, "-S", a.source, "-B", a.work, "-DZENTROX_DOSBOX_TESTS=OFF",
                 "-DZENTROX_ASMPASS=ON", f"-DZENTROX_DOS_EXTRA_FLAGS={';'.join(flags)}",
                 # The stack check passes whatever the depth; the depth is read instead.
                 "-DZENTROX_HOOK_STACK_RESERVE=-100000", *options]
    if run(configure).returncode:
        return None, "configuration failed"
    out = run([a.cmake, "--build", a.work, "-j", str(a.jobs), "--target", "dos_ZENTROX"])
    if out.returncode:
        return None, "build failed"
    depth = re.search(r"hook stack: worst case (\d+) bytes", out.stdout)
    elf = os.path.join(a.work, "dos", "obj", "ZENTROX.elf")
    heads = run(["objdump", "-h", elf]).stdout
    section = re.search(r"\.hook_stack\s+([0-9a-f]+)\s+([0-9a-f]+)", heads)
    symbols = {p[2]: int(p[0], 16) for p in (line.split() for line in run(["nm", elf]).stdout.splitlines())
               if len(p) == 3}
    if not depth or not section:
        return None, "no stack figures"
    stack = symbols["HookStackTop"] - symbols["HookStackBottom"]
    end = int(section.group(2), 16) + int(section.group(1), 16) + int(depth.group(1)) + RESERVE - stack
    return (end + 15) // 16 * 16 - PSP_BYTES, f"stack {depth.group(1)} + {RESERVE}"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--source", default=os.path.join(HERE, ".."))
    ap.add_argument("--work", required=True)
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args(argv)
    today, note = build(a, [])
    if today is None:
        print(f"footprint_levers: today's tree: {note}", file=sys.stderr)
        return 1
    print(f"today's tree: {today} bytes resident ({note})")
    rows = []
    for lever, what, taken, toggle in LEVERS:
        toggled, note = build(a, toggle)
        if toggled is None:
            print(f"  {lever}: {note}, left out of the table")
            continue
        with_it, without = (today, toggled) if taken else (toggled, today)
        print(f"  {lever}: {with_it} with, {without} without ({note} toggled)")
        rows.append((taken, with_it, without, lever, what))
    lines = [
        "# footprint_levers.txt - what each lever does to the resident size of ZENTROX.COM on",
        "# today's tree: written by bench/footprint_levers.py (cmake --build build --target",
        "# footprint_levers), which rebuilds ZENTROX.COM with each lever toggled. Resident bytes",
        "# from the link (in upper memory, without the PSP), the calculator's stack at each",
        "# build's worst case plus the reserve.",
        f"# Today: {today} bytes. Columns: taken or left, resident with the lever, without it,",
        "# the lever.",
    ]
    for taken, with_it, without, lever, what in rows:
        lines.append(f"{'taken' if taken else 'left':5s} {with_it:6d} {without:6d} {lever}: {what}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"written: {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
