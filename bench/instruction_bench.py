#!/usr/bin/env python3
"""instruction_bench.py - the engine's speed in instructions of the DOS build: ZBENCH.COM
and the pop-up (ZENTROX.COM timed by POPCLOCK.COM) in DOSBox with core=normal,
cputype=386 and cycles=fixed N, where every instruction takes one cycle and the machine's
clock (the PIT, 1,193,182 counts a second, and the BIOS tick above it) runs N cycles a
millisecond: instructions = counts * N / 1193.182. The figures depend on nothing of the
host: two runs give the same table whatever else the host does.

    instruction_bench.py --build BUILD [--cycles 1193] [--search 200] [--jobs 10]
                         [--search-cycles 11932] [--raw DIR] [--save FILE.json]
    instruction_bench.py --compare BEFORE.json AFTER.json [--brief]

Prints one table: instructions per call (a function through the function step, an
operator as the reduction of its group) and per line (preparation and reduction), and
milliseconds at 3 MIPS (a 386SX-16) and 30 MIPS (a 486DX2-66), with the targets. The
search tries random arguments over each function's whole range (at --search-cycles,
coarser and faster) and measures the slowest it found again at --cycles; arguments that
take the second pass, found so or known, have rows of their own.
"""

import argparse
import concurrent.futures
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "dosbox"))

from dosbox_rig import run_dos_result  # noqa: E402

PIT_RATE = 1193.182  # counts a millisecond
SLOW_MIPS, FAST_MIPS = 3, 30
FUNCTION_TARGET, OPERATOR_TARGET, SECOND_PASS_TARGET = 60000, 3000, 250000
LINE_TARGET, POPUP_TARGET = 300000, 50000

# Registers the rows use: set once, before everything.
SETUP = ["A=1.5", "B=2.25", "C=7", "D=1.0000000000018", "E=3*10^17", "F=1.7*10^17",
         "G=.0000001", "H=10^-17"]

# The lines of the first table, as a user types them.
LINES = [
    ("`a+b`", "A+B"),
    ("`a+b`, literals", "1.5+2.25"),
    ("`a*b+c`", "A*B+C"),
    ("`a*b+c`, literals", "1.5*2.25+7"),
    ("`a/b`", "A/B"),
    ("Sqrt", "SQRT(2)"),
    ("Sin", "SIN(30)"),
    ("Cos", "COS(30)"),
    ("Tan", "TAN(30)"),
    ("ArcTan (0.07 to 15)", "ARCTAN(.07)", "ARCTAN(.5)", "ARCTAN(2)", "ARCTAN(15)"),
    ("ArcSin", "ARCSIN(.5)"),
    ("ArcCos", "ARCCOS(.5)"),
    ("Exp", "EXP(1)"),
    ("Ln", "LN(2)"),
    ("Log", "LOG(2)"),
    ("`a^b`", "A^B"),
    ("`a^2`", "A^2"),
    ("`Sqrt(1.0000000000018)` (second pass)", "SQRT(1.0000000000018)"),
    ("`Ln(1)`", "LN(1)"),
    ("`x*1`", "A*1"),
    ("`1^32766`", "1^32766"),
    ("`1.0001^32766`", "1.0001^32766"),
]

# Each function over a spread of its arguments (the current mode: degrees).
SPREADS = {
    "SQRT": ["2", ".0001", "1/3", "10", "12345.678", "10^30", "10^-30", "144"],
    "SIN": [".5", "30", "45", "89", "1000", "10^10", "10^30", "1/10^20"],
    "COS": [".5", "30", "45", "89", "1000", "10^10", "10^30", "1/10^20"],
    "TAN": [".5", "30", "45", "89", "90", "1000", "10^10", "10^30"],
    "ARCTAN": [".00001", ".07", ".5", "1", "2", "15", "1000", "10^30"],
    "ARCSIN": ["0", ".1", ".5", ".9", ".99999", "-.7", "1", "1/10^20"],
    "ARCCOS": ["0", ".1", ".5", ".9", ".99999", "-.7", "1", "1/10^20"],
    "EXP": ["1", "-1", ".001", "10", "50", "80", "-80", "1/10^20"],
    "LN": ["2", "10", ".5", "10^-30", "10^30", "1.0001", "7", "1/3"],
    "LOG": ["2", "10", ".5", "10^-30", "10^30", "1.0001", "7", "1/3"],
}

