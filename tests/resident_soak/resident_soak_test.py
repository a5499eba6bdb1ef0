#!/usr/bin/env python3
"""resident_soak_test.py - 500 pop-ups of the real ZENTROX.COM in one DOSBox run.

The calculator is installed once; the hot key then opens it 500 times in the
reading program's (KEYREAD's) reads. Each pop-up evaluates one ordinary
expression, from a table that cycles, and is photographed after ENTER: its line,
its result row in both forms and the Z cell of the status row are checked against
the table. Every fifth pop-up counts in register C instead, so the registers must
carry over all the way. After most pop-ups a key is typed, which the interrupted
read gets; the fifth pop-up follows the fourth at once, in the same read. The DOS memory chain (MCBWALK.COM) is read before the first pop-up and after
the last, and must be the same: the pop-ups allocate nothing and free nothing."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
from dosbox_rig import program_path, read_lines, run_dos, snapshots  # noqa: E402

POPUPS = 500
TIMEOUT = 500

# Typed line, fixed form of the result row, scientific form.
EXPRESSIONS = [
    ("1+2", "3", " 3.0000000000E+00"),
    ("12*34+5", "413", " 4.1300000000E+02"),
    ("2^10", "1024", " 1.0240000000E+03"),
    ("sqrt(16)", "4", " 4.0000000000E+00"),
    ("100/8", "12.5", " 1.2500000000E+01"),
    ("(3+4)*(5-2)", "21", " 2.1000000000E+01"),
    ("-7*6", "-42", "-4.2000000000E+01"),
    ("1/4", "0.25", " 2.5000000000E-01"),
    ("2*3^2", "18", " 1.8000000000E+01"),
    ("ln(1)", "0", " 0.0000000000E+00"),
    ("sin(30)", "0.5", " 5.0000000000E-01"),
    ("1/3", "0.33333333333", " 3.3333333333E-01"),
    ("2/3", "0.66666666667", " 6.6666666667E-01"),
    ("123.456", "123.456", " 1.2345600000E+02"),
    ("1000000*1000000", "1000000000000", " 1.0000000000E+12"),
    ("1000000*1000000*100000000", " 1.0000000000E+20", " 1.0000000000E+20"),  # none: scientific
    ("a=0.001*7", "0.007", " 7.0000000000E-03"),
    ("a*2", "0.014", " 1.4000000000E-02"),
]
COUNTER = "c=c+1"  # every fifth pop-up


def scientific(n):
    """The scientific form of a whole number below 10^11."""
    digits = str(n)
    return f" {digits[0]}.{digits[1:].ljust(10, '0')}E+{len(digits) - 1:02d}"


def plan():
    """(typed line, fixed form, scientific form) of each pop-up."""
    popups, count = [], 0
    for i in range(POPUPS):
        if i % 5 == 4:
            count += 1
            popups.append((COUNTER, str(count), scientific(count)))
        else:
            popups.append(EXPRESSIONS[(i - i // 5) % len(EXPRESSIONS)])
    return popups


def typed_after(number):
    """True when a key is typed after pop-up number (from 0), not the next hot key."""
    return number % 5 != 3


KEYS_READ = sum(typed_after(i) for i in range(POPUPS))


def key_script(popups):
    keys = []
    for number, (line, _, _) in enumerate(popups):
        keys += ["<alt-c>", '"' + line, "enter", "snap", "esc"]
        if typed_after(number):
            keys.append("x")
    return keys


def program(name):
    return program_path(name)


def chain(files, name):
    """MCBWALK's lines: segment, owner, paragraphs and name of each block."""
    return [line.split() for line in read_lines(files, name)]


@unittest.skipUnless(all(os.path.exists(program(n)) for n in ("ZENTROX", "KEYREAD", "KEYSCRPT",
                                                                 "MCBWALK")),
                     "ZENTROX.COM, MCBWALK.COM or the rig's programs not built")
class SoakTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.popups = plan()
        started = time.monotonic()
        cls.files = run_dos([program("ZENTROX"), program("KEYREAD"), program("MCBWALK")],
                            ["ZENTROX NS", "MCBWALK > BEFORE.TXT", f"KEYREAD /N={KEYS_READ}",
                             "MCBWALK > AFTER.TXT"],
                            keys=key_script(cls.popups), echo=False, timeout=TIMEOUT)
        print(f"\nsoak: {POPUPS} pop-ups in {time.monotonic() - started:.1f} s",
              file=sys.stderr)
        cls.shots = snapshots(cls.files)

    def test_every_popup_shows_its_result(self):
        self.assertEqual(len(self.shots), POPUPS)
        for number, (shot, (line, fixed, sci)) in enumerate(zip(self.shots, self.popups), 1):
            with self.subTest(popup=number, line=line):
                self.assertEqual(shot.text(39, 4, 2 + len(line)), "> " + line)
                # a blank, the fixed form, the scientific form from window column 23
                self.assertEqual(shot.text(39, 5, 39), (" " + fixed).ljust(22) + sci,
                                 shot.render())
                self.assertEqual(shot.text(59, 15, 21), "  Z=" + sci)

    def test_reader_gets_every_key_after_a_popup_with_its_registers(self):
        self.assertEqual(read_lines(self.files, "KEYREAD.TXT"),
                         ["KEYREAD 00"] + ["2D78 OK"] * KEYS_READ + ["DONE"])

    def test_memory_chain_is_the_same_after_the_popups(self):
        before, after = chain(self.files, "BEFORE.TXT"), chain(self.files, "AFTER.TXT")
        self.assertTrue(any(block[3:] == ["ZENTROX"] for block in before), before)
        self.assertEqual(before, after)


if __name__ == "__main__":
    unittest.main()
