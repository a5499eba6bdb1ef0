#!/usr/bin/env python3
"""resident_dos_test.py - the real ZENTROX.COM in DOSBox from the DOS prompt: the
sign-on lines, the window cell for cell against a golden frame, results and errors in
their colours, the help page, the screen, cursor and registers given back to the
reading program, which gets the next key typed instead of the hot key, function 10h,
an own hot key, the overflow fault, the result typed into the reading program by
Alt-P, and the same pop-up on the VGA, EGA, CGA and monochrome machine types.

Each test class is one DOSBox run (setUpClass); its tests look at the run's snapshots
and at KEYREAD.TXT, the reading program's record of every call."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
from dosbox_rig import (compare_screen, program_path, read_lines, resident_paragraphs,  # noqa: E402
                        run_dos, snapshots)

TIMEOUT = 60


program = program_path


def built(*names):
    return all(os.path.exists(program(n)) for n in names)


def run(commands, keys, machine="svga_s3"):
    """The key player, then `commands` with echo off; the files of C: afterwards."""
    return run_dos([program("ZENTROX"), program("KEYREAD"), program("PAINT")], commands,
                   machine=machine, keys=keys, echo=False, timeout=TIMEOUT)


def cells(shot):
    """The screen as (character, attribute) pairs, row by row."""
    return [(shot.data[i], shot.data[i + 1]) for i in range(0, 4000, 2)]


def changed_cells(before, after):
    """(column, row) of every cell whose character or attribute differs."""
    return [(i % 80 + 1, i // 80 + 1)
            for i, (a, b) in enumerate(zip(cells(before), cells(after))) if a != b]


# The fresh window, columns 38 to 80 and rows 1 to 16, as text and as attribute
# classes: F the frame (Black on Cyan), T the title and status texts (Blue on Cyan),
# I the interior (LightGray on Black).
FRAME_TEXT = [
    "┌" + "─" * 41 + "┐",
    "│ ZENTROX Memory resident calculator V2.4 │",
    "├" + "─" * 41 + "┤",
    "│> " + " " * 39 + "│",
    *["│" + " " * 41 + "│"] * 9,
    "├" + "─" * 19 + "┬" + "─" * 21 + "┤",
    "│ MODE:  DEGREES    │  Z= 0.0000000000E+00│",
    "└" + "─" * 19 + "┴" + "─" * 21 + "┘",
]
FRAME_CLASSES = [
    "F" * 43,
    "F" + "T" * 41 + "F",
    "F" * 43,
    *["F" + "I" * 41 + "F"] * 10,
    "F" * 43,
    "F" + "T" * 19 + "F" + "T" * 21 + "F",
    "F" * 43,
]
FRAME_ATTRIBUTES = {"F": 0x30, "T": 0x31, "I": 0x07}
LIGHT_GREEN, RED, LIGHT_GRAY = 0x0A, 0x04, 0x07


def frame_differences(shot):
    diffs = []
    for i, (text, classes) in enumerate(zip(FRAME_TEXT, FRAME_CLASSES)):
        row = i + 1
        if shot.text(38, row, 43) != text:
            diffs.append(f"row {row:2d}: {shot.text(38, row, 43)!r}\n   want {text!r}")
        want = [FRAME_ATTRIBUTES[c] for c in classes]
        got = shot.attrs(38, row, 43)
        if got != want:
            diffs.append(f"row {row:2d} attributes: {bytes(got).hex()}\n   want {bytes(want).hex()}")
    return diffs


class PopupRun:
    """One pop-up over a painted screen (PAINT.COM: every character and attribute
    value, the cursor on row 10 and a shape of its own) read through function 00h:
      1 before Alt-C             2 the fresh window
      3 a result, an error and a line being typed, just before Alt-H
      4 the help page            5 back from the help page (ENTER closed it)
      6 after INSERT (the block cursor) and ESC, when the interrupted read asks for
        the next key               7 the reader's next read, after it got x"""

    MACHINE = "svga_s3"
    SHAPE = 0x2000
    KEYS = ["snap", "<alt-c>", "snap", '"1+2', "enter", '"1/0', "enter", '"7', "snap",
            "alt-h", "snap", "enter", "snap", "ins", "esc", "snap", '"x', "snap", "esc"]

    @classmethod
    def setUpClass(cls):
        if not built("ZENTROX", "KEYREAD", "PAINT", "KEYSCRPT"):
            raise unittest.SkipTest("ZENTROX.COM, PAINT.COM or the rig's programs not built")
        cls.files = run(["ZENTROX NS", f"PAINT {cls.SHAPE:04X}", "KEYREAD"], cls.KEYS,
                        cls.MACHINE)
        cls.shots = snapshots(cls.files)

    def test_run_took_every_snapshot(self):
        self.assertEqual(len(self.shots), 7)
        self.assertEqual(self.shots[0].cursor.shape, self.SHAPE)
        self.assertEqual(self.shots[0].cursor.mode, 7 if self.MACHINE == "hercules" else 3)

    def test_reader_gets_the_next_key_and_every_register_back(self):
        # KEYREAD marks any register or flag a call changed; AX is the key read.
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "2D78 OK", "011B OK", "DONE"])

    def test_window_is_the_golden_frame_and_nothing_else_changes(self):
        before, window = self.shots[0], self.shots[1]
        diffs = frame_differences(window)
        self.assertFalse(diffs, "\n".join(diffs) + "\n" + window.render(attrs=True))
        outside = [c for c in changed_cells(before, window) if not (c[0] >= 38 and c[1] <= 16)]
        self.assertEqual(outside, [])
        self.assertEqual((window.cursor.row, window.cursor.column, window.cursor.shape),
                         (4, 41, 0x0607))

    def test_result_in_light_green_error_in_red(self):
        shot = self.shots[2]
        compare_screen(shot, ["> 1+2", " 3                     3.0000000000E+00", "> 1/0",
                              "ERROR #2", "  DIVISION BY ZERO", "> 7"], rows=(4,), column=39)
        self.assertEqual(shot.attrs(39, 4, 5), [LIGHT_GRAY] * 5)
        self.assertEqual(shot.attrs(39, 5, 2), [LIGHT_GREEN] * 2)
        self.assertEqual(shot.attrs(61, 5, 17), [LIGHT_GREEN] * 17)
        self.assertEqual(shot.attrs(39, 7, 8), [RED] * 8)
        self.assertEqual(shot.attrs(39, 8, 18), [RED] * 18)
        self.assertEqual(shot.attrs(39, 9, 3), [LIGHT_GRAY] * 3)
        self.assertEqual(shot.text(59, 15, 21), "  Z= 3.0000000000E+00")
        self.assertEqual((shot.cursor.row, shot.cursor.column), (9, 42))

    def test_help_page_and_back_unchanged(self):
        typed, page, back = self.shots[2], self.shots[3], self.shots[4]
        self.assertEqual(page.text(1, 4, 78), "   ├" + "─" * 29 + "╢  HELP  ╟" + "─" * 31 + "┤   ")
        self.assertEqual(page.attrs(37, 4, 4), [RED] * 4)
        self.assertEqual(page.text(23, 25, 34), "PRESS ANY KEY TO RETURN TO ZENTROX")
        self.assertEqual(page.attrs(23, 25, 34), [0x05] * 34)
        # ENTER only closed the page: the line was not evaluated, nothing moved.
        self.assertEqual(changed_cells(typed, back), [])
        self.assertEqual(back.cursor, typed.cursor)

    def test_screen_and_cursor_are_back_before_the_next_key_is_read(self):
        before, next_read = self.shots[0], self.shots[5]
        if next_read.data != before.data:
            self.fail(f"cells changed: {changed_cells(before, next_read)}\n" + next_read.render())
        self.assertEqual((next_read.cursor.row, next_read.cursor.column),
                         (before.cursor.row, before.cursor.column))
        self.assertEqual(f"{next_read.cursor.shape:04X}", "0607")

    def test_escape_gives_back_screen_cursor_and_underline(self):
        before, after = self.shots[0], self.shots[6]
        # The only change: the reader's own line for the key, at the cursor given back.
        expected = bytearray(before.data)
        start = (before.cursor.row - 1) * 160 + (before.cursor.column - 1) * 2
        expected[start:start + 14:2] = b"2D78 OK"
        if bytes(expected) != after.data:
            self.fail(f"cells changed: {changed_cells(before, after)}\n" + after.render())
        self.assertEqual((after.cursor.row, after.cursor.column),
                         (before.cursor.row + 1, 1))
        self.assertEqual(f"{after.cursor.shape:04X}", "0607")


