#!/usr/bin/env python3
"""freedos_test.py - the real ZENTROX.COM on FreeDOS (kernel 2040, FreeCOM 0.82) under
QEMU with SeaBIOS: a real DOS kernel and a real BIOS keyboard service.

Each test class is one boot (or two) of FreeDOS (setUpClass): the driver types
through QEMU's monitor, waits for what the guest writes to COM1 (KEYREAD /S,
MEMSTATE /S, echo >COM1 in AUTOEXEC.BAT) or to the screen, and keeps the screens and
reports it looked at; the tests look at those. The hot key opens the calculator on
reads through INT 16h function 00h and 10h with no switch (FreeDOS's kernel and
FreeCOM read through 10h), and the key that opened it never reaches the reading
program: after ESC the program gets the next key typed, after Alt-P the keys of the
result first."""

import os
import re
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree, also by hand
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "resident_dos"))
sys.path.insert(0, os.path.join(HERE, "..", "resident_soak"))
from freedos_rig import (END_MARK, HIGH_CONFIG, FreeDos, Unavailable, key_name,  # noqa: E402
                         main_for_tests, program_path, require, resident_paragraphs,
                         zentrox_com)
from resident_dos_test import (DEFAULT_LINES, FRAME_TEXT, LIGHT_GRAY,  # noqa: E402
                               LIGHT_GREEN, NOTICE_LINE_14, NOTICE_LINE_15, RED,
                               changed_cells, frame_differences, key_lines)
from resident_soak_test import POPUPS, plan  # noqa: E402

ZENTROX_NOTICE_BLANKS = [1, 6, 8, 12, 16]  # the notice's blank lines, counted from 1
# Row 4 of the help page.
HELP_RULE = "   ├" + "─" * 29 + "╢  HELP  ╟" + "─" * 31 + "┤   "


def program(name):
    return zentrox_com() if name == "ZENTROX" else program_path(name)


def machine(programs, autoexec, image="FREEDOS.IMG", **options):
    """A FreeDos machine with the named DOS programs; skips the test class when QEMU,
    mtools, the image or a program is missing."""
    paths = [program(name) for name in programs]
    try:
        require(image, paths)
    except Unavailable as e:
        raise unittest.SkipTest(str(e))
    return FreeDos(paths, autoexec, image=image, **options)


def memstate(tag):
    """AUTOEXEC.BAT lines: MEMSTATE's report on COM1, then a line that ends it."""
    return ["MEMSTATE /S /L > NUL", f"echo REPORT-{tag}-END>COM1"]


def state(pc, tag):
    """The report of memstate(tag), waited for on COM1."""
    return State(pc.expect(f"REPORT-{tag}-END"))


def exit_code(tag):
    """AUTOEXEC.BAT lines that write the exit code of the command before them to COM1
    as EXIT tag n, for each n from 1 up to the code."""
    return [f"if errorlevel {n} echo EXIT {tag} {n} >COM1" for n in (1, 2, 3)]


def exit_codes(serial):
    """tag -> exit code, from exit_code's lines on COM1 (0 when none was written)."""
    codes = {}
    for tag, n in re.findall(r"EXIT (\w+) (\d)", serial):
        codes[tag] = max(codes.get(tag, 0), int(n))
    return codes


class State:
    """A MEMSTATE /L report: the link line, the vectors, the memory chain, the list of
    lists."""

    def __init__(self, text):
        lines = [line.rstrip() for line in text.split("\n")]
        self.link = next(line for line in lines if line.startswith("LINK"))
        self.vectors = [line for line in lines if line.startswith("VEC")]
        self.chain = [line for line in lines if line.startswith("MCB")]
        lol = next(line for line in lines if line.startswith("LOL"))
        segment, offset = lol.split()[1].split(":")
        self.list_of_lists = (int(segment, 16), int(offset, 16))
        if len(self.vectors) != 256 or not self.chain:
            raise AssertionError("MEMSTATE's report is not whole:\n" + text)

    def blocks(self):
        """[(MCB segment, owner, paragraphs, name)]"""
        out = []
        for line in self.chain:
            words = line.split()
            out.append((int(words[1], 16), int(words[2], 16), int(words[3], 16),
                        " ".join(words[4:])))
        return out

    def own_blocks(self, name):
        """The blocks named `name` that own themselves (a resident program's)."""
        return [b for b in self.blocks() if b[3] == name and b[1] == b[0] + 1]

    def same(self):
        return (self.link, self.vectors, self.chain)


def vector_changes(before, after):
    """The numbers of the vectors that differ between two MEMSTATE reports."""
    return [n for n, (a, b) in enumerate(zip(before.vectors, after.vectors)) if a != b]


# ---------------------------------------------------------------- waiting for the calculator

def cursor_at(shot, row, column):
    return (shot.cursor.row, shot.cursor.column) == (row, column)


def window_ready(shot):
    """The fresh window is drawn and waits for the first line."""
    return shot.text(38, 1, 1) == "┌" and shot.text(39, 4, 2) == "> " and cursor_at(shot, 4, 41)


def open_calculator(pc):
    """Alt-C, then the fresh window waiting for a line."""
    pc.key("alt-c")
    return pc.wait_screen(window_ready, "the calculator's window")


