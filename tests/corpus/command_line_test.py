#!/usr/bin/env python3
"""command_line_test.py - zentrox-eval's command line as a Unix user meets it: file
operands and "-" in order, the option forms of both conventions, the help, the messages
that name the bad word or the file and line, and the exit status of each outcome.
   usage: command_line_test.py path/to/zentrox-eval VERSION"""

import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = VERSION = None

ROW_3 = " 3                     3.0000000000E+00"
ROW_6 = " 6                     6.0000000000E+00"
SINE_OF_1 = {  # sin(1) in each mode
    "degrees": " 0.01745240644         1.7452406437E-02",
    "radians": " 0.84147098481         8.4147098481E-01",
    "gradians": " 0.01570731731         1.5707317312E-02",
}
TRY_HELP = "Try 'zentrox-eval --help'."


def run(args, stdin=b"", cwd=None, stdout=subprocess.PIPE):
    proc = subprocess.run([PROGRAM, *args], input=stdin, stdout=stdout,
                          stderr=subprocess.PIPE, cwd=cwd, timeout=60, check=False)
    out = proc.stdout.decode("latin-1").splitlines() if proc.stdout is not None else None
    return out, proc.stderr.decode("latin-1").splitlines(), proc.returncode


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def file(self, name, content):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def test_files_and_standard_input_in_order_with_registers_going_on(self):
        first = self.file("first.txt", b"a=1+2\n")
        second = self.file("second.txt", b"z*2")  # no line end at the end
        out, err, status = run([first, "-", second], stdin=b"a\n")
        self.assertEqual((out, err, status), ([ROW_3, ROW_3, ROW_6], [], 0))

    def test_every_form_of_the_mode_option(self):
        forms = [([], "degrees")]
        for mode in ("radians", "degrees", "gradians"):
            forms += [(["--mode", mode], mode), ([f"--mode={mode}"], mode),
                      ([f"/M:{mode.upper()}"], mode), ([f"/m:{mode.capitalize()}"], mode),
                      (["--mode=degrees", f"--MODE={mode}"], mode)]  # the last one counts
        for args, mode in forms:
            with self.subTest(args=args):
                self.assertEqual(run(args, stdin=b"sin(1)\n"), ([SINE_OF_1[mode]], [], 0))

    def test_options_after_files_and_files_named_like_options_after_double_dash(self):
        path = self.file("-x", b"sin(1)\n")
        self.assertEqual(run([path, "--mode=radians"]), ([SINE_OF_1["radians"]], [], 0))
        self.assertEqual(run(["--", "-x"], cwd=self.folder.name),
                         ([SINE_OF_1["degrees"]], [], 0))
        out, err, status = run(["--", "-x", "--mode=radians"], cwd=self.folder.name)
        self.assertEqual((out, status), ([SINE_OF_1["degrees"]], 1))
        self.assertEqual(err, ["zentrox-eval: --mode=radians: No such file or directory"])

    def test_help_in_every_form(self):
        texts = [run([word]) for word in ("-h", "--help", "/?", "--HELP")]
        out, err, status = texts[0]
        self.assertEqual(out[0], "Usage: zentrox-eval [OPTION]... [FILE]...")
        self.assertIn("  --mode=NAME, --mode NAME", out)
        self.assertIn("  --version    the name and version of this program", out)
        self.assertEqual((err, status), ([], 0))
        for text in texts[1:]:
            self.assertEqual(text, texts[0])
        self.assertLessEqual(max(len(line) for line in out), 79)

    def test_version_is_the_name_and_the_project_s_version(self):
        path = self.file("lines.txt", b"1+2\n")
        for args in (["--version"], ["--version", path], [path, "--version", "--bogus"]):
            with self.subTest(args=args):
                self.assertEqual(run(args, stdin=b"1+2\n"), ([f"zentrox-eval {VERSION}"], [], 0))
        # Once the options have ended it is a file name.
        out, err, status = run(["--", "--version"], cwd=self.folder.name)
        self.assertEqual((out, err, status),
                         ([], ["zentrox-eval: --version: No such file or directory"], 1))

    def test_bad_words_are_named_and_nothing_is_evaluated(self):
        cases = [
            (["--mode=furlongs"], "zentrox-eval: unknown mode 'furlongs'"),
            (["--mode", "Furlongs"], "zentrox-eval: unknown mode 'Furlongs'"),
            (["/M:furlongs"], "zentrox-eval: unknown mode 'furlongs'"),
            (["-x"], "zentrox-eval: unknown option '-x'"),
            (["--verbose", "-"], "zentrox-eval: unknown option '--verbose'"),
            (["--mode"], "zentrox-eval: option '--mode' needs a mode name"),
            (["/M"], "zentrox-eval: switch '/M' needs a mode: /M:NAME"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args, stdin=b"1+2\n"), ([], [message, TRY_HELP], 2))

    def test_an_unreadable_file_is_reported_and_the_others_still_evaluated(self):
        good = self.file("good.txt", b"1+2\n")
        missing = os.path.join(self.folder.name, "missing.txt")
        out, err, status = run([missing, good, self.folder.name])
        self.assertEqual(out, [ROW_3])
        self.assertEqual(err, [f"zentrox-eval: {missing}: No such file or directory",
                               f"zentrox-eval: {self.folder.name}: Is a directory"])
        self.assertEqual(status, 1)

    def test_a_skipped_line_is_reported_with_its_file_and_line_number(self):
        path = self.file("lines.txt", b"1+2\r\n#mode furlongs\r\n" + b"1+" * 20 + b"1\r\n")
        out, err, status = run([path, "-"], stdin=b"\n" * 4 + b"#mode\n")
        self.assertEqual(out, [ROW_3] + [" Register Z cleared"] * 4)
        self.assertEqual(err, [
            f"zentrox-eval: {path}:2: no angle mode (radians, degrees, gradians), skipped",
            f"zentrox-eval: {path}:3: longer than the 37 characters the input field holds, skipped",
            "zentrox-eval: (standard input):5: no angle mode (radians, degrees, gradians), "
            "skipped"])
        self.assertEqual(status, 1)

    def test_byte_order_marks_start_each_file_and_a_partial_one_is_text(self):
        marked = self.file("marked.txt", b"\xef\xbb\xbf1+2\n")
        partial = self.file("partial.txt", b"\xef\xbb")
        out, err, status = run([marked, marked, partial])
        self.assertEqual(out, [ROW_3, ROW_3, "ERROR #16", "  UNKNOWN CHARACTER OR WORD"])
        self.assertEqual((err, status), ([], 0))

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full")
    def test_a_write_error_ends_the_run_with_status_1(self):
        for args in ([], ["--help"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                out, err, status = run(args, stdin=b"1+2\n" * 1000, stdout=full)
                self.assertEqual(err, ["zentrox-eval: write error: No space left on device"])
                self.assertEqual(status, 1)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    unittest.main()