class VgaPopupTest(PopupRun, unittest.TestCase):
    MACHINE, SHAPE = "svga_s3", 0x2000  # the reader had hidden the cursor


class EgaPopupTest(PopupRun, unittest.TestCase):
    MACHINE, SHAPE = "ega", 0x0007


class CgaPopupTest(PopupRun, unittest.TestCase):
    # No EGA BIOS: the screen copies wait for the retraces.
    MACHINE, SHAPE = "cga", 0x0407


class HerculesPopupTest(PopupRun, unittest.TestCase):
    # Mode 7: the screen is at B000h.
    MACHINE, SHAPE = "hercules", 0x000C


NOTICE_LINE_14 = "  If you want to avoid this message in the future,"
NOTICE_LINE_15 = "  use the NS parameter.  See ZENTROX.DOC for other parameters."
DEFAULT_LINES = [" Halvorn's memory resident calculator now resident",
                 "               Hot-Key is ALT-C"]
USER_KEY_LINES = [" Halvorn's memory resident calulator now resident",
                  "           Using user defined Hot-Key"]


@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT"), "ZENTROX.COM not built")
class NoticeAndOverflowTest(unittest.TestCase):
    """ZENTROX with no parameters, then the overflow path: B=6E34, Z=-B, then Z+Z
    twelve times; the twelfth sum passes the range of Real. Alt-M, ESC, and the
    interrupted read gets the next key, q; a second pop-up overflows at its first Z+Z,
    and after its ESC the read gets x."""

    @classmethod
    def setUpClass(cls):
        keys = (["snap", "<alt-c>", '"b=6' + "0" * 34, "enter", '"-b', "enter"]
                + ['"z+z', "enter"] * 12
                + ["snap", "alt-m", "esc", '"q', "<alt-c>", '"z+z', "enter", "snap", "esc", '"x',
                   "esc"])
        cls.files = run(["cls", "ZENTROX", "KEYREAD"], keys)
        cls.shots = snapshots(cls.files)

    def test_sign_on_with_the_21_line_notice(self):
        rows = [r.rstrip() for r in self.shots[0].rows]
        self.assertEqual(rows[0:2], DEFAULT_LINES)
        notice = rows[2:23]
        self.assertEqual(notice[13], NOTICE_LINE_14)
        self.assertEqual(notice[14], NOTICE_LINE_15)
        self.assertEqual([n for n, line in enumerate(notice, 1) if not line], [1, 6, 8, 12, 16])
        # 2 + 21 lines, then the reader's first line: nothing scrolled away.
        self.assertEqual(rows[23:], ["KEYREAD 00", ""])

    def test_twelfth_doubling_overflows(self):
        shot = self.shots[1]
        compare_screen(shot, [" -1.2288000000E+38    -1.2288000000E+38", "> z+z", "SCREWED!",
                              "ERROR #13", "  FLOATING POINT OVERFLOW", "> "],
                       rows=(8,), column=39)
        self.assertEqual(shot.attrs(39, 10, 8), [LIGHT_GREEN] * 8)
        self.assertEqual(shot.attrs(39, 11, 9), [RED] * 9)
        self.assertEqual(shot.attrs(39, 12, 25), [RED] * 25)
        self.assertEqual(shot.attrs(39, 13, 2), [LIGHT_GRAY] * 2)
        # The fault changed no register: Z is the last sum that fitted.
        self.assertEqual(shot.text(39, 15, 41), " MODE:  DEGREES    │  Z=-1.2288000000E+38")
        self.assertEqual((shot.cursor.row, shot.cursor.column, shot.cursor.shape), (13, 41, 0x0607))

    def test_reader_goes_on_after_each_fault(self):
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "1071 OK", "2D78 OK", "011B OK", "DONE"])

    def test_fault_in_a_later_popup_is_handled_alike(self):
        shot = self.shots[2]
        compare_screen(shot, ["> z+z", "SCREWED!", "ERROR #13", "  FLOATING POINT OVERFLOW", "> "],
                       rows=(4,), column=39)
        # A fresh window again, back in DEGREES (the first was left in RADIANS); Z kept.
        self.assertEqual(shot.text(38, 1, 43), FRAME_TEXT[0])
        self.assertEqual(shot.text(39, 15, 41), " MODE:  DEGREES    │  Z=-1.2288000000E+38")