# The search: exponent bytes LO..HI (a negative LO: either sign), so each function's
# whole domain and beyond.
SEARCH = {
    "SQRT": (1, 255), "SIN": (-1, 255), "COS": (-1, 255), "TAN": (-1, 255),
    "ARCTAN": (-1, 255), "ARCSIN": (-1, 129), "ARCCOS": (-1, 129), "EXP": (-1, 135),
    "LN": (1, 255), "LOG": (1, 255),
}

# Arguments known to take the second pass, or exact results that once did.
SECOND_PASS = [
    ("SQRT", "1.0000000000018"), ("SQRT", "1+3/2^39"), ("LN", "1"), ("LOG", "1"),
    ("EXP", "1/2^40"), ("LN", "1+1/2^39"), ("SQRT", "144"), ("SQRT", "2.25"),
]

# The operators, each with its guard, over operands of several sizes; the group
# (a op b) reduced.
OPERANDS = [("A", "B"), ("C", "A"), ("E", "F"), ("G", "H"), ("A", "D"), ("E", "E")]

# Lines of 37 characters or fewer that are slow: many functions, second passes through
# registers, guards decided by their logarithms.
LONG_LINES = [
    "ARCSIN(.3)+ARCSIN(.4)+ARCSIN(.6)",
    "ARCCOS(.3)+ARCCOS(.4)+ARCCOS(.6)+1",
    "ARCSIN(ARCSIN(ARCSIN(ARCSIN(.84))))",
    "ARCTAN(2)+ARCTAN(3)+ARCTAN(5)+LN(7)",
    "TAN(1)+TAN(2)+TAN(3)+TAN(4)+TAN(5)",
    "SQRT(D)+SQRT(D)+SQRT(D)+SQRT(D)+LN(D)",
    "LOG(2)+LOG(3)+LOG(5)+LOG(7)+LOG(11)",
    "E*F*E*F*E*F/E/F/E/F*G*H*G*H*G/H/G",
    "2.5^1.5^1.5^1.5^1.5^1.5^1.5^1.5",
    "ARCSIN(SQRT(.5))+ARCCOS(SQRT(.3))",
    "SIN(TAN(ARCSIN(ARCCOS(ARCTAN(.5)))))",
    "EXP(EXP(EXP(1.1)))^SQRT(2)*LOG(3)",
    # Powers that are not whole, each a logarithm and an exponential.
    "9^.5^1.5^.5^1.5^.5^1.5^.5^1.5^.5^1.5",
    # Products whose logarithms' sum lies within 0.08 of 80: the guard computes.
    "E*F/F*F/F*F/F*F/F*F/F*F/F*F/F*F/F*F/F",
    "TAN(C)+TAN(C)+TAN(C)+TAN(C)+TAN(C)+1",
    "1.1+2.2+3.3+4.4+5.5+6.6+7.7+8.8+9.9",
]


def count_to_instructions(counts, cycles):
    return counts * cycles / PIT_RATE


def run_zbench(build, commands, cycles, timeout=3600):
    text = "\r\n".join(commands) + "\r\n"
    result = run_dos_result([os.path.join(build, "dostest", "ZBENCH.COM")],
                            ["ZBENCH CMD.TXT > OUT.TXT"], files={"CMD.TXT": text.encode()},
                            cycles=f"fixed {cycles}", core="normal", cputype="386",
                            timeout=timeout, echo=False)
    return result.files.get("OUT.TXT", b"").decode("latin-1").splitlines()