def enter_line(pc, line, result_row, column=39):
    """Types `line` and ENTER in the calculator, waits for the prompt on the row after
    `result_row` (the row of the result or the error's last row) and returns the screen."""
    pc.type(line + "\r")
    return pc.wait_screen(lambda s: cursor_at(s, result_row + 1, column + 2)
                          and s.text(column, result_row + 1, 2) == "> ",
                          f"the calculator's prompt after {line!r}")


def wait_same(pc, expected, what):
    """Waits until the screen is `expected` cell for cell with the cursor where it was;
    a timeout lists the cells that differ."""
    def same(shot):
        return shot.data == expected.data and cursor_at(shot, expected.cursor.row,
                                                        expected.cursor.column)

    def explain(shot):
        return (f"cells that differ: {changed_cells(expected, shot)[:40]}; cursor "
                f"{shot.cursor} expected at row {expected.cursor.row} column "
                f"{expected.cursor.column}")
    return pc.wait_screen(same, what, explain=explain)


def close_calculator(pc, before):
    """ESC, then the screen given back as `before` had it, cursor included."""
    pc.key("esc")
    return wait_same(pc, before, "the screen given back after ESC")


def window_alone(test, before, window):
    """Asserts that `window` shows the fresh window, the golden frame cell for cell,
    and the rest of the screen as `before` had it."""
    diffs = frame_differences(window)
    test.assertFalse(diffs, "\n".join(diffs) + "\n" + window.render(attrs=True))
    outside = [c for c in changed_cells(before, window) if not (c[0] >= 38 and c[1] <= 16)]
    test.assertEqual(outside, [])


def at_prompt(shot):
    return shot.row(shot.cursor.row).rstrip() == "A:\\>" and shot.cursor.column == 5


# APPS720.IMG's programs on the PATH, Zentrox installed quietly, a clear screen.
APPS_COMMANDS = ["set PATH=A:\\FDOS", "ZENTROX NS", "cls"]


def open_vim(pc, document):
    """VIM started at the prompt on a new file, ready for the first key."""
    pc.type(f"vim {document}\r")
    pc.wait_screen("[New File]", "VIM with a new file")


def result_at(shot, row):
    """The text of the window's interior at `row`, without the blanks after it."""
    return shot.text(39, row, 40).rstrip()


def result_row(value, scientific):
    """The interior row of a result: the fixed form, then the scientific form from the
    window's column 23."""
    return (" " + value).ljust(22) + scientific


# ---------------------------------------------------------------- the scenarios

class InstallTest(unittest.TestCase):
    """ZENTROX with no parameter: the sign-on and the notice, exit code 0; a second
    start: "Zentrox is already Installed!", exit code 0. Another boot: ZENTROX NS, the
    two sign-on lines alone."""

    @classmethod
    def setUpClass(cls):
        commands = ["cls", "ZENTROX", *exit_code("first"), "KEYREAD /S /N=1",
                    "cls", "ZENTROX NS", *exit_code("second"), "KEYREAD /S /N=1"]
        with machine(["ZENTROX", "KEYREAD"], commands) as pc:
            pc.expect("KEYREAD 00")
            cls.notice = pc.screen()
            pc.type("x")
            pc.expect("KEYREAD 00")
            cls.second = pc.screen()
            pc.type("x")
            pc.expect(END_MARK)
            cls.codes = exit_codes(pc.serial())
        with machine(["ZENTROX", "KEYREAD"], ["cls", "ZENTROX NS", *exit_code("quiet"),
                                             "KEYREAD /S /N=1"]) as pc:
            pc.expect("KEYREAD 00")
            cls.quiet = pc.screen()
            pc.type("x")
            pc.expect(END_MARK)
            cls.codes.update(exit_codes(pc.serial()))

    def test_sign_on_with_the_notice(self):
        rows = [r.rstrip() for r in self.notice.rows]
        self.assertEqual(rows[0:2], DEFAULT_LINES)
        notice = rows[2:23]
        self.assertEqual(notice[13], NOTICE_LINE_14)
        self.assertEqual(notice[14], NOTICE_LINE_15)
        self.assertEqual([n for n, line in enumerate(notice, 1) if not line], ZENTROX_NOTICE_BLANKS)
        self.assertEqual(rows[23], "KEYREAD 00")
        self.assertEqual(self.codes.get("first", 0), 0)

    def test_second_start_finds_the_first(self):
        rows = [r.rstrip() for r in self.second.rows]
        self.assertEqual(rows[0], "Zentrox is already Installed!")
        self.assertEqual(rows[1:4], ["", "KEYREAD 00", ""])
        self.assertEqual(self.codes.get("second", 0), 0)

    def test_no_notice_with_ns(self):
        rows = [r.rstrip() for r in self.quiet.rows]
        self.assertEqual(rows[0:4], DEFAULT_LINES + ["KEYREAD 00", ""])
        self.assertEqual(self.codes.get("quiet", 0), 0)