@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT"), "ZENTROX.COM not built")
class ExtendedReadTest(unittest.TestCase):
    """ZENTROX ns, with no switch, then a reader that tests with 11h before each read
    with 10h: the test reports the hot key and opens nothing, the read opens the
    calculator and, after ESC, gets the next key; the hook hands back every register
    and flag the previous handler returned to the tests, and the caller's own to the
    reads."""

    @classmethod
    def setUpClass(cls):
        cls.files = run(["cls", "ZENTROX ns", "KEYREAD /E /P"],
                        ["<alt-c>", "snap", "esc", '"x', "snap", "esc"])
        cls.shots = snapshots(cls.files)

    def test_sign_on_without_notice(self):
        rows = [r.rstrip() for r in self.shots[1].rows]
        self.assertEqual(rows[0:3], DEFAULT_LINES + ["KEYREAD 10"])

    def test_the_read_opens_the_calculator_and_the_test_does_not(self):
        diffs = frame_differences(self.shots[0])
        self.assertFalse(diffs, "\n".join(diffs))
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 10", "peek 2E00 OK 0001", "2D78 OK", "peek 011B OK 0001",
                          "011B OK", "DONE"])
        compare_screen(self.shots[1], DEFAULT_LINES + ["KEYREAD 10", "peek 2E00 OK 0001",
                                                       "2D78 OK", "peek 011B OK 0001"])


@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT"), "ZENTROX.COM not built")
class OwnHotKeyTest(unittest.TestCase):
    """ZENTROX 59 NS: F1 (3B00h) opens the calculator, Alt-C is an ordinary key; F1
    inside the calculator opens nothing; a key waiting behind the closing ESC is
    thrown away, and the read gets the key typed after it (y), never F1."""

    @classmethod
    def setUpClass(cls):
        cls.files = run(["cls", "ZENTROX 59 NS", "KEYREAD"],
                        ["<alt-c>", "snap", "f1", "snap", '"2^10', "enter", "snap", "f1", "snap",
                         "esc", "ahead", '"x', "snap", '"y', "esc"])
        cls.shots = snapshots(cls.files)

    def test_sign_on_with_the_user_key_lines(self):
        compare_screen(self.shots[0], USER_KEY_LINES + ["KEYREAD 00", "2E00 OK"])

    def test_f1_opens_and_alt_c_does_not(self):
        self.assertFalse(frame_differences(self.shots[1]))
        self.assertEqual(self.shots[2].text(39, 5, 5), " 1024")
        compare_screen(self.shots[4], USER_KEY_LINES + ["KEYREAD 00", "2E00 OK"])
        self.assertEqual(set(self.shots[4].data[1::2]), {LIGHT_GRAY})

    def test_hot_key_inside_the_calculator_is_an_ignored_key(self):
        self.assertEqual(changed_cells(self.shots[2], self.shots[3]), [])
        self.assertEqual(self.shots[3].cursor, self.shots[2].cursor)

    def test_key_typed_ahead_of_the_close_never_reaches_the_reader(self):
        # No 2D78 (x), and no 3B00 (F1): the key typed after the close, y.
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "2E00 OK", "1579 OK", "011B OK", "DONE"])


