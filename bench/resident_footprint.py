#!/usr/bin/env python3
"""resident_footprint.py - how much conventional memory ZENTROX.COM keeps once it is
resident, measured in DOSBox, and what takes the room.

Installs ZENTROX NS in a headless DOSBox between two runs of MCBWALK.COM (the DOS
memory chain), then prints:
  - every memory block owned by ZENTROX's PSP (the block named ZENTROX whose owner is
    its own PSP), their sum in bytes and with their 16-byte block headers;
  - how much the free memory shrank across the install (the cross-check);
  - where each of those blocks lies: conventional memory, or upper memory (from
    segment A000h up);
  - the size of ZENTROX.COM;
  - the parts of the resident image from the link map (code, read-only data, data,
    bss, screen buffers, the scratch storage laid over the help page's copy, the
    calculator's stack, and the PSP, which only a program that stays in
    conventional memory keeps: a copy in upper memory leaves it behind) and the
    object files and sections that take the most of it;
  - what each lever on the footprint does, from footprint_levers.txt beside this
    script (written by footprint_levers.py).
A report of figures; it fails only when it cannot measure.

    bench/resident_footprint.py [--dos-dir build/dos] [--test-dir build/dostest]
                                [--machine svga_s3] [--top 12]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "dosbox"))
from dosbox_rig import RigError, run_dosbox  # noqa: E402

PARAGRAPH = 16
PSP_BYTES = 256


def walk_chain(text):
    """MCBWALK's lines -> [(segment, owner, paragraphs, name)], numbers from hex."""
    blocks = []
    for line in text.splitlines():
        words = line.split()
        if len(words) >= 3:
            blocks.append((int(words[0], 16), int(words[1], 16), int(words[2], 16),
                           " ".join(words[3:])))
    if not blocks:
        raise RigError("MCBWALK wrote no memory chain")
    return blocks


def measure(dos_dir, test_dir, machine):
    files = run_dosbox([os.path.join(test_dir, "MCBWALK.COM"), os.path.join(dos_dir, "ZENTROX.COM")],
                       ["MCBWALK > BEFORE.TXT", "ZENTROX NS", "MCBWALK > AFTER.TXT"],
                       machine=machine, echo=False).files
    for name in ("BEFORE.TXT", "AFTER.TXT"):
        if name not in files:
            raise RigError(f"{name} was not written")
    return (walk_chain(files["BEFORE.TXT"].decode("ascii", "replace")),
            walk_chain(files["AFTER.TXT"].decode("ascii", "replace")))


def largest_free(blocks):
    """The paragraphs a program started now may have: MCBWALK's own block is the free
    memory the running program was given."""
    return next(b[2] for b in blocks if b[3] == "MCBWALK")


# ---------------------------------------------------------------- the link map

SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s+(__\w+) = ", re.M)
OUTPUT_SECTION = re.compile(r"^(\.\w+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", re.M)
INPUT_SECTION = re.compile(r"^ (\.\S+|\*fill\*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)(?:\s+(\S+))?$")
MAP_SYMBOL_LINE = re.compile(r"^\s{16}0x[0-9a-f]+\s+([^\s=][^=]*)$")
RESIDENT_SECTIONS = (".text", ".rodata", ".data", ".bss", ".overlay", ".scratch", ".hook_stack")
LEVERS = os.path.join(HERE, "footprint_levers.txt")
UPPER_MEMORY = 0xA000  # the first segment above conventional memory


def map_symbols(text):
    return {name: int(value, 16) for value, name in SYMBOL.findall(text)}


def output_sections(text):
    """{output section: (address, size)} of the map."""
    return {m.group(1): (int(m.group(2), 16), int(m.group(3), 16))
            for m in OUTPUT_SECTION.finditer(text.split("Linker script and memory map", 1)[-1])}


def input_sections(text):
    """(output section, input section, size, object) for every piece of the map's
    memory map; an input section's name may stand on a line of its own."""
    body = text.split("Linker script and memory map", 1)[-1]
    lines = body.splitlines()
    pieces, output, i = [], None, 0
    while i < len(lines):
        line = lines[i]
        m = OUTPUT_SECTION.match(line)
        if m or re.match(r"^(\.\w+|/DISCARD/)\s*$", line):
            output = line.split()[0]
        elif re.match(r"^ \.\S+$", line) and i + 1 < len(lines):
            line = line + " " + lines[i + 1].strip()
            i += 1
        m = INPUT_SECTION.match(line)
        if m and output in RESIDENT_SECTIONS:
            name = m.group(1)
            # A bare section name (.noinit) is told by the symbols listed under it.
            symbols = []
            while i + 1 < len(lines) and MAP_SYMBOL_LINE.match(lines[i + 1]):
                symbols.append(MAP_SYMBOL_LINE.match(lines[i + 1]).group(1))
                i += 1
            if name in RESIDENT_SECTIONS + (".noinit",) and symbols:
                name = name + "." + ", ".join(symbols)
            pieces.append((output, name, int(m.group(3), 16), m.group(4) or "(padding)"))
        i += 1
    return pieces