class PromptTest(unittest.TestCase):
    """ZENTROX NS, then Alt-C at FreeCOM's prompt (the kernel reads the console through
    INT 16h function 10h, testing with 11h first): the window, a result, ESC; the
    screen and the cursor come back, and the command typed next is FreeCOM's, with no
    stray character."""

    @classmethod
    def setUpClass(cls):
        with machine(["ZENTROX"], ["ZENTROX NS", "cls"]) as pc:
            pc.expect(END_MARK)
            cls.before = pc.wait_screen(at_prompt, "FreeCOM's prompt")
            cls.window = open_calculator(pc)
            cls.result = enter_line(pc, "1+2", 5)
            cls.after = close_calculator(pc, cls.before)
            pc.type("ver\r")
            cls.command = pc.wait_screen(lambda s: at_prompt(s) and "FreeCom version" in
                                         "".join(s.rows), "the output of VER and the prompt")

    def test_window_over_the_prompt(self):
        window_alone(self, self.before, self.window)

    def test_result(self):
        self.assertEqual(result_at(self.result, 5), result_row("3", " 3.0000000000E+00"))
        self.assertEqual(self.result.text(59, 15, 21), "  Z= 3.0000000000E+00")

    def test_screen_and_cursor_given_back(self):
        self.assertEqual(self.after.cursor.shape, 0x0607)

    def test_next_command_reaches_freecom_untouched(self):
        row = self.before.cursor.row
        self.assertEqual(self.command.row(row).rstrip(), "A:\\>ver")


class ScreenTest(unittest.TestCase):
    """A pop-up over a painted screen (PAINT: every character and attribute, a hidden
    cursor) while KEYREAD reads through function 00h: the window cell for cell, a
    result, an error and a line being typed in their colours, the help page and back,
    INSERT, then ESC: the screen byte for byte as before, the cursor where it was with
    the underline shape; the next key typed is KEYREAD's."""

    @classmethod
    def setUpClass(cls):
        with machine(["ZENTROX", "PAINT", "KEYREAD"],
                     ["ZENTROX NS", "PAINT 2000", "KEYREAD /S /N=1"]) as pc:
            pc.expect("KEYREAD 00")
            cls.before = pc.screen()
            cls.window = open_calculator(pc)
            pc.type("1+2\r1/0\r7")
            cls.typed = pc.wait_screen(lambda s: cursor_at(s, 9, 42) and s.text(39, 9, 3) == "> 7",
                                       "the line being typed")
            pc.key("alt-h")
            cls.page = pc.wait_screen(lambda s: s.text(23, 25, 34) ==
                                      "PRESS ANY KEY TO RETURN TO ZENTROX", "the help page")
            pc.key("ret")
            cls.back = wait_same(pc, cls.typed, "the window back from the help page")
            pc.key("insert")
            cls.after = close_calculator(pc, cls.before)
            pc.type("x")
            pc.expect("2D78 OK")
            cls.next_key = pc.screen()
            pc.expect(END_MARK)
            pc.stop()
            cls.record = pc.lines("KEYREAD.TXT")

    def test_painted_screen(self):
        self.assertEqual((self.before.cursor.row, self.before.cursor.column,
                          self.before.cursor.shape), (11, 1, 0x2000))

    def test_window_is_the_golden_frame_and_nothing_else_changes(self):
        window_alone(self, self.before, self.window)
        self.assertEqual(self.window.cursor.shape, 0x0607)

    def test_result_in_light_green_error_in_red(self):
        shot = self.typed
        self.assertEqual(shot.block(39, 4, 41, 6), [
            "> 1+2".ljust(41), result_row("3", " 3.0000000000E+00").ljust(41), "> 1/0".ljust(41),
            "ERROR #2".ljust(41), "  DIVISION BY ZERO".ljust(41), "> 7".ljust(41)])
        self.assertEqual(shot.attrs(39, 4, 5), [LIGHT_GRAY] * 5)
        self.assertEqual(shot.attrs(39, 5, 2), [LIGHT_GREEN] * 2)
        self.assertEqual(shot.attrs(61, 5, 17), [LIGHT_GREEN] * 17)
        self.assertEqual(shot.attrs(39, 7, 8), [RED] * 8)
        self.assertEqual(shot.attrs(39, 8, 18), [RED] * 18)
        self.assertEqual(shot.text(59, 15, 21), "  Z= 3.0000000000E+00")

    def test_help_page_and_back_unchanged(self):
        page = self.page
        self.assertEqual(page.text(1, 4, 78), HELP_RULE)
        self.assertEqual(page.attrs(37, 4, 4), [RED] * 4)
        self.assertEqual(page.attrs(23, 25, 34), [0x05] * 34)
        self.assertEqual(self.back.cursor, self.typed.cursor)

    def test_escape_gives_back_screen_cursor_and_underline(self):
        self.assertEqual(self.after.data, self.before.data)
        self.assertEqual(self.after.cursor.shape, 0x0607)

    def test_the_next_key_typed_is_the_program_s(self):
        self.assertEqual(self.record, ["KEYREAD 00", "2D78 OK", "DONE"])
        # KEYREAD's line at the cursor given back (and DONE below it, once it ended).
        self.assertEqual([c for c in changed_cells(self.after, self.next_key) if c[1] != 12],
                         [(c, 11) for c in range(1, 8)])
        self.assertEqual(self.next_key.text(1, 11, 7), "2D78 OK")