@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT"), "ZENTROX.COM not built")
class RegistersAcrossPopupsTest(unittest.TestCase):
    """a=2*sin(30) in one pop-up, a+z in the next, opened by the hot key typed as the
    first key after ESC (the same read opens the calculator again): the registers
    stay in the resident part from one pop-up to the next, and the read gets x."""

    @classmethod
    def setUpClass(cls):
        cls.files = run(["ZENTROX NS", "KEYREAD /C"],
                        ["<alt-c>", '"a=2*sin(30)', "enter", "snap", "esc", "<alt-c>", "snap",
                         '"a+z', "enter", "snap", "esc", '"x', "esc"])
        cls.shots = snapshots(cls.files)

    def test_assignment_kept_for_the_next_popup(self):
        first, second, sum_ = self.shots
        self.assertEqual(first.text(39, 5, 40).rstrip(), " 1                     1.0000000000E+00")
        self.assertEqual(second.text(59, 15, 21), "  Z= 1.0000000000E+00")
        self.assertEqual(second.text(39, 4, 3), ">  ")
        self.assertEqual(sum_.text(39, 5, 40).rstrip(), " 2                     2.0000000000E+00")
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "2D78 OK", "011B OK", "DONE"])


@unittest.skipUnless(built("ZENTROX", "FPUKEEP", "KEYSCRPT"), "ZENTROX.COM not built")
class CoprocessorKeptTest(unittest.TestCase):
    """A program with a coprocessor state of its own (FPUKEEP) is interrupted by a pop-up
    that computes with the functions; afterwards its state is the same, byte for byte.
    FPUKEEP T changes the state itself, and the comparison sees it."""

    def run_reader(self, reader):
        files = run_dos([program("ZENTROX"), program("FPUKEEP")], ["ZENTROX NS", reader],
                        keys=["<alt-c>", '"sqrt(2)+sin(1)+exp(4)+ln(5)+arctan(3)',
                              "enter", "snap", "esc", "esc"],
                        echo=False, timeout=TIMEOUT)
        return files, snapshots(files)

    def test_the_interrupted_program_s_coprocessor_state_is_untouched(self):
        files, shots = self.run_reader("FPUKEEP")
        self.assertEqual(shots[0].text(39, 5, 40).rstrip(), " 129.20430509          1.2920430509E+02")
        self.assertEqual(read_lines(files, "FPU.TXT"), ["FPU KEPT"])

    def test_a_change_is_seen(self):
        files, _ = self.run_reader("FPUKEEP T")
        self.assertEqual(read_lines(files, "FPU.TXT"), ["FPU CHANGED"])


class DosConsoleRun:
    """The calculator opened while DOS itself waits for console input (KEYREAD /D,
    INT 21h function 08h); DOS then gets the next key typed after ESC, x. DOSBox reads
    the console with function 00h on a CGA, with 10h on EGA and VGA."""

    MACHINE = "svga_s3"

    @classmethod
    def setUpClass(cls):
        if not built("ZENTROX", "KEYREAD", "KEYSCRPT"):
            raise unittest.SkipTest("ZENTROX.COM not built")
        cls.files = run(["cls", "ZENTROX ns", "KEYREAD /D"],
                        ["snap", "<alt-c>", "snap", '"1+2', "enter", "snap", "esc", '"x', "snap",
                         "esc"],
                        machine=cls.MACHINE)
        cls.shots = snapshots(cls.files)

    def test_opens_inside_dos_and_dos_hands_on_the_next_key(self):
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 08", "0878 OK", "081B OK", "DONE"])
        self.assertEqual(len(self.shots), 4)
        diffs = frame_differences(self.shots[1])
        self.assertFalse(diffs, "\n".join(diffs))
        self.assertEqual(self.shots[2].text(39, 5, 40).rstrip(), " 3                     3.0000000000E+00")

    def test_screen_given_back(self):
        compare_screen(self.shots[3], DEFAULT_LINES + ["KEYREAD 08", "0878 OK"])
        self.assertEqual(set(self.shots[3].data[1::2]), {LIGHT_GRAY})
        self.assertEqual((self.shots[3].cursor.row, self.shots[3].cursor.shape), (5, 0x0607))


class VgaDosConsoleTest(DosConsoleRun, unittest.TestCase):
    MACHINE = "svga_s3"


class EgaDosConsoleTest(DosConsoleRun, unittest.TestCase):
    MACHINE = "ega"


class CgaDosConsoleTest(DosConsoleRun, unittest.TestCase):
    MACHINE = "cga"


class HerculesDosConsoleTest(DosConsoleRun, unittest.TestCase):
    MACHINE = "hercules"



