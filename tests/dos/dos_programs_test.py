#!/usr/bin/env python3
"""dos_programs_test.py - runs the DOS check programs in DOSBox: start-up and exit code,
the processor check, and the functions and arithmetic of Real against the host build of
the same source."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
from dosbox_rig import (compare_screen, program_path, read_lines, resident_paragraphs,  # noqa: E402
                        run_dos, run_host, run_resident, run_stdin, snapshots)

REFUSAL = "Zentrox needs a 386 or later."


program = program_path


def run_with_exit_code(name, args=""):
    """Runs NAME with output to OUT.TXT; returns (output lines, exit code)."""
    levels = [f"IF ERRORLEVEL {n} ECHO {n}>> EL.TXT" for n in (1, 7, 8, 255)]
    files = run_dos([program(name)], [f"{name} {args} > OUT.TXT".replace("  ", " "), *levels])
    level_lines = read_lines(files, "EL.TXT")
    code = max((int(v) for v in level_lines), default=0)
    return read_lines(files, "OUT.TXT"), code


def host_lines(variable):
    out = subprocess.run([os.environ[variable]], stdout=subprocess.PIPE, check=True, timeout=60)
    return out.stdout.decode("latin-1").splitlines()


class HelloTest(unittest.TestCase):
    def test_runs_main_and_ends_with_its_result(self):
        lines, code = run_with_exit_code("HELLO")
        self.assertEqual(lines, ["Hello from Zentrox"])
        self.assertEqual(code, 7)  # ERRORLEVEL 7 holds and 8 does not

    def test_fatal_run_error_names_its_code_and_ends_with_it(self):
        levels = [f"IF ERRORLEVEL {n} ECHO {n}>> EL.TXT" for n in (200, 201)]
        files = run_dos([program("HELLO"), program("KEYREAD")],
                        ["cls", "HELLO X", *levels, "KEYREAD /N=1"], keys=["snap", "esc"],
                        echo=False)
        compare_screen(snapshots(files)[0], ["Run-time error 200", "KEYREAD 00"])
        self.assertEqual(read_lines(files, "EL.TXT"), ["200"])


class RaiseTest(unittest.TestCase):
    def test_every_register_goes_in_and_comes_back_for_any_vector(self):
        lines, code = run_with_exit_code("RAISE")
        self.assertEqual(lines, ["OK"])
        self.assertEqual(code, 0)


class ProcessorCheckTest(unittest.TestCase):
    def test_each_missing_part_refuses_before_main_with_exit_code_0(self):
        for name in ("NO8086", "NO286"):
            with self.subTest(program=name):
                lines, code = run_with_exit_code(name)
                self.assertEqual(lines, [REFUSAL])
                self.assertEqual(code, 0)

    def test_refusal_leaves_the_vectors_alone(self):
        # Nothing taken over, nothing left resident: MEM reports the same before and after.
        files = run_dos([program("NO286")],
                        ["MEM > BEFORE.TXT", "NO286 > NUL", "MEM > AFTER.TXT"])
        self.assertEqual(read_lines(files, "BEFORE.TXT"), read_lines(files, "AFTER.TXT"))


class MathsTest(unittest.TestCase):
    def test_primitive_results_are_the_host_build_s_byte_for_byte(self):
        dos = read_lines(run_dos([program("MATHS")], ["MATHS > OUT.TXT"], timeout=300), "OUT.TXT")
        host = host_lines("MATHS_CHECK")
        self.assertGreaterEqual(len(host), 10000)
        differences = [f"DOS  {d}\nhost {h}" for d, h in zip(dos, host) if d != h]
        self.assertEqual(len(dos), len(host))
        self.assertEqual(differences[:20], [])


class RealsTest(unittest.TestCase):
    def test_real_arithmetic_is_the_host_build_s(self):
        dos = read_lines(run_dos([program("REALS")], ["REALS > OUT.TXT"]), "OUT.TXT")
        host = host_lines("REALS_CHECK")
        self.assertGreater(len(host), 100)
        differences = [f"DOS  {d}\nhost {h}" for d, h in zip(dos, host) if d != h]
        self.assertEqual(len(dos), len(host))
        self.assertEqual(differences, [])


class ZevalTest(unittest.TestCase):
    LINES = ["1+2", "a=2*sin(30)", "a*sqrt(2)", "exp(80)", "1/0", "ln(0)", "", "z+1",
             "2^0.5", "arctan(1)*4", "cos(60)", "(1+2", "99999999999*99999999999",
             "exp(1)^100", "#mode radians", "sin(1)", "#mode gradians", "cos(100)"]

    def test_batch_evaluator_writes_what_the_host_build_writes(self):
        dos = run_stdin(program("ZEVAL"), self.LINES, timeout=40)
        host = run_host([os.environ["ZENTROX_EVAL"]], self.LINES)
        self.assertGreater(len(host), len(self.LINES))
        self.assertEqual(dos, host)

    def test_a_lone_cr_ends_a_line_as_lf_and_cr_lf_do(self):
        # run_stdin ends each line in CR LF; inside them, CR alone and LF alone.
        lines = ["1+1\ra=2\r\ra*3", "a+1\n\rz*2"]
        rows = [" 2                     2.0000000000E+00", " 2                     2.0000000000E+00",
                " Register Z cleared", " 6                     6.0000000000E+00",
                " 3                     3.0000000000E+00", " Register Z cleared",
                " 0                     0.0000000000E+00"]
        self.assertEqual(run_stdin(program("ZEVAL"), lines, timeout=40), rows)
        self.assertEqual(run_host([os.environ["ZENTROX_EVAL"]], lines), rows)

    def test_mode_in_every_form_of_both_conventions(self):
        lines = ["sin(1)", "cos(100)"]
        for mode, form in (("radians", "--mode radians"), ("gradians", "--mode=gradians"),
                           ("radians", "/M:RADIANS"), ("gradians", "/m:Gradians"),
                           ("degrees", "/M:DEGREES")):
            with self.subTest(form=form):
                dos = run_stdin(program("ZEVAL"), lines, args=form, timeout=40)
                host = run_host([os.environ["ZENTROX_EVAL"], "--mode", mode], lines)
                self.assertEqual(dos, host)

    def test_help_speaks_dos(self):
        for switch in ("/?", "--help"):
            with self.subTest(switch=switch):
                lines, code = run_with_exit_code("ZEVAL", switch)
                self.assertEqual(lines[0],
                                 "ZEVAL evaluates lines as the Zentrox calculator does on ENTER.")
                self.assertIn("ZEVAL [/M:mode] [file...] [< lines] [> rows]", lines)
                self.assertLessEqual(max(len(line) for line in lines), 79)
                self.assertEqual(code, 0)

    def test_bad_switches_and_missing_files_are_named_on_the_screen(self):
        # Standard error is the console: KEYREAD's first read snaps the screen.
        cases = [("/X", 2, "ZEVAL: unknown switch '/X'"),
                 ("/M:FURLONGS", 2, "ZEVAL: unknown mode 'FURLONGS'"),
                 ("-q", 2, "ZEVAL: unknown option '-q'"),
                 ("NOFILE.TXT", 1, "ZEVAL: NOFILE.TXT: file not found")]
        commands = []
        for number, (args, _, _) in enumerate(cases):
            commands += [f"ZEVAL {args} < NUL > OUT{number}.TXT",
                         *(f"IF ERRORLEVEL {n} ECHO {n}>> EL{number}.TXT" for n in (1, 2, 3))]
        files = run_dos([program("ZEVAL"), program("KEYREAD")],
                        ["@echo off", *commands, "KEYREAD /N=1"], keys=["snap", '"a'],
                        timeout=40)
        rows = [row.rstrip() for row in snapshots(files)[0].rows]
        for number, (args, code, message) in enumerate(cases):
            with self.subTest(args=args):
                self.assertIn(message, rows)
                self.assertEqual(read_lines(files, f"OUT{number}.TXT"), [])
                levels = [int(v) for v in read_lines(files, f"EL{number}.TXT")]
                self.assertEqual(max(levels, default=0), code)

    def test_files_in_order_with_registers_going_on(self):
        files = {"ONE.TXT": b"a=1+2\r\n", "TWO.TXT": b"\xef\xbb\xbfa*2\r\n# a comment\r\n"}
        out = run_dos([program("ZEVAL")], ["ZEVAL ONE.TXT - TWO.TXT < ONE.TXT > OUT.TXT"],
                      files=files, timeout=40)
        self.assertEqual(read_lines(out, "OUT.TXT"), [" 3                     3.0000000000E+00"] * 2
                         + [" 6                     6.0000000000E+00"])


CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")
MODES = ("degrees", "radians", "gradians")


class ZevalCorpusTest(unittest.TestCase):
    """ZEVAL.COM in DOSBox writes, row for row, what zentrox-eval writes on the host, for
    every input of the batch evaluator's corpus in each of the three angle modes."""

    # Each mode in another form: standard input or a file operand, either convention.
    FORMS = {"degrees": "--mode degrees < {}", "radians": "/M:RADIANS {}",
             "gradians": "/m:gradians < {}"}

    def test_corpus_in_every_mode(self):
        cases = sorted(name[:-3] for name in os.listdir(CORPUS) if name.endswith(".in"))
        files = {}
        commands = []
        for number, case in enumerate(cases, 1):
            with open(os.path.join(CORPUS, case + ".in"), "rb") as f:
                files[f"C{number:02}.IN"] = f.read()
            for mode in MODES:
                arguments = self.FORMS[mode].format(f"C{number:02}.IN")
                commands.append(f"ZEVAL {arguments} > C{number:02}{mode[0]}.OUT")
        out = run_dos([program("ZEVAL")], commands, files=files, timeout=120)
        compared = 0
        for number, case in enumerate(cases, 1):
            for mode in MODES:
                with self.subTest(case=case, mode=mode):
                    host = subprocess.run(
                        [os.environ["ZENTROX_EVAL"], "--mode", mode,
                         os.path.join(CORPUS, case + ".in")],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60,
                        check=False)
                    host = host.stdout.decode("latin-1").splitlines()
                    dos = read_lines(out, f"C{number:02}{mode[0]}.OUT")
                    self.assertEqual(dos, host)
                    compared += len(host)
        self.assertGreater(compared, 100)