class ReadersTest(unittest.TestCase):
    """With no switch, the hot key opens the calculator in a program that reads through
    function 00h, through 10h, each with or without a test (01h, 11h) before the read,
    and through DOS (INT 21h function 08h: FreeDOS's console reads through 10h). Each
    time 2*3 is computed, and after ESC the program gets the next key typed, never the
    hot key, with every register it had."""

    READERS = [  # switches, the key read after the pop-up (as KEYREAD writes it)
        ("", ["KEYREAD 00", "2D78 OK", "DONE"]),
        ("/E", ["KEYREAD 10", "2D78 OK", "DONE"]),
        ("/P", ["KEYREAD 00", "peek 2E00 OK ....", "2D78 OK", "DONE"]),
        ("/E /P", ["KEYREAD 10", "peek 2E00 OK ....", "2D78 OK", "DONE"]),
        ("/D", ["KEYREAD 08", "0878 OK", "DONE"]),
    ]

    @classmethod
    def setUpClass(cls):
        commands = ["ZENTROX NS", "cls"]
        for switches, _ in cls.READERS:
            commands += ["cls", f"KEYREAD {switches} /S /N=1".replace("  ", " ")]
        cls.windows, cls.results, cls.lines = [], [], []
        with machine(["ZENTROX", "KEYREAD"], commands) as pc:
            for switches, expected in cls.READERS:
                pc.expect(expected[0])
                cls.windows.append(open_calculator(pc))
                cls.results.append(enter_line(pc, "2*3", 5))
                # With /P the reader's line for the test is under the window: the
                # screen given back is the ScreenTest's to compare.
                pc.key("esc")
                pc.wait_screen(lambda s: not s.text(38, 1, 43).strip(), "the window closed")
                pc.type("x")
                cls.lines.append([expected[0]] + pc.expect_lines("DONE") + ["DONE"])
            pc.expect(END_MARK)

    def test_the_calculator_opens_for_every_reader(self):
        for (switches, _), window, result in zip(self.READERS, self.windows, self.results):
            with self.subTest(reader=f"KEYREAD {switches}"):
                # Z is the previous reader's result.
                self.assertEqual([d for d in frame_differences(window)
                                  if not d.startswith("row 15:")], [])
                self.assertEqual(result_at(result, 5), result_row("6", " 6.0000000000E+00"))

    def test_the_program_gets_the_next_key_and_its_registers(self):
        for (switches, expected), lines in zip(self.READERS, self.lines):
            with self.subTest(reader=f"KEYREAD {switches}"):
                self.assertEqual(len(lines), len(expected), lines)
                for want, got in zip(expected, lines):
                    self.assertRegex(got, "^" + want.replace("....", "[0-9A-F]{4}") + "$")


class AltPTest(unittest.TestCase):
    """Alt-P types the result into the program that was reading, with a real BIOS
    under it: KEYREAD /P (00h, a test 01h before each read) gets 3*sqrt(2)'s
    4.2426406871 key by key, each test answered at once, then the key typed after
    it; KEYREAD /D, reading through the kernel (10h after 11h), gets -12's keys; at
    FreeCOM's prompt Alt-P types 6*7's 42 into the command line."""

    @classmethod
    def setUpClass(cls):
        commands = ["ZENTROX NS", "cls", "KEYREAD /P /S /N=13", "cls", "KEYREAD /D /S /N=4",
                    "cls"]
        cls.lines = []
        with machine(["ZENTROX", "KEYREAD"], commands) as pc:
            for header, line in (("KEYREAD 00", "3*sqrt(2)"), ("KEYREAD 08", "-12")):
                pc.expect(header)
                open_calculator(pc)
                enter_line(pc, line, 5)
                pc.key("alt-p")
                # Typed once the window is gone: a key waiting as it closes is thrown away.
                pc.wait_screen(lambda s: not s.text(38, 1, 43).strip(), "the window closed")
                pc.type("x")
                cls.lines.append([header] + pc.expect_lines("DONE") + ["DONE"])
            pc.expect(END_MARK)
            prompt = pc.wait_screen(at_prompt, "FreeCOM's prompt")
            open_calculator(pc)
            enter_line(pc, "6*7", 5)
            pc.key("alt-p")
            row = prompt.cursor.row
            cls.command = pc.wait_screen(lambda s: s.row(row).rstrip() == "A:\\>42"
                                         and cursor_at(s, row, 7), "42 on the command line")

    def test_a_program_reading_through_00h_gets_the_result_s_keys(self):
        keys = "4.2426406871"
        pairs = [[f"peek {line[:4]} OK 0000", line] for line in key_lines(keys[1:])]
        expected = (["KEYREAD 00", "peek 2E00 OK ....", key_lines(keys[0])[0]]
                    + [line for pair in pairs for line in pair]
                    + ["peek 2D78 OK ....", "2D78 OK", "DONE"])
        lines = self.lines[0]
        self.assertEqual(len(lines), len(expected), lines)
        for want, got in zip(expected, lines):
            self.assertRegex(got, "^" + want.replace("....", "[0-9A-F]{4}") + "$")

    def test_a_program_reading_through_dos_gets_the_same_characters(self):
        self.assertEqual(self.lines[1], ["KEYREAD 08"] + key_lines("-12x", "08") + ["DONE"])

    def test_the_prompt_gets_the_result_as_typed(self):
        self.assertEqual(self.command.text(38, 1, 43).strip(), "")
        self.assertEqual(self.command.cursor.shape, 0x0607)


