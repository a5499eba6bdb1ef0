#!/usr/bin/env python3
"""memory_figures.py - the memory figures of the manual (docs/ZENTROX.DOC) and
of platform/dos/MEMORY.md, from the linked programs.

    memory_figures.py --nm NM --zentrox ZENTROX.elf --zeval ZEVAL.elf --source SRC
                      [--check COMMAND]

Writes the figures into the two files of the source folder SRC; with --check
it changes nothing and fails (exit status 1) when a file's figures are not the
built ones, naming COMMAND, the one that writes them.

The manual: the free conventional memory ZENTROX.COM needs to load (the top of
its start-up stack), the bytes it keeps resident in an upper memory block (the
resident part without the PSP, which the copy there leaves behind) and in
conventional memory (with the PSP: the end of the resident part), and what
ZEVAL.COM needs to run. MEMORY.md: the parts of
ZENTROX.COM's memory, between the two marker lines of its figures."""

import argparse
import os
import re
import subprocess
import sys

PSP_BYTES = 256
MANUAL = "docs/ZENTROX.DOC"
MEMORY = "platform/dos/MEMORY.md"
BEGIN = "<!-- memory figures: written by buildtools/memory_figures.py from the link -->"
END = "<!-- end of the memory figures -->"


def symbols(nm, elf):
    out = subprocess.run([nm, elf], capture_output=True, text=True, check=True).stdout
    return {p[2]: int(p[0], 16) for p in (line.split() for line in out.splitlines()) if len(p) == 3}


def number(n):
    return f"{n:,}"


def manual_text(text, zentrox, zeval):
    lines = [
        ("To load ZENTROX.COM, free conventional memory", zentrox["__startup_stack_top"]),
        ("Kept resident in an upper memory block", zentrox["__resident_end"] - PSP_BYTES),
        ("Kept resident in conventional memory", zentrox["__resident_end"]),
        ("To run ZEVAL.COM, free conventional memory", zeval["__startup_stack_top"]),
    ]
    for label, value in lines:
        pattern = re.compile(r"^(\s*" + re.escape(label) + r" \.+ )[0-9,]+$", re.M)
        if not pattern.search(text):
            sys.exit(f"memory_figures.py: no line '{label} ... N' in {MANUAL}")
        text = pattern.sub(lambda m: m.group(1) + number(value), text)
    return text


def memory_table(s):
    rows = [
        ("code (`.text`)", 0x100, s["__text_end"] - 0x100),
        ("read-only data and data (`.rodata`, `.data`)", s["__text_end"], s["__bss_start"] - s["__text_end"]),
        ("`.bss`", s["__bss_start"], s["__bss_end"] - s["__bss_start"]),
        ("start-up part (`.startup`), given back", s["__startup_start"], s["__startup_end"] - s["__startup_start"]),
        ("screen buffers (`.overlay`), over the start-up part", s["__startup_start"],
         s["__help_screen_end"] - s["__startup_start"]),
        ("scratch storage (`.scratch`), over `HelpScreenBuffer`", s["__help_screen_start"],
         s["__scratch_end"] - s["__help_screen_start"]),
        ("calculator's stack (`HookStackSize`)", s["HookStackBottom"], s["HookStackTop"] - s["HookStackBottom"]),
        ("resident part with the PSP (`__resident_end`), kept in conventional memory", 0,
         s["__resident_end"]),
        ("resident part in an upper memory block, without the PSP", 0x100, s["__resident_end"] - PSP_BYTES),
        ("what it needs to load (`__startup_stack_top`)", 0, s["__startup_stack_top"]),
    ]
    out = ["ZENTROX.COM as linked now:", "", "| Part | From | Bytes |", "|---|---|---|"]
    out += [f"| {name} | {start:04X}h | {number(size)} |" for name, start, size in rows]
    return "\n".join(out)


def memory_text(text, zentrox):
    pattern = re.compile(re.escape(BEGIN) + r"\n(?:.*?\n)?" + re.escape(END), re.S)
    if not pattern.search(text):
        sys.exit(f"memory_figures.py: no lines {BEGIN} .. {END} in {MEMORY}")
    return pattern.sub(lambda m: BEGIN + "\n" + memory_table(zentrox) + "\n" + END, text)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--nm", default="nm")
    ap.add_argument("--zentrox", required=True)
    ap.add_argument("--zeval", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--check", metavar="COMMAND")
    a = ap.parse_args(argv)
    zentrox, zeval = symbols(a.nm, a.zentrox), symbols(a.nm, a.zeval)
    stale = []
    for name, make in ((MANUAL, lambda t: manual_text(t, zentrox, zeval)),
                       (MEMORY, lambda t: memory_text(t, zentrox))):
        path = os.path.join(a.source, name)
        with open(path, newline="") as f:
            text = f.read()
        new = make(text)
        if new == text:
            continue
        if a.check:
            stale.append(name)
        else:
            with open(path, "w", newline="") as f:
                f.write(new)
            print(f"memory_figures.py: {name} updated")
    if stale:
        print(f"memory figures of {' and '.join(stale)} are not the ones of the programs built "
              f"(ZENTROX.COM resident {number(zentrox['__resident_end'] - PSP_BYTES)} bytes in "
              f"upper memory, {number(zentrox['__resident_end'])} low, load "
              f"{number(zentrox['__startup_stack_top'])}; ZEVAL.COM load "
              f"{number(zeval['__startup_stack_top'])}); to write them: {a.check}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
