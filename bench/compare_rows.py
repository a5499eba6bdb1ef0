#!/usr/bin/env python3
"""compare_rows.py - the proof that a change of speed changed no result: the rows of
the whole corpus (every mode) and of seeded random lines, written by zentrox-eval on the
host and by ZEVAL.COM in DOSBox, and the bits of every line's result (zentrox-bench and
ZBENCH.COM, command B), recorded for one build and compared with another record.

    compare_rows.py record --build BUILD --out DIR [--count 1000000] [--seed 17]
                    [--parts 20] [--jobs 8] [--no-dos]
    compare_rows.py compare DIR_BEFORE DIR_AFTER

`record` also checks that the host and DOS records agree. Target `rows-record` records
the build tree into rows/record of the build folder.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "dosbox"))
sys.path.insert(0, HERE)

import random_lines  # noqa: E402

MODES = ("degrees", "radians", "gradians")
CORPUS = os.path.join(ROOT, "tests", "corpus")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def unix_lines(data):
    return data.replace(b"\r\n", b"\n")


def corpus_cases():
    return sorted(name[:-3] for name in os.listdir(CORPUS) if name.endswith(".in"))


def record_host(build, out, parts):
    zeval = os.path.join(build, "tools", "zentrox-eval")
    zbench = os.path.join(build, "bench", "zentrox-bench")
    for case in corpus_cases():
        source = os.path.join(CORPUS, case + ".in")
        for mode in MODES:
            rows = subprocess.run([zeval, "--mode", mode, source], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, check=False).stdout
            write(os.path.join(out, "host", f"corpus.{case}.{mode}.rows"), rows)
    for part in parts:
        source = os.path.join(out, "lines", part + ".TXT")
        rows = subprocess.run([zeval, source], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=False).stdout
        write(os.path.join(out, "host", part + ".rows"), rows)
        command = os.path.join(out, "lines", part + ".CMD")
        bits = subprocess.run([zbench, command], stdout=subprocess.PIPE, check=False,
                              cwd=os.path.join(out, "lines")).stdout
        write(os.path.join(out, "host", part + ".bits"), bits)


def dos_programs(build):
    return [os.path.join(build, "dos", "ZEVAL.COM"), os.path.join(build, "dostest", "ZBENCH.COM")]


def record_dos_corpus(build, out):
    from dosbox_rig import run_dos
    files, commands = {}, []
    for number, case in enumerate(corpus_cases(), 1):
        with open(os.path.join(CORPUS, case + ".in"), "rb") as f:
            files[f"C{number:02}.IN"] = f.read()
        for mode in MODES:
            commands.append(f"ZEVAL --mode {mode} C{number:02}.IN > C{number:02}{mode[0]}.OUT")
    got = run_dos(dos_programs(build)[:1], commands, files=files, timeout=600, echo=False)
    for number, case in enumerate(corpus_cases(), 1):
        for mode in MODES:
            rows = unix_lines(got.get(f"C{number:02}{mode[0]}.OUT".upper(), b""))
            write(os.path.join(out, "dos", f"corpus.{case}.{mode}.rows"), rows)


def record_dos_part(build, out, part):
    from dosbox_rig import run_dos
    start = time.time()
    with open(os.path.join(out, "lines", part + ".TXT"), "rb") as f:
        lines = f.read()
    got = run_dos(dos_programs(build), ["ZEVAL IN.TXT > ROWS.OUT", "ZBENCH BITS.CMD > BITS.OUT"],
                  files={"IN.TXT": lines, "BITS.CMD": b"B IN.TXT\r\n"}, timeout=24 * 3600,
                  echo=False)
    write(os.path.join(out, "dos", part + ".rows"), unix_lines(got.get("ROWS.OUT", b"")))
    write(os.path.join(out, "dos", part + ".bits"), unix_lines(got.get("BITS.OUT", b"")))
    return part, time.time() - start


def agree(out, sides=("host", "dos")):
    """The files of the two sides that differ."""
    left, right = (os.path.join(out, side) for side in sides)
    differ = []
    for name in sorted(os.listdir(left)):
        a = open(os.path.join(left, name), "rb").read()
        other = os.path.join(right, name)
        b = open(other, "rb").read() if os.path.exists(other) else None
        if a != b:
            differ.append(name)
    return differ


def record(a):
    out = os.path.abspath(a.out)
    parts = [f"P{n:02}" for n in range(a.parts)]
    lines = list(random_lines.generate(a.seed, a.count))
    size = (len(lines) + a.parts - 1) // a.parts
    for n, part in enumerate(parts):
        text = "\n".join(lines[n * size:(n + 1) * size]) + "\n"
        write(os.path.join(out, "lines", part + ".TXT"), text.encode())
        write(os.path.join(out, "lines", part + ".CMD"), f"B {part}.TXT\n".encode())
    start = time.time()
    record_host(a.build, out, parts)
    print(f"host: {len(lines)} random lines in {a.parts} parts and the corpus in "
          f"{time.time() - start:.0f} s", flush=True)
    if a.no_dos:
        return 0
    start = time.time()
    record_dos_corpus(a.build, out)
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for part, seconds in pool.map(lambda p: record_dos_part(a.build, out, p), parts):
            print(f"DOS {part}: {seconds:.0f} s", flush=True)
    print(f"DOS: {time.time() - start:.0f} s in all ({a.jobs} DOSBox at a time, cycles=max)")
    differ = agree(out)
    rows = sum(len(open(os.path.join(out, "host", n), "rb").read().splitlines())
               for n in os.listdir(os.path.join(out, "host")))
    if differ:
        print("host and DOS differ in: " + ", ".join(differ))
        return 1
    print(f"host and DOS agree: {rows} rows and bit lines")
    return 0


def compare(a):
    total = 0
    failed = False
    for side in ("host", "dos"):
        before = os.path.join(a.before, side)
        after = os.path.join(a.after, side)
        if not os.path.isdir(before) or not os.path.isdir(after):
            print(f"{side}: not in both records")
            continue
        for name in sorted(os.listdir(before)):
            old = open(os.path.join(before, name), "rb").read().splitlines()
            path = os.path.join(after, name)
            new = open(path, "rb").read().splitlines() if os.path.exists(path) else []
            total += len(old)
            if old != new:
                failed = True
                diffs = [i for i in range(max(len(old), len(new)))
                         if i >= len(old) or i >= len(new) or old[i] != new[i]]
                print(f"{side}/{name}: {len(diffs)} lines differ, the first at line "
                      f"{diffs[0] + 1}")
    print(("DIFFERENT" if failed else "identical") + f": {total} lines compared")
    return 1 if failed else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = ap.add_subparsers(dest="command", required=True)
    r = sub.add_parser("record")
    r.add_argument("--build", required=True)
    r.add_argument("--out", required=True)
    r.add_argument("--count", type=int, default=1000000)
    r.add_argument("--seed", type=int, default=17)
    r.add_argument("--parts", type=int, default=20)
    r.add_argument("--jobs", type=int, default=8)
    r.add_argument("--no-dos", action="store_true")
    c = sub.add_parser("compare")
    c.add_argument("before")
    c.add_argument("after")
    a = ap.parse_args()
    return record(a) if a.command == "record" else compare(a)


if __name__ == "__main__":
    sys.exit(main())