class FaultTest(unittest.TestCase):
    """B=6E34, Z=-B, then Z+Z twelve times: the twelfth sum passes the largest Real:
    "SCREWED!", ERROR #13; the calculator goes on, ESC gives the program the next key.
    A second pop-up (a fresh window in DEGREES, Z kept) overflows at its first Z+Z and
    computes again after it."""

    @classmethod
    def setUpClass(cls):
        with machine(["ZENTROX", "KEYREAD"], ["ZENTROX NS", "cls", "KEYREAD /S /N=2"]) as pc:
            pc.expect("KEYREAD 00")
            before = pc.screen()
            open_calculator(pc)
            enter_line(pc, "b=6" + "0" * 34, 5)
            enter_line(pc, "-b", 7)
            pc.type("z+z\r" * 12)
            cls.fault = pc.wait_screen(lambda s: "FLOATING POINT OVERFLOW" in s.text(39, 12, 41)
                                       and cursor_at(s, 13, 41), "the overflow")
            pc.key("alt-m")
            close_calculator(pc, before)
            pc.type("x")
            pc.expect("2D78 OK")
            before = pc.screen()
            cls.fresh = open_calculator(pc)
            cls.again = enter_line(pc, "z+z", 7)
            cls.recovered = enter_line(pc, "1+1", 9)
            close_calculator(pc, before)
            pc.type("y")
            pc.expect("DONE")
            pc.expect(END_MARK)
            pc.stop()
            cls.record = pc.lines("KEYREAD.TXT")

    def test_twelfth_doubling_overflows(self):
        shot = self.fault
        self.assertEqual([r.rstrip() for r in shot.block(39, 8, 41, 6)], [
            " -1.2288000000E+38    -1.2288000000E+38", "> z+z", "SCREWED!", "ERROR #13",
            "  FLOATING POINT OVERFLOW", ">"])
        self.assertEqual(shot.attrs(39, 10, 8), [LIGHT_GREEN] * 8)
        self.assertEqual(shot.attrs(39, 11, 9), [RED] * 9)
        self.assertEqual(shot.attrs(39, 12, 25), [RED] * 25)
        # The fault changed no register: Z is the last sum that fitted.
        self.assertEqual(shot.text(39, 15, 41), " MODE:  DEGREES    │  Z=-1.2288000000E+38")

    def test_later_popup_faults_alike_and_recovers(self):
        self.assertEqual(self.fresh.text(38, 1, 43), FRAME_TEXT[0])
        self.assertEqual(self.fresh.text(39, 15, 41), " MODE:  DEGREES    │  Z=-1.2288000000E+38")
        self.assertEqual([r.rstrip() for r in self.again.block(39, 4, 41, 5)],
                         ["> z+z", "SCREWED!", "ERROR #13", "  FLOATING POINT OVERFLOW", ">"])
        self.assertEqual(result_at(self.recovered, 9), result_row("2", " 2.0000000000E+00"))
        self.assertEqual(self.recovered.text(59, 15, 21), "  Z= 2.0000000000E+00")

    def test_program_goes_on_after_each_fault(self):
        self.assertEqual(self.record, ["KEYREAD 00", "2D78 OK", "1579 OK", "DONE"])


class RemovalTest(unittest.TestCase):
    """ZENTROX /U on FreeDOS: the vector table and the memory chain as before the
    install, in MEMSTATE's reports and in guest memory read by the rig (the chain
    walked from the DOS list of lists); a second /U finds nothing; /U refused with
    CHAIN16 hooked behind, and the calculator still opens."""

    @classmethod
    def setUpClass(cls):
        commands = [
            "cls", *memstate("S0"), "KEYREAD /S /N=1",
            "ZENTROX NS", *memstate("S1"), "KEYREAD /S /N=1",
            "cls", "ZENTROX /U", *exit_code("removed"), *memstate("S2"),
            "ZENTROX /U", *exit_code("again"), "KEYREAD /S /N=1",
            "cls", "ZENTROX NS", "CHAIN16", *memstate("S3"), "ZENTROX /U",
            *exit_code("chained"), *memstate("S4"), "KEYREAD /S /N=1"]
        cls.states, cls.memory = {}, []
        with machine(["ZENTROX", "KEYREAD", "MEMSTATE", "CHAIN16"], commands) as pc:
            for step, tag in enumerate(["S0", "S1", "S2"]):
                cls.states[tag] = state(pc, tag)
                pc.expect("KEYREAD 00")
                lol = cls.states["S0"].list_of_lists
                cls.memory.append((pc.vectors(), pc.list_of_lists_chain(lol)))
                if tag == "S2":
                    cls.removed = pc.screen()
                pc.type("x")
            cls.states["S3"] = state(pc, "S3")
            cls.states["S4"] = state(pc, "S4")
            pc.expect("KEYREAD 00")
            cls.refused = pc.screen()
            cls.window = open_calculator(pc)
            close_calculator(pc, cls.refused)
            pc.type("x")
            pc.expect(END_MARK)
            cls.codes = exit_codes(pc.serial())

    def test_install_changes_vector_16h_and_one_spare_vector(self):
        before, after = self.states["S0"], self.states["S1"]
        block = after.own_blocks("ZENTROX")
        self.assertEqual(len(block), 1, after.chain)
        changed = vector_changes(before, after)
        self.assertEqual(len(changed), 2, changed)
        self.assertEqual(changed[0], 0x16)
        self.assertIn(changed[1], range(0x60, 0x68))
        self.assertTrue(after.vectors[0x16].startswith(f"VEC 16 {block[0][0] + 1:04X}:"))
        self.assertEqual(after.vectors[changed[1]][7:], before.vectors[0x16][7:])

    def test_removal_restores_vectors_and_memory_chain(self):
        self.assertEqual([r.rstrip() for r in self.removed.rows[0:2]],
                         ["Zentrox removed from memory.",
                          "Zentrox is not resident; nothing removed."])
        self.assertEqual(self.codes.get("removed", 0), 0)
        self.assertEqual(self.codes.get("again", 0), 1)
        self.assertEqual(self.states["S2"].same(), self.states["S0"].same())

    def test_guest_memory_read_by_the_rig_agrees(self):
        (vectors0, chain0), (vectors1, chain1), (vectors2, chain2) = self.memory
        self.assertEqual(vectors2, vectors0)
        self.assertEqual([b.line() for b in chain2], [b.line() for b in chain0])
        self.assertNotEqual(vectors1[0x16], vectors0[0x16])
        self.assertIn("ZENTROX", [b.name for b in chain1])
        # The blocks MEMSTATE saw, but the running program's is KEYREAD's.
        self.assertEqual([(b.segment, b.owner, b.paragraphs) for b in chain0],
                         [block[0:3] for block in self.states["S0"].blocks()])
        self.assertEqual(chain0[-1].kind, "Z")

    def test_removal_refused_behind_a_chained_program(self):
        rows = [r.rstrip() for r in self.refused.rows]
        self.assertIn("Zentrox cannot be removed: another program has hooked INT 16h since.", rows)
        self.assertEqual(self.codes.get("chained", 0), 2)
        self.assertEqual(self.states["S4"].same(), self.states["S3"].same())
        self.assertFalse(frame_differences(self.window))