def key_lines(text, function="", ok=" OK"):
    """KEYREAD's lines for the keys of text on a US keyboard, read through INT 16h
    (function "") or through DOS (function "08": AH stays 08h, AL the character)."""
    scans = {"-": 0x0C, "+": 0x0D, ".": 0x34, "E": 0x12, "0": 0x0B,
             **{str(d): d + 1 for d in range(1, 10)}}
    if function:
        return [f"{function}{ord(c):02X}{ok}" for c in text]
    return [f"{scans[c]:02X}{ord(c):02X}{ok}" for c in text]


class AltPRun:
    """Alt-P puts the result into the program that was reading: KEYREAD /P (function
    00h, a test 01h before each read) gets 3*sqrt(2)'s result row, 4.2426406871, key
    by key, each test seeing the next key waiting at once; then y, typed after it.
    KEYREAD /D, reading through DOS (INT 21h function 08h), gets -10^15's,
    -1.0000000000E+15, then z. The screen is the reader's own again at the read of y."""

    MACHINE = "svga_s3"
    KEYS = ["<alt-c>", '"3*sqrt(2)', "enter", "alt-p", "snap", '"y', "esc",
            "<alt-c>", '"-10^15', "enter", "alt-p", '"z', "esc"]

    @classmethod
    def setUpClass(cls):
        if not built("ZENTROX", "KEYREAD", "KEYSCRPT"):
            raise unittest.SkipTest("ZENTROX.COM not built")
        cls.files = run(["cls", "ZENTROX NS", "KEYREAD /P", "KEYREAD /D"], cls.KEYS,
                        machine=cls.MACHINE)
        cls.shots = snapshots(cls.files)

    def reads(self):
        lines = read_lines(self.files, "KEYREAD.TXT")
        start = lines.index("KEYREAD 08")
        return lines[:start], lines[start:]

    def test_a_program_reading_through_00h_gets_the_result_s_keys(self):
        keys = "4.2426406871"
        peeks = [f"peek {line[:4]} OK 0000" for line in key_lines(keys[1:])]
        reads = key_lines(keys[1:])
        expected = (["KEYREAD 00", "peek 2E00 OK 0001", key_lines(keys[0])[0]]
                    + [line for pair in zip(peeks, reads) for line in pair]
                    + ["peek 1579 OK 0000", "1579 OK", "peek 011B OK 0001", "011B OK", "DONE"])
        self.assertEqual(self.reads()[0], expected)

    def test_a_program_reading_through_dos_gets_the_same_characters(self):
        self.assertEqual(self.reads()[1], ["KEYREAD 08"] + key_lines("-1.0000000000E+15z", "08")
                         + ["081B OK", "DONE"])

    def test_the_reader_s_screen_is_back(self):
        # At the read of y: the reader's lines alone (scrolled), in its colour.
        shot = self.shots[0]
        rows = [r.rstrip() for r in shot.rows]
        self.assertEqual(rows[-4:], ["peek 0231 OK 0000", "0231 OK", "peek 1579 OK 0000", ""])
        self.assertNotIn("ZENTROX", "".join(rows))
        self.assertEqual(set(shot.data[1::2]), {LIGHT_GRAY})
        self.assertEqual(shot.cursor.shape, 0x0607)


class VgaAltPTest(AltPRun, unittest.TestCase):
    MACHINE = "svga_s3"


class EgaAltPTest(AltPRun, unittest.TestCase):
    MACHINE = "ega"


class CgaAltPTest(AltPRun, unittest.TestCase):
    MACHINE = "cga"


class HerculesAltPTest(AltPRun, unittest.TestCase):
    MACHINE = "hercules"


@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT"), "ZENTROX.COM not built")
class AltPRemovalTest(unittest.TestCase):
    """A reader takes the first key of -12 and ends; ZENTROX /U removes the
    calculator with the other two still queued, and the next reader gets the keys
    typed (y, then ESC), none of the queue's."""

    def test_removal_drops_the_queued_keys(self):
        files = run(["ZENTROX NS", "KEYREAD /C /N=1", "ZENTROX /U", "KEYREAD /N=2"],
                    ["<alt-c>", '"-12', "enter", "alt-p", '"y', "esc"])
        self.assertEqual(read_lines(files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "0C2D OK", "DONE", "KEYREAD 00", "1579 OK", "011B OK",
                          "DONE"])