def parse(lines):
    """command -> (sum, least, greatest, second passes), and the notes of the searches."""
    figures, notes = {}, []
    for line in lines:
        if line.startswith("  "):
            notes.append(line.strip())
            continue
        command, _, numbers = line.rpartition(" : ")
        if command:
            figures[command] = tuple(int(v) for v in numbers.split())
    return figures, notes


def search(build, word, count, cycles, seed):
    lo, hi = SEARCH[word]
    lines = run_zbench(build, [f"W {word} {count} {seed} {lo} {hi}"], cycles)
    figures, notes = parse(lines)
    slowest = next((n.split("#")[1] for n in notes if n.startswith("slowest")), None)
    seconds = [n.split("#")[1] for n in notes if n.startswith("second pass")]
    return word, slowest, seconds


def popup_counts(build, cycles, with_calculator):
    programs = [os.path.join(build, "dostest", "POPCLOCK.COM")]
    commands = ["POPCLOCK /I"]
    if with_calculator:
        programs.append(os.path.join(build, "dos", "ZENTROX.COM"))
        commands.append("ZENTROX NS")
    commands += ["POPCLOCK > P1.TXT", "POPCLOCK > P2.TXT"]
    result = run_dos_result(programs, commands, cycles=f"fixed {cycles}", core="normal",
                            cputype="386", timeout=600, echo=False)
    runs = []
    for name in ("P1.TXT", "P2.TXT"):
        text = result.files.get(name, b"").decode("latin-1").split()
        notes = [(text[i], int(text[i + 1], 16)) for i in range(0, len(text) - 1, 2)]
        runs.append(notes)
    return runs


def popup_rows(build, cycles):
    """(opening, ESC) in instructions, and whether the two runs agreed."""
    calibration = popup_counts(build, cycles, False)[-1]
    t0, first = calibration[0][1], calibration[1][1]
    t1 = calibration[-1][1]
    service = t1 - first  # a key read served: from its clock to the caller's
    results = []
    for run in popup_counts(build, cycles, True):
        t0 = run[0][1]
        t1 = run[-1][1]
        calls = run[1:-1]
        reads = [t for f, t in calls if f in ("00", "10")]
        opening = calls[1][1] - t0 - service
        escape = t1 - reads[1] - service
        results.append((opening, escape))
    # A tick of the BIOS may fall into one run and not the other: a few counts.
    same = all(abs(x - y) <= 50 for r in results for x, y in zip(r, results[0]))
    opening, escape = results[-1]
    return (count_to_instructions(opening, cycles), count_to_instructions(escape, cycles),
            same)