class HighTest(unittest.TestCase):
    """APPS720.IMG with DEVICE=\\FDOS\\HIMEM.EXE and DOS=HIGH: the kernel in the HMA, no
    upper memory: the resident part low, the window, a result, the help page; a second
    start finds it; /U puts everything back."""

    @classmethod
    def setUpClass(cls):
        commands = [*memstate("S0"), "ZENTROX NS", *memstate("S1"), "KEYREAD /S /N=1",
                    "cls", "ZENTROX NS", "ZENTROX /U", *exit_code("removed"), *memstate("S2"),
                    "KEYREAD /S /N=1"]
        with machine(["ZENTROX", "KEYREAD", "MEMSTATE"], commands, image="APPS720.IMG",
                     config=HIGH_CONFIG) as pc:
            cls.states = {"S0": state(pc, "S0")}
            cls.boot = pc.screen()
            cls.states["S1"] = state(pc, "S1")
            pc.expect("KEYREAD 00")
            before = pc.screen()
            cls.window = open_calculator(pc)
            cls.result = enter_line(pc, "2^10", 5)
            pc.key("alt-h")
            cls.page = pc.wait_screen(lambda s: s.text(23, 25, 34) ==
                                      "PRESS ANY KEY TO RETURN TO ZENTROX", "the help page")
            pc.key("ret")
            wait_same(pc, cls.result, "the window back from the help page")
            close_calculator(pc, before)
            pc.type("x")
            cls.states["S2"] = state(pc, "S2")
            pc.expect("KEYREAD 00")
            cls.second = pc.screen()
            pc.type("x")
            pc.expect(END_MARK)
            cls.codes = exit_codes(pc.serial())
            pc.stop()
            cls.record = pc.lines("KEYREAD.TXT")

    def test_dos_is_high(self):
        text = "\n".join(self.boot.rows)
        self.assertIn("FreeDOS HIMEM", text)
        self.assertIn("in HMA", text)

    def test_resident_part_stays_low(self):
        before, after = self.states["S0"], self.states["S1"]
        block = after.own_blocks("ZENTROX")
        self.assertEqual(len(block), 1, after.chain)
        self.assertLess(block[0][0], 0xA000)
        self.assertEqual(block[0][2], resident_paragraphs())
        self.assertEqual(after.link, before.link)
        print(f"\nDOS=HIGH: the resident block at {block[0][0]:04X}h, "
              f"{block[0][2]} paragraphs", file=sys.stderr)

    def test_window_result_and_help_page(self):
        self.assertFalse(frame_differences(self.window))
        self.assertEqual(result_at(self.result, 5), result_row("1024", " 1.0240000000E+03"))
        self.assertEqual(self.page.text(1, 4, 78), HELP_RULE)
        self.assertEqual(self.record[0:3], ["KEYREAD 00", "2D78 OK", "DONE"])

    def test_second_start_and_removal(self):
        rows = [r.rstrip() for r in self.second.rows]
        self.assertEqual(rows[0:3], ["Zentrox is already Installed!", "",
                                     "Zentrox removed from memory."])
        self.assertEqual(self.codes.get("removed", 0), 0)
        self.assertEqual(self.states["S2"].same(), self.states["S0"].same())