@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT", "CHAIN16"), "ZENTROX.COM not built")
class SecondCopyTest(unittest.TestCase):
    """A second start after another program chained the keyboard service behind the
    calculator does not see the first copy's hook: it installs a second copy. The
    hot key reaches the first copy first, which keeps it: its calculator opens, and
    after ESC the read goes on; the hot key typed again opens the same copy again
    (its Z kept), and the second copy never opens. The reader gets x, typed after
    the last ESC."""

    @classmethod
    def setUpClass(cls):
        files = run_dos([program("ZENTROX"), program("KEYREAD"), program("CHAIN16")],
                        ["ZENTROX NS", "CHAIN16", "cls", "ZENTROX NS", "KEYREAD"],
                        keys=["<alt-c>", "snap", '"1+2', "enter", "snap", "esc", "snap",
                              "<alt-c>", "snap", '"2+3', "enter", "snap", "esc", '"x', "snap",
                              "esc"],
                        echo=False, timeout=TIMEOUT)
        cls.files = files
        cls.shots = snapshots(files)

    def test_the_hot_key_opens_the_first_copy_and_never_reaches_the_second(self):
        self.assertEqual(len(self.shots), 6)
        first_open, first_result, next_read, second_open, second_result, reader = self.shots
        diffs = frame_differences(first_open)
        self.assertFalse(diffs, "\n".join(diffs))
        # Opened again, a fresh window but for the status row's Z.
        diffs = [d for d in frame_differences(second_open) if not d.startswith("row 15")]
        self.assertFalse(diffs, "\n".join(diffs))
        self.assertEqual(first_result.text(39, 5, 40).rstrip(),
                         " 3                     3.0000000000E+00")
        compare_screen(next_read, DEFAULT_LINES + ["KEYREAD 00"])
        # The first copy's Z: the same copy opened again.
        self.assertEqual(second_open.text(59, 15, 21), "  Z= 3.0000000000E+00")
        self.assertEqual(second_result.text(39, 5, 40).rstrip(),
                         " 5                     5.0000000000E+00")
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "2D78 OK", "011B OK", "DONE"])
        # The second start installed (its sign-on lines, not "already Installed!").
        compare_screen(reader, DEFAULT_LINES + ["KEYREAD 00", "2D78 OK"])


@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT", "USEVECS"), "ZENTROX.COM not built")
class NoFreeVectorTest(unittest.TestCase):
    """With 60h to 67h all in use, start-up says so and leaves the keyboard alone:
    the hot key then reaches the reader without a pop-up."""

    @classmethod
    def setUpClass(cls):
        cls.files = run_dos([program("ZENTROX"), program("KEYREAD"), program("USEVECS")],
                            ["cls", "USEVECS", "ZENTROX", "KEYREAD"],
                            keys=["snap", "<alt-c>", "snap", "esc"], echo=False, timeout=TIMEOUT)
        cls.shots = snapshots(cls.files)

    def test_message_and_no_popup(self):
        rows = [row.rstrip() for row in self.shots[0].rows]
        self.assertEqual(rows[0], "Can't find available interrupts! Zentrox not installed")
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 00", "2E00 OK", "011B OK", "DONE"])
        self.assertNotIn("ZENTROX", "".join(self.shots[1].rows))


USAGE_FIRST = "Usage: ZENTROX [key] [NS] [/E] [/L] [/U] [/?]"


def exit_code_lines(tag):
    """Commands that record the exit code of the command before them under tag."""
    return [f"IF ERRORLEVEL {n} ECHO {tag} {n} >> EL.TXT" for n in (1, 2, 3)]


def exit_codes(files):
    """tag -> exit code, from exit_code_lines' records."""
    codes = {}
    for line in read_lines(files, "EL.TXT"):
        tag, n = line.split()
        codes[tag] = max(codes.get(tag, 0), int(n))
    return codes


def memory_state(files, name):
    """MEMSTATE's record: (the link and strategy line, the vectors, the memory chain)."""
    lines = read_lines(files, name)
    if not lines:
        raise AssertionError(f"{name} was not written")
    return (lines[0], [l for l in lines if l.startswith("VEC")],
            [l.rstrip() for l in lines if l.startswith("MCB")])