class Table:
    def __init__(self, figures, cycles, overhead):
        self.figures = figures
        self.cycles = cycles
        self.overhead = overhead
        self.rows = []

    def per_call(self, command):
        total, least, greatest, passes = self.figures[command]
        repeat = int(command.split()[1])
        return count_to_instructions(total / repeat - self.overhead, self.cycles), passes

    def add(self, name, call=None, line=None, target=None, note=""):
        self.rows.append((name, call, line, target, note))

    def save(self, path):
        with open(path, "w") as f:
            json.dump(self.rows, f, indent=0)

    def print(self):
        def number(v):
            return "" if v is None else f"{v:,.0f}"

        def ms(v, mips):
            return "" if v is None else f"{v / (mips * 1000):.1f}"

        header = ["row", "instructions per call", "per line", "ms at 3 MIPS (386SX-16)",
                  "ms at 30 MIPS (486DX2-66)", "target", ""]
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for name, call, line, target, note in self.rows:
            worst = max(v for v in (call, line) if v is not None) if (call or line) else None
            basis = call if call is not None else line
            mark = ""
            if target is not None and basis is not None:
                mark = "met" if basis <= target else "NOT met"
            cells = [name, number(call), number(line), ms(worst, SLOW_MIPS),
                     ms(worst, FAST_MIPS), number(target), (mark + " " + note).strip()]
            print("| " + " | ".join(cells) + " |")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build")
    ap.add_argument("--cycles", type=int, default=1193)
    ap.add_argument("--search", type=int, default=200)
    ap.add_argument("--search-cycles", type=int, default=11932)
    ap.add_argument("--jobs", type=int, default=10)
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--raw", help="a folder for ZBENCH's raw output")
    ap.add_argument("--save", help="the rows as JSON, for --compare")
    ap.add_argument("--compare", nargs=2, metavar=("BEFORE", "AFTER"))
    ap.add_argument("--brief", action="store_true",
                    help="with --compare: the rows of the issue's table and the worst of each group")
    a = ap.parse_args()
    if a.compare:
        return compare(*a.compare, a.brief)
    if not a.build:
        ap.error("--build is required")
    for line in LONG_LINES:
        assert len(line) <= 37, line

    slowest, second_found = {}, []
    if a.search > 0:
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            jobs = [pool.submit(search, a.build, w, a.search, a.search_cycles, a.seed)
                    for w in SEARCH]
            for job in jobs:
                word, found, seconds = job.result()
                if found:
                    slowest[word] = found
                second_found += [(word, "#" + s) for s in seconds]

    commands = [f"S {s}" for s in SETUP]
    commands += ["E 50", "C 5"]
    for name, *lines in LINES:
        for line in lines:
            commands.append(f"L 3 {line}")
            if "(" in line and line.split("(")[0] in SPREADS:
                word, argument = line.split("(", 1)
                commands.append(f"F 3 {word} {argument[:-1]}")
    for word, arguments in SPREADS.items():
        for argument in arguments:
            commands.append(f"F 3 {word} {argument}")
        if word in slowest:
            commands.append(f"F 3 {word} #{slowest[word]}")
    for word, argument in SECOND_PASS + second_found:
        commands.append(f"F 1 {word} {argument}")
    for op in "+-*/^":
        for x, y in OPERANDS:
            commands.append(f"O 3 {x} {op} {y}")
            commands.append(f"L 3 {x}{op}{y}")
    for value in ["1/3", "A", "10^20", "1/10^20", "-123456.789"]:
        commands.append(f"D 3 {value}")
    for line in LONG_LINES:
        commands.append(f"L 1 {line}")
    lines = run_zbench(a.build, commands, a.cycles)
    if a.raw:
        os.makedirs(a.raw, exist_ok=True)
        with open(os.path.join(a.raw, f"zbench.{a.cycles}.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
    figures, _ = parse(lines)
    overhead = figures["E 50"][1]
    table = Table(figures, a.cycles, overhead)
    cycles = a.cycles

    calibration = count_to_instructions(figures["C 5"][1] - overhead, cycles)
    print(f"DOSBox core=normal cputype=386 cycles=fixed {cycles}: 1 count = "
          f"{cycles / PIT_RATE:.4f} instructions; reading the clock {overhead} counts; a loop "
          f"of 10,000 LOOP instructions measured as {calibration:,.0f}")
    print()

    def call_of(word, argument, repeat=3):
        return table.per_call(f"F {repeat} {word} {argument}")

    for name, *lines in LINES:
        calls, per_line = [], []
        for line in lines:
            per_line.append(table.per_call(f"L 3 {line}")[0])
            if "(" in line and line.split("(")[0] in SPREADS:
                word, argument = line.split("(", 1)
                calls.append(call_of(word, argument[:-1])[0])
        target = LINE_TARGET if not calls else FUNCTION_TARGET
        if "second pass" in name:
            target = SECOND_PASS_TARGET
        if "^32766" in name:
            target = None
        table.add(name, max(calls) if calls else None, max(per_line), target)
    table.add("**functions, first pass: each over a spread and its slowest argument found**")
    for word, arguments in SPREADS.items():
        values = [call_of(word, argument) for argument in arguments]
        calls = [v for v, passes in values if passes == 0]
        note = f"spread {min(calls):,.0f} to {max(calls):,.0f}"
        worst = max(calls)
        if word in slowest:
            found, passes = call_of(word, "#" + slowest[word])
            note += f"; search ({a.search} arguments): #{slowest[word]}, {found:,.0f}"
            worst = max(worst, found)
        table.add(f"{word} (first pass)", worst, None, FUNCTION_TARGET, note)
    table.add("**functions: arguments that take the second pass, or once did**")
    for word, argument in SECOND_PASS + second_found:
        value, passes = call_of(word, argument, 1)
        table.add(f"{word}({argument})", value, None,
                  SECOND_PASS_TARGET if passes else FUNCTION_TARGET,
                  "second pass" if passes else "first pass")
    for op in "+-*/^":
        if op in "+^":
            table.add(f"**{'+ - * /' if op == '+' else '^'} with the guards: the group "
                      "(a op b) reduced**")
        for x, y in OPERANDS:
            call = table.per_call(f"O 3 {x} {op} {y}")[0]
            line = table.per_call(f"L 3 {x}{op}{y}")[0]
            table.add(f"`{x}{op}{y}`", call, line, OPERATOR_TARGET if op != "^" else None)
    table.add("**the result row: both number forms**")
    for value in ["1/3", "A", "10^20", "1/10^20", "-123456.789"]:
        table.add(f"display of {value}", table.per_call(f"D 3 {value}")[0])
    table.add("**lines of at most 37 characters**")
    slowest_line = None
    for line in LONG_LINES:
        value = table.per_call(f"L 1 {line}")[0]
        if slowest_line is None or value > slowest_line[1]:
            slowest_line = (line, value)
    for line in LONG_LINES:
        value = table.per_call(f"L 1 {line}")[0]
        table.add(f"`{line}`" + (" (slowest)" if line == slowest_line[0] else ""), None,
                  value, LINE_TARGET)
    print("The operators' registers: " + ", ".join(SETUP) + ".")
    print()
    opening, escape, same = popup_rows(a.build, cycles)
    table.add("**the pop-up (VGA), from the keyboard hook's entry**")
    table.add("pop-up opening (to its first key read)", opening, None, POPUP_TARGET,
              "" if same else "(the two openings differed)")
    table.add("ESC (from its read to the hook's return)", escape, None, POPUP_TARGET)
    table.print()
    if a.save:
        table.save(a.save)
    return 0


def compare(before_path, after_path, brief):
    """The rows of two saved runs side by side: instructions (per call, else per line)."""
    with open(before_path) as f:
        before = {row[0]: row for row in json.load(f)}
    with open(after_path) as f:
        after = json.load(f)

    def basis(row):
        return row[1] if row[1] is not None else row[2]

    def number(v):
        return "" if v is None else f"{v:,.0f}"

    print("| row | before | after | after, ms at 3 MIPS | target |")
    print("|---|---|---|---|---|")
    group, worst = None, {}
    for row in after:
        name, call, line, target, note = row
        if call is None and line is None:
            group = name
            if not brief:
                print(f"| {name} | | | | |")
            continue
        old = before.get(name)
        old_value = basis(old) if old else None
        new_value = basis(row)
        mark = "" if target is None else (" met" if new_value <= target else " NOT met")
        cells = f"| {name} | {number(old_value)} | {number(new_value)} | " \
                f"{new_value / 3000:.1f} | {number(target)}{mark} |"
        if brief and group is not None:
            if group not in worst or (new_value or 0) > (basis(worst[group][0]) or 0):
                worst[group] = (row, cells)
            continue
        print(cells)
    for group, (row, cells) in worst.items():
        label = group.strip("*").split(":")[0]
        print(cells.replace(f"| {row[0]} |", f"| {label}, the slowest: {row[0]} |", 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