class StaysLowTest(unittest.TestCase):
    """FreeDOS here has no upper memory blocks: ZENTROX NS, with no /L, stays in
    conventional memory by itself, in a block of its own named ZENTROX, the upper
    memory link and the allocation strategy as they were; the calculator opens from
    there."""

    @classmethod
    def setUpClass(cls):
        with machine(["ZENTROX", "KEYREAD", "MEMSTATE"],
                     [*memstate("S0"), "ZENTROX NS", *memstate("S1"), "KEYREAD /S /N=1"]) as pc:
            cls.before, cls.after = state(pc, "S0"), state(pc, "S1")
            pc.expect("KEYREAD 00")
            screen = pc.screen()
            cls.window = open_calculator(pc)
            close_calculator(pc, screen)
            pc.type("x")
            pc.expect(END_MARK)

    def test_low_block_of_its_own(self):
        block = self.after.own_blocks("ZENTROX")
        self.assertEqual(len(block), 1, self.after.chain)
        segment, _, paragraphs, _ = block[0]
        self.assertLess(segment, 0xA000)
        self.assertEqual(paragraphs, resident_paragraphs())
        self.assertNotIn(block[0], self.before.blocks())
        self.assertEqual(self.after.link, self.before.link)
        self.assertFalse(frame_differences(self.window))
        print(f"\nno upper memory: the resident block at {segment:04X}h, {paragraphs} "
              f"paragraphs ({paragraphs * 16} bytes)", file=sys.stderr)


class SoakTest(unittest.TestCase):
    """500 pop-ups in one boot, each evaluating a line of the soak's table (every fifth
    counting in register C), photographed after ENTER; the program then gets the one
    key typed after the last, and the memory chain and the vectors are as before."""

    @classmethod
    def setUpClass(cls):
        cls.popups = plan()
        commands = ["ZENTROX NS", *memstate("S0"), "cls", "KEYREAD /S /N=1", *memstate("S1")]
        cls.wrong = []
        # The calculator does no disk I/O between its reads: keys held 1 ms are all
        # taken (a program writing to the floppy between reads loses some that short).
        with machine(["ZENTROX", "KEYREAD", "MEMSTATE"], commands, hold=1) as pc:
            cls.before = state(pc, "S0")
            pc.expect("KEYREAD 00")
            screen = pc.screen()
            for number, (line, fixed, scientific) in enumerate(cls.popups, 1):
                pc.key("alt-c", *(key_name(c) for c in line + "\r"))
                shot = pc.wait_screen(lambda s: cursor_at(s, 6, 41) and s.text(39, 6, 2) == "> ",
                                      f"pop-up {number}: the result of {line}")
                want = ["> " + line, (" " + fixed).ljust(22) + scientific]
                got = [shot.text(39, 4, len(want[0])), shot.text(39, 5, len(want[1])),
                       shot.text(59, 15, 21)]
                if got != want + ["  Z=" + scientific]:
                    cls.wrong.append((number, got))
                close_calculator(pc, screen)
            pc.type("x")
            cls.lines = pc.expect_lines("DONE")
            cls.after = state(pc, "S1")
            pc.expect(END_MARK)
            print(f"\nsoak: {POPUPS} pop-ups, {pc.elapsed():.1f} s from boot", file=sys.stderr)

    def test_every_popup_shows_its_result(self):
        self.assertEqual(self.wrong, [])

    def test_program_gets_the_key_typed_after_the_last(self):
        self.assertEqual(self.lines, ["2D78 OK"])

    def test_memory_chain_and_vectors_are_the_same(self):
        self.assertEqual(len(self.before.own_blocks("ZENTROX")), 1)
        self.assertEqual(self.after.same(), self.before.same())


class ProgramsTest(unittest.TestCase):
    """APPS720.IMG's programs, with ZENTROX NS and no switch: Alt-C at FreeCOM's prompt,
    in DEBUG and in VIM (which reads through INT 16h and gives Alt-C a meaning of its
    own, π); after ESC the next key typed is the next key the program gets: DEBUG's
    command line holds no ^@ and the document saved holds no stray character."""

    DOCUMENT = "NOTE.TXT"

    @classmethod
    def setUpClass(cls):
        with machine(["ZENTROX"], APPS_COMMANDS, image="APPS720.IMG",
                     config=HIGH_CONFIG) as pc:
            pc.expect(END_MARK)
            prompt = pc.wait_screen(at_prompt, "FreeCOM's prompt")
            open_calculator(pc)
            cls.at_prompt = enter_line(pc, "1+2", 5)
            close_calculator(pc, prompt)
            pc.type("debug\r")
            debug = pc.wait_screen(lambda s: s.row(s.cursor.row).rstrip() == "-"
                                   and s.cursor.column == 2, "DEBUG's prompt")
            open_calculator(pc)
            cls.in_debug = enter_line(pc, "2*3", 5)
            close_calculator(pc, debug)
            pc.type("r\r")
            cls.registers = pc.wait_screen(lambda s: s.row(s.cursor.row).rstrip() == "-"
                                           and s.cursor.row > debug.cursor.row + 1,
                                           "DEBUG's register dump")
            cls.debug_row = debug.cursor.row
            pc.type("q\rcls\r")
            pc.wait_screen(at_prompt, "FreeCOM's prompt after DEBUG")
            open_vim(pc, cls.DOCUMENT)
            pc.type("ihello")
            editing = pc.wait_screen(lambda s: s.text(1, 1, 5) == "hello" and cursor_at(s, 1, 6),
                                     "the first word in VIM")
            open_calculator(pc)
            cls.in_vim = enter_line(pc, "3*4", 5)
            close_calculator(pc, editing)
            pc.type(" world\x1b:wq\r")
            pc.wait_screen(at_prompt, "FreeCOM's prompt after VIM")
            pc.stop()
            cls.document = pc.file(cls.DOCUMENT)

    def test_results_at_the_prompt_in_debug_and_in_vim(self):
        for shot, value, scientific in ((self.at_prompt, "3", " 3.0000000000E+00"),
                                        (self.in_debug, "6", " 6.0000000000E+00"),
                                        (self.in_vim, "12", " 1.2000000000E+01")):
            self.assertEqual(result_at(shot, 5), result_row(value, scientific))

    def test_debug_gets_the_next_key_and_no_hot_key(self):
        shot = self.registers
        self.assertEqual(shot.row(self.debug_row).rstrip(), "-r")
        self.assertTrue(shot.row(self.debug_row + 1).startswith("AX="), shot.render())

    def test_document_holds_what_was_typed_and_nothing_else(self):
        self.assertIsNotNone(self.document, f"{self.DOCUMENT} was not written")
        self.assertEqual(self.document.replace(b"\r\n", b"\n"), b"hello world\n")