class SwitchRun:
    """The switches in one DOSBox run: /? and an unknown switch change nothing; /E is
    taken, and the calculator opens on a function 10h read; /U removes it and puts
    the vector table and the memory chain back as they were, says so when there is
    nothing to remove, and refuses with a program chained behind; installs after a
    removal work, and without /E a function 10h read opens the calculator as well.
    After each pop-up the read gets the key typed after ESC (y).
    MEMSTATE records the vectors and the memory chain at each step."""

    MACHINE = "svga_s3"
    COMMANDS = [
        "MEMSTATE > S0.TXT", "cls", "ZENTROX /?", *exit_code_lines("help"),
        "MEMSTATE > S1.TXT", "KEYREAD /N=1",
        "cls", "ZENTROX /x", *exit_code_lines("unknown"), "MEMSTATE > S2.TXT", "KEYREAD /N=1",
        "cls", "ZENTROX NS /E", "KEYREAD /E /N=1",
        "cls", "ZENTROX /U", *exit_code_lines("removed"), "MEMSTATE > S3.TXT",
        "ZENTROX /u", *exit_code_lines("again"), "MEMSTATE > S4.TXT", "KEYREAD /N=1",
        "cls", "ZENTROX NS", "KEYREAD /N=1", "KEYREAD /E /N=1", "KEYREAD /N=1",
        "ZENTROX /U", *exit_code_lines("second"),
        "cls", "ZENTROX NS", "CHAIN16", "MEMSTATE > S5.TXT", "ZENTROX /U",
        *exit_code_lines("chained"), "MEMSTATE > S6.TXT", "KEYREAD /N=1",
    ]
    KEYS = ["snap", "x",                      # 1 the usage
            "snap", "x",                      # 2 the unknown switch
            "<alt-c>", "snap", "esc", "y",    # 3 /E: the window, opened by a 10h read
            "snap", "x",                      # 4 the two /U lines
            "<alt-c>", "snap", "esc", "y",    # 5 installed again: the window (00h read)
            "<alt-c>", "snap", "esc", "y",    # 6 without /E a 10h read opens it too
            "snap", "x",                      # 7 ... and the screen is given back
            "snap", "x"]                      # 8 /U refused behind CHAIN16

    @classmethod
    def setUpClass(cls):
        if not built("ZENTROX", "KEYREAD", "KEYSCRPT", "CHAIN16", "MEMSTATE"):
            raise unittest.SkipTest("ZENTROX.COM or the fixtures not built")
        cls.files = run_dos([program(n) for n in ("ZENTROX", "KEYREAD", "CHAIN16", "MEMSTATE")],
                            cls.COMMANDS, machine=cls.MACHINE, keys=cls.KEYS, echo=False,
                            timeout=TIMEOUT)
        cls.shots = snapshots(cls.files)
        cls.codes = exit_codes(cls.files)

    def rows(self, shot):
        return [r.rstrip() for r in self.shots[shot].rows]

    def test_every_snapshot_was_taken(self):
        self.assertEqual(len(self.shots), 8)

    def test_usage_changes_nothing(self):
        rows = self.rows(0)
        self.assertEqual(rows[0], USAGE_FIRST)
        self.assertEqual(rows[8], "The manual is ZENTROX.DOC.")
        for switch in ("/E", "/L", "/U", "/?"):
            self.assertTrue(any(r.startswith("  " + switch + " ") for r in rows[1:8]), switch)
        self.assertEqual(self.codes.get("help", 0), 0)
        self.assertEqual(memory_state(self.files, "S1.TXT"), memory_state(self.files, "S0.TXT"))

    def test_unknown_switch_changes_nothing(self):
        self.assertEqual(self.rows(1)[0:2], [" Invalid parameters", " Unknown switch: /x"])
        self.assertEqual(self.codes.get("unknown", 0), 0)
        self.assertEqual(memory_state(self.files, "S2.TXT"), memory_state(self.files, "S0.TXT"))

    def test_extended_switch_opens_on_a_10h_read(self):
        diffs = frame_differences(self.shots[2])
        self.assertFalse(diffs, "\n".join(diffs))

    def test_removal_restores_vectors_and_memory_chain(self):
        self.assertEqual(self.rows(3)[0:2], ["Zentrox removed from memory.",
                                            "Zentrox is not resident; nothing removed."])
        self.assertEqual(self.codes.get("removed", 0), 0)
        self.assertEqual(self.codes.get("again", 0), 1)
        before = memory_state(self.files, "S0.TXT")
        for after in ("S3.TXT", "S4.TXT"):
            self.assertEqual(memory_state(self.files, after), before, after)

    def test_install_after_removal_and_10h_read_without_the_switch(self):
        for shot in (4, 5):
            diffs = frame_differences(self.shots[shot])
            self.assertFalse(diffs, "\n".join(diffs))
        self.assertNotIn("ZENTROX Memory", "".join(self.rows(6)))
        self.assertEqual(self.codes.get("second", 0), 0)
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"), [
            "KEYREAD 00", "2D78 OK", "DONE", "KEYREAD 00", "2D78 OK", "DONE",
            "KEYREAD 10", "1579 OK", "DONE", "KEYREAD 00", "2D78 OK", "DONE",
            "KEYREAD 00", "1579 OK", "DONE", "KEYREAD 10", "1579 OK", "DONE",
            "KEYREAD 00", "2D78 OK", "DONE", "KEYREAD 00", "2D78 OK", "DONE"])

    def test_removal_refused_behind_a_chained_program(self):
        self.assertIn("Zentrox cannot be removed: another program has hooked INT 16h since.",
                      self.rows(7))
        self.assertEqual(self.codes.get("chained", 0), 2)
        self.assertEqual(memory_state(self.files, "S6.TXT"), memory_state(self.files, "S5.TXT"))


class VgaSwitchTest(SwitchRun, unittest.TestCase):
    MACHINE = "svga_s3"


class EgaSwitchTest(SwitchRun, unittest.TestCase):
    MACHINE = "ega"


class CgaSwitchTest(SwitchRun, unittest.TestCase):
    MACHINE = "cga"


class HerculesSwitchTest(SwitchRun, unittest.TestCase):
    MACHINE = "hercules"


def blocks(chain):
    """MEMSTATE's MCB lines -> [(MCB segment, owner, paragraphs, name)]."""
    out = []
    for line in chain:
        words = line.split()
        out.append((int(words[1], 16), int(words[2], 16), int(words[3], 16),
                    " ".join(words[4:])))
    return out


def zentrox_blocks(chain):
    """The blocks named ZENTROX that own themselves."""
    return [b for b in blocks(chain) if b[3] == "ZENTROX" and b[1] == b[0] + 1]


def conventional(chain):
    return [b for b in blocks(chain) if b[0] < 0x9FFF]


OVERFLOW_KEYS = (['"b=6' + "0" * 34, "enter", '"-b', "enter"] + ['"z+z', "enter"] * 12)


PSP_PARAGRAPHS = 0x10