def free_memory_kb(files, name):
    line = next(line for line in read_lines(files, name) if "conventional" in line)
    return int(line.split()[0])


class ResidentTest(unittest.TestCase):
    """The resident calculator on the real DOS platform: the hook's entry, its own
    stack, the pass-through of every register and flag, the read going on after the
    pop-up, and what stays resident."""

    def run_calculator(self, keys, after=(), command="ZENTROX NS"):
        return run_resident(command, keys, programs=[program("ZENTROX")],
                            before=["MEM > BEFORE.TXT"], after=after, timeout=40)

    def test_hot_key_opens_and_the_reader_gets_every_register_back(self):
        keys = ['"a', "<alt-c>", "snap", '"1+2', "enter", "snap", "esc", "snap", '"b', "esc"]
        files = self.run_calculator(keys)
        # KEYREAD checks that each call gave back all registers and flags it set;
        # the read that opened the calculator gets b, the key typed after ESC.
        self.assertEqual(read_lines(files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "1E61 OK", "3062 OK", "011B OK", "DONE"])
        shots = snapshots(files)
        self.assertEqual(len(shots), 3)
        self.assertEqual(shots[1].text(39, 5, 40).rstrip(), " 3                     3.0000000000E+00")
        # The screen is back when the hook reads the next key.
        compare_screen(shots[2], ["KEYREAD 00", "1E61 OK"])

    def test_only_the_resident_part_stays(self):
        # Kept low (/L): the resident part of conventional memory; loaded high
        # (DOSBox offers upper memory): none of it.
        for command, expected in (("ZENTROX NS /L", resident_paragraphs() * 16 / 1024),
                                  ("ZENTROX NS", 0)):
            with self.subTest(command=command):
                files = self.run_calculator(["esc"], after=["MEM > AFTER.TXT"], command=command)
                kept = free_memory_kb(files, "BEFORE.TXT") - free_memory_kb(files, "AFTER.TXT")
                self.assertLessEqual(abs(kept - expected), 1.5,
                                     f"{kept} KB kept, {expected:.1f} KB resident")

    def test_keyboard_requests_from_another_stack_while_open(self):
        # VIDPOLL asks for the shift state, on a stack of its own, inside every
        # video BIOS call the calculator makes while it is open.
        keys = ["<alt-c>", '"2+3', "enter", "snap", "esc", '"b', "esc"]
        files = run_resident("ZENTROX NS", keys, before=["VIDPOLL"],
                             programs=[program("ZENTROX"), program("VIDPOLL")], timeout=40)
        self.assertEqual(read_lines(files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "3062 OK", "011B OK", "DONE"])
        self.assertEqual(snapshots(files)[0].text(39, 5, 40).rstrip(),
                         " 5                     5.0000000000E+00")

    def test_second_start_finds_the_hook_by_its_signature(self):
        files = self.run_calculator(["esc", "snap", "esc"],
                                    after=["cls", "ZENTROX NS", "KEYREAD /N=1"])
        rows = [row.rstrip() for row in snapshots(files)[-1].rows]
        start = rows.index("C:\\>ZENTROX NS")
        self.assertEqual(rows[start + 1:start + 3], ["Zentrox is already Installed!", ""])


if __name__ == "__main__":
    unittest.main()
