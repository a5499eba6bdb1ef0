#!/usr/bin/env python3
"""pick_dos_test.py - Alt-S of the real ZENTROX.COM in DOSBox on the VGA, EGA, CGA
and monochrome machine types: over a screen with known numbers the view shows
the program's screen with the chosen number highlighted and the status line,
ENTER types the number into the line, and the lines give the right results.

Each test class is one DOSBox run (setUpClass); its tests look at the run's
snapshots and at KEYREAD.TXT, the reading program's record of every call."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
from dosbox_rig import compare_screen, program_path, read_lines, run_dos, snapshots  # noqa: E402

TIMEOUT = 60
HIGHLIGHT, STATUS, PLAIN = 0x70, 0x30, 0x07
PICK_STATUS = "Pick a number: arrows move, ENTER takes it, ESC returns".ljust(80)

# The program's screen: DOS writes these rows, then KEYREAD its first line.
ROWS = ["Total 1,234.50 due", "Rate -2.5E+01 per item", "KEYREAD 00"]


def built(*names):
    return all(os.path.exists(program_path(n)) for n in names)


class PickRun:
    """The calculator opened over ROWS, then:
      1 the program's screen before Alt-C
      2 Alt-S: the first number, 1,234.50, highlighted
      3 ENTER, "*2", ENTER; Alt-S and DOWN: -2.5E+01 highlighted
      4 ENTER, ENTER: both lines evaluated
      5 ESC: the reading program's next read"""

    MACHINE = "svga_s3"
    KEYS = ["snap", "<alt-c>", "alt-s", "snap", "enter", '"*2', "enter", "alt-s", "down", "snap",
            "enter", "enter", "snap", "esc", "snap", "esc"]

    @classmethod
    def setUpClass(cls):
        if not built("ZENTROX", "KEYREAD", "KEYSCRPT"):
            raise unittest.SkipTest("ZENTROX.COM or the rig's programs not built")
        commands = ["ZENTROX NS", "cls"] + [f"echo {row}" for row in ROWS[:2]] + ["KEYREAD"]
        cls.files = run_dos([program_path("ZENTROX"), program_path("KEYREAD")], commands,
                            machine=cls.MACHINE, keys=cls.KEYS, echo=False, timeout=TIMEOUT)
        cls.shots = snapshots(cls.files)

    def test_run_took_every_snapshot(self):
        self.assertEqual(len(self.shots), 5)
        compare_screen(self.shots[0], ROWS, rows=(1,))

    def check_view(self, shot, column, row, number):
        """The program's screen, the number highlighted, the status line below."""
        before = self.shots[0]
        for r in range(1, 25):
            self.assertEqual(shot.row(r), before.row(r), f"row {r}")
        self.assertEqual(shot.text(column, row, len(number)), number)
        self.assertEqual(shot.attrs(column, row, len(number)), [HIGHLIGHT] * len(number))
        self.assertEqual(shot.attrs(1, row, column - 1), [PLAIN] * (column - 1))
        self.assertEqual(shot.row(25), PICK_STATUS)
        self.assertEqual(shot.attrs(1, 25, 80), [STATUS] * 80)
        self.assertEqual(shot.cursor.shape & 0x2000, 0x2000, "the cursor is hidden")

    def test_the_view_shows_the_first_number_chosen(self):
        self.check_view(self.shots[1], 7, 1, "1,234.50")

    def test_down_chooses_the_number_on_the_next_row(self):
        self.check_view(self.shots[2], 6, 2, "-2.5E+01")

    def test_the_picked_numbers_are_typed_and_give_the_right_results(self):
        compare_screen(self.shots[3], ["> 1234.50*2", " 2469                  2.4690000000E+03",
                                       "> (-2.5*10^1)", " -25                  -2.5000000000E+01",
                                       ">"], rows=(4,), column=39)

    def test_the_program_gets_its_screen_back_and_no_key(self):
        before, after = self.shots[0], self.shots[4]
        self.assertEqual(after.data, before.data)
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"), ["KEYREAD 00", "011B OK", "DONE"])


class VgaPickTest(PickRun, unittest.TestCase):
    MACHINE = "svga_s3"


class EgaPickTest(PickRun, unittest.TestCase):
    MACHINE = "ega"


class CgaPickTest(PickRun, unittest.TestCase):
    # No EGA BIOS: every cell of the view is written inside a retrace.
    MACHINE = "cga"


class HerculesPickTest(PickRun, unittest.TestCase):
    # Mode 7: the screen is at B000h, and black on light grey is its reverse video.
    MACHINE = "hercules"


if __name__ == "__main__":
    unittest.main()