class EditorPickAndPutTest(unittest.TestCase):
    """A full-screen editor (VIM, which reads its keys through the BIOS), as a user
    would: a line with two numbers typed into a new document, the calculator opened
    over it, both numbers picked off the screen with Alt-S into one expression, ENTER,
    then Alt-P: the editor receives the result as typed keys after the line's text,
    and the document saved holds the line and the result and nothing else."""

    DOCUMENT = "NOTE.TXT"
    LINE = "Price 1,234.50 each, 12 units: "
    RESULT = "14814"

    @classmethod
    def setUpClass(cls):
        with machine(["ZENTROX"], APPS_COMMANDS, image="APPS720.IMG",
                     config=HIGH_CONFIG) as pc:
            pc.expect(END_MARK)
            pc.wait_screen(at_prompt, "FreeCOM's prompt")
            open_vim(pc, cls.DOCUMENT)
            pc.type("i" + cls.LINE)
            cls.typed = pc.wait_screen(lambda s: s.text(1, 1, len(cls.LINE)) == cls.LINE
                                       and cursor_at(s, 1, 1 + len(cls.LINE)), "the line in VIM")
            open_calculator(pc)
            # The document's line is the screen's first: its first number comes
            # first, the next one to the right of it.
            cls.first = cls.pick(pc, [], (7, 1), 8)
            pc.type("*")
            cls.second = cls.pick(pc, ["right"], (22, 1), 2)
            cls.result = enter_line(pc, "", 5)
            pc.key("alt-p")
            whole = cls.LINE + cls.RESULT
            cls.put = pc.wait_screen(lambda s: s.text(1, 1, len(whole)) == whole
                                     and cursor_at(s, 1, 1 + len(whole)), "the result in VIM")
            pc.type("\x1b:wq\r")
            pc.wait_screen(at_prompt, "FreeCOM's prompt after VIM")
            pc.stop()
            cls.document = pc.file(cls.DOCUMENT)

    @classmethod
    def pick(cls, pc, moves, cell, length):
        """Alt-S, the moves, ENTER: the view as it was with the number at `cell`
        (column, row) highlighted over `length` cells, before ENTER took it."""
        column, row = cell
        pc.key("alt-s", *moves)
        view = pc.wait_screen(lambda s: s.text(1, 25, 14) == "Pick a number:"
                              and s.attrs(column, row, length) == [0x70] * length,
                              f"the number at column {column}, row {row} highlighted")
        pc.key("ret")
        pc.wait_screen(lambda s: s.text(38, 1, 1) == "┌", "the calculator's window again")
        return view

    def test_both_numbers_picked_into_one_expression(self):
        self.assertEqual(self.first.text(7, 1, 8), "1,234.50")
        self.assertEqual(self.second.text(22, 1, 2), "12")
        self.assertEqual(result_at(self.result, 4), "> 1234.50*12")
        self.assertEqual(result_at(self.result, 5), result_row(self.RESULT, " 1.4814000000E+04"))

    def test_the_editor_gets_the_result_after_the_line_and_nothing_else_changes(self):
        # The screen as before the calculator, but for the result after the line
        # and VIM's own status in the bottom row.
        changed = {row for (_, row) in changed_cells(self.typed, self.put)}
        self.assertEqual(changed - {25}, {1})
        self.assertEqual(self.put.row(1).rstrip(), self.typed.row(1).rstrip() + " " + self.RESULT)

    def test_document_holds_the_line_and_the_result(self):
        self.assertIsNotNone(self.document, f"{self.DOCUMENT} was not written")
        self.assertEqual(self.document.replace(b"\r\n", b"\n"),
                         (self.LINE + self.RESULT + "\n").encode())


if __name__ == "__main__":
    # freedos_test.py [Class ...]: those classes (all without), skips counted as such.
    names = sys.argv[1:] or [name for name, value in list(globals().items())
                             if isinstance(value, type) and issubclass(value, unittest.TestCase)]
    sys.exit(main_for_tests(sys.modules[__name__], names))