def object_name(path):
    """build/dos/obj/CMakeFiles/dos_engine.dir/__/__/engine/reduce.cpp.o -> engine/reduce.cpp"""
    path = path.replace("\\", "/")
    m = re.search(r"\.dir/(?:__/)*(.+)$", path)
    name = m.group(1) if m else os.path.basename(path)
    return name[:-2] if name.endswith(".o") else name


def demangled(names):
    tool = shutil.which("c++filt")
    if not tool or not names:
        return names
    out = subprocess.run([tool], input="\n".join(names), capture_output=True, text=True)
    result = out.stdout.splitlines()
    return result if len(result) == len(names) else names


def section_label(name):
    for prefix in (".text.", ".rodata.", ".data.", ".bss.", ".noinit."):
        if name.startswith(prefix) and len(name) > len(prefix):
            return name[len(prefix):]
    return name


# ---------------------------------------------------------------- the report

def kb(n):
    return f"{n:6d} bytes ({n / 1024:5.1f} KiB)"


def report_chain(before, after, out):
    psps = [seg + 1 for seg, owner, _, name in after if name == "ZENTROX" and owner == seg + 1]
    if not psps:
        raise RigError("no block named ZENTROX owned by its own PSP in the chain:\n" +
                       "\n".join(f"{s:04X} {o:04X} {p:04X} {n}" for s, o, p, n in after))
    psp = psps[0]
    owned = [b for b in after if b[1] == psp]
    total = sum(p for _, _, p, _ in owned) * PARAGRAPH
    out("Memory chain after ZENTROX NS (MCBWALK):")
    out("  block  owner  paragraphs  name")
    for seg, owner, paragraphs, name in after:
        mark = "  <- ZENTROX" if owner == psp else ""
        out(f"  {seg:04X}   {owner:04X}   {paragraphs:6d}     {name:8s}{mark}")
    out("")
    out(f"Resident footprint: {len(owned)} block(s) owned by PSP {psp:04X}")
    for seg, _, paragraphs, _ in owned:
        where = "upper memory" if seg >= UPPER_MEMORY else "conventional memory"
        out(f"  block {seg:04X}h: {paragraphs * PARAGRAPH} bytes in {where}")
    out(f"  blocks              {kb(total)}")
    out(f"  with block headers  {kb(total + len(owned) * PARAGRAPH)}")
    taken = (largest_free(before) - largest_free(after)) * PARAGRAPH
    out(f"  free memory shrank by {taken} bytes across the install")
    return total, all(seg >= UPPER_MEMORY for seg, _, _, _ in owned)