class LoadHighRun:
    """ZENTROX NS with DOSBox's upper memory: the resident part in an upper memory
    block named ZENTROX that owns itself, conventional memory, the link and the
    strategy as before; from there the window, an overflow fault, the help page and
    ESC; a second start finds it; /U takes it out and everything is as before.
      1 the window   2 the fault   3 the help page   4 back from it
      5 after ESC and x    6 the second start's line"""

    MACHINE = "svga_s3"

    @classmethod
    def setUpClass(cls):
        if not built("ZENTROX", "KEYREAD", "KEYSCRPT", "MEMSTATE"):
            raise unittest.SkipTest("ZENTROX.COM or the fixtures not built")
        keys = (["<alt-c>", "snap"] + OVERFLOW_KEYS +
                ["snap", "alt-h", "snap", "enter", "snap", "esc", '"x', "snap", "esc",
                 "snap", "x"])
        cls.files = run_dos([program(n) for n in ("ZENTROX", "KEYREAD", "MEMSTATE")],
                            ["MEMSTATE > S0.TXT", "ZENTROX NS", "MEMSTATE > S1.TXT", "KEYREAD /C",
                             "cls", "ZENTROX NS", "KEYREAD /N=1", "ZENTROX /U",
                             "MEMSTATE > S2.TXT"],
                            machine=cls.MACHINE, keys=keys, echo=False, timeout=TIMEOUT)
        cls.shots = snapshots(cls.files)

    def test_lives_in_upper_memory_and_keeps_no_conventional_memory(self):
        link0, _, chain0 = memory_state(self.files, "S0.TXT")
        link1, vectors1, chain1 = memory_state(self.files, "S1.TXT")
        self.assertEqual(link1, link0)
        self.assertEqual(conventional(chain1), conventional(chain0))
        high = zentrox_blocks(chain1)
        self.assertEqual(len(high), 1, chain1)
        mcb, _, paragraphs, _ = high[0]
        self.assertGreaterEqual(mcb, 0xA000)
        # The copy leaves the PSP behind: the block starts with the image's offset
        # 100h, so the hook's segment is the block's less the PSP's paragraphs.
        self.assertEqual(paragraphs, resident_paragraphs() - PSP_PARAGRAPHS)
        self.assertIn(f"VEC 16 {mcb + 1 - PSP_PARAGRAPHS:04X}:", "\n".join(vectors1))

    def test_window_fault_help_page_and_escape_from_there(self):
        self.assertEqual(len(self.shots), 6)
        window, fault, page, back, after = self.shots[0:5]
        diffs = frame_differences(window)
        self.assertFalse(diffs, "\n".join(diffs))
        compare_screen(fault, [" -1.2288000000E+38    -1.2288000000E+38", "> z+z", "SCREWED!",
                               "ERROR #13", "  FLOATING POINT OVERFLOW", "> "],
                       rows=(8,), column=39)
        self.assertEqual(page.text(23, 25, 34), "PRESS ANY KEY TO RETURN TO ZENTROX")
        self.assertEqual(changed_cells(fault, back), [])
        compare_screen(after, ["KEYREAD 00", "2D78 OK"])
        self.assertEqual(after.cursor.shape, 0x0607)

    def test_second_start_finds_it_and_removal_restores_everything(self):
        self.assertEqual(self.shots[5].rows[0].rstrip(), "Zentrox is already Installed!")
        self.assertEqual(memory_state(self.files, "S2.TXT"), memory_state(self.files, "S0.TXT"))


class VgaLoadHighTest(LoadHighRun, unittest.TestCase):
    MACHINE = "svga_s3"


class EgaLoadHighTest(LoadHighRun, unittest.TestCase):
    MACHINE = "ega"


class CgaLoadHighTest(LoadHighRun, unittest.TestCase):
    MACHINE = "cga"


class HerculesLoadHighTest(LoadHighRun, unittest.TestCase):
    MACHINE = "hercules"


@unittest.skipUnless(built("ZENTROX", "KEYREAD", "KEYSCRPT", "MEMSTATE"), "ZENTROX.COM not built")
class StaysLowTest(unittest.TestCase):
    """ZENTROX NS /L, and ZENTROX NS with no upper memory (umb=false): the resident
    part stays in conventional memory, the link and the strategy as they were."""

    def check_low(self, command, umb):
        files = run_dos([program(n) for n in ("ZENTROX", "KEYREAD", "MEMSTATE")],
                        ["MEMSTATE > S0.TXT", command, "MEMSTATE > S1.TXT", "KEYREAD /C"],
                        keys=["<alt-c>", "snap", "esc", "esc"], echo=False, umb=umb,
                        timeout=TIMEOUT)
        link0, _, chain0 = memory_state(files, "S0.TXT")
        link1, _, chain1 = memory_state(files, "S1.TXT")
        self.assertEqual(link1, link0)
        low = zentrox_blocks(chain1)
        self.assertEqual(len(low), 1, chain1)
        self.assertLess(low[0][0], 0xA000)
        self.assertEqual(low[0][2], resident_paragraphs())
        self.assertNotIn(low[0], conventional(chain0))
        diffs = frame_differences(snapshots(files)[0])
        self.assertFalse(diffs, "\n".join(diffs))

    def test_low_switch(self):
        self.check_low("ZENTROX NS /L", umb=True)

    def test_no_upper_memory(self):
        self.check_low("ZENTROX NS", umb=False)


if __name__ == "__main__":
    unittest.main()