def report_image(dos_dir, resident_bytes, high, top, out):
    com = os.path.join(dos_dir, "ZENTROX.COM")
    out(f"ZENTROX.COM file      {kb(os.path.getsize(com))}")
    map_path = os.path.join(dos_dir, "obj", "ZENTROX.map")
    if not os.path.exists(map_path):
        out("(no obj/ZENTROX.map: the parts are not known)")
        return
    text = open(map_path, encoding="latin-1").read()
    s = map_symbols(text)
    need = ("__text_end", "__bss_start", "__bss_end", "__startup_start", "__startup_end",
            "__overlay_end", "__resident_end")
    if not all(n in s for n in need):
        out("(the map lacks the layout symbols: the parts are not known)")
        return
    pieces = input_sections(text)
    size_of = {}
    for output, name, size, obj in pieces:
        size_of[output] = size_of.get(output, 0) + size
    rodata = size_of.get(".rodata", 0)
    sections = output_sections(text)
    out("")
    out("Resident image (link map):")
    parts = [
        ("PSP, left behind" if high else "PSP", 0 if high else PSP_BYTES),
        ("code", s["__text_end"] - 0x100),
        ("read-only data", rodata),
        ("data", s["__bss_start"] - s["__text_end"] - rodata),
        ("bss", s["__bss_end"] - s["__bss_start"]),
        ("alignment", s["__startup_start"] - s["__bss_end"]),
    ]
    if "__help_screen_end" in s and ".hook_stack" in sections:
        # The screen buffers, the scratch storage laid over the help page's
        # copy, then the stack, which keeps clear of the start-up part.
        shared_end = max(s["__help_screen_end"], s.get("__scratch_end", 0))
        stack_start = sections[".hook_stack"][0]
        stack = sum(size for o, n, size, _ in pieces if o == ".hook_stack" and "HookStack" in n)
        parts += [
            ("screen buffers", s["__help_screen_end"] - s["__startup_start"]),
            ("scratch beyond", shared_end - s["__help_screen_end"]),
            ("start-up overhang", stack_start - shared_end),
            ("calculator stack", stack),
            ("stack alignment", s["__overlay_end"] - stack_start - stack),
        ]
        scratch = s["__scratch_end"] - s["__help_screen_start"]
        note = (f"  (the scratch storage, {scratch} bytes, lies over the help page's copy of "
                f"the window, {s['__help_screen_end'] - s['__help_screen_start']} bytes; the "
                "stack lies above the start-up part)")
    else:
        stack = sum(size for o, n, size, _ in pieces if o == ".overlay" and "HookStack" in n)
        parts += [
            ("screen buffers", s["__overlay_end"] - s["__startup_start"] - stack),
            ("calculator stack", stack),
        ]
        note = None
    for name, size in parts:
        out(f"  {name:18s}  {kb(size)}")
    total = s["__resident_end"] - (PSP_BYTES if high else 0)
    out(f"  {'total':18s}  {kb(total)}"
        + ("" if total == resident_bytes else f"   (the chain says {resident_bytes})"))
    out(f"  start-up part (given back, under the buffers): {s['__startup_end'] - s['__startup_start']} bytes")
    if note:
        out(note)

    by_object = {}
    for output, name, size, obj in pieces:
        entry = by_object.setdefault(object_name(obj), {})
        entry[output] = entry.get(output, 0) + size
    out("")
    out(f"Largest objects in the resident image (of {len(by_object)}):")
    out(f"  {'object':34s} {'code':>6s} {'rodata':>6s} {'data':>6s} {'bss':>6s} {'noinit':>6s} "
        f"{'scratch':>7s} {'stack':>6s} {'total':>6s}")
    ranked = sorted(by_object.items(), key=lambda kv: -sum(kv[1].values()))
    for name, sizes in ranked[:top]:
        cols = [sizes.get(o, 0) for o in RESIDENT_SECTIONS]
        out(f"  {name[:34]:34s} " + " ".join(f"{c:6d}" for c in cols[:5]) + f" {cols[5]:7d} {cols[6]:6d}"
            + f" {sum(cols):6d}")

    biggest = sorted((p for p in pieces if p[1] != "*fill*"), key=lambda p: -p[2])[:top]
    labels = demangled([section_label(p[1]) for p in biggest])
    out("")
    out("Largest single sections:")
    for (output, name, size, obj), label in zip(biggest, labels):
        out(f"  {size:6d}  {output:8s} {label[:60]}  ({object_name(obj)})")


def read_levers(path):
    """[(taken, with, without, lever)] of the levers file (footprint_levers.py
    writes it): lines "taken|left WITH WITHOUT lever", '#' comments."""
    levers = []
    for line in open(path, encoding="utf-8"):
        if line.strip() and not line.startswith("#"):
            taken, with_it, without, name = line.split(None, 3)
            levers.append((taken == "taken", int(with_it), int(without), name.strip()))
    return levers


def report_levers(resident_bytes, out):
    if not os.path.exists(LEVERS):
        return
    out(f"What each lever does on the tree it was measured on ({os.path.basename(LEVERS)},")
    out("  bench/footprint_levers.py; resident bytes with the lever, without it):")
    levers = read_levers(LEVERS)
    for title, state in (("Taken:", True), ("Left out:", False)):
        out(title)
        for taken, with_it, without, name in levers:
            if taken == state:
                out(f"  {with_it:7d} {without:7d} {with_it - without:+7d}  {name}")
    out(f"  now: {resident_bytes} bytes")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--dos-dir", default=os.environ.get("ZENTROX_DOS_DIR",
                                                        os.path.join(HERE, "..", "build", "dos")))
    ap.add_argument("--test-dir", default=os.environ.get("ZENTROX_DOS_TEST_DIR",
                                                         os.path.join(HERE, "..", "build", "dostest")))
    ap.add_argument("--machine", default="svga_s3")
    ap.add_argument("--top", type=int, default=12, help="how many objects and sections to list")
    a = ap.parse_args(argv)
    for folder, name in ((a.dos_dir, "ZENTROX.COM"), (a.test_dir, "MCBWALK.COM")):
        if not os.path.exists(os.path.join(folder, name)):
            print(f"resident_footprint: {name} not found in {folder}", file=sys.stderr)
            return 1
    try:
        before, after = measure(a.dos_dir, a.test_dir, a.machine)
        resident, high = report_chain(before, after, print)
    except RigError as e:
        print(f"resident_footprint: {e}", file=sys.stderr)
        return 1
    print("")
    report_image(a.dos_dir, resident, high, a.top, print)
    print("")
    report_levers(resident, print)
    return 0


if __name__ == "__main__":
    sys.exit(main())
