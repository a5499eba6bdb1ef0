#!/usr/bin/env python3
"""rig_test.py - runs the key script player and the key reader in DOSBox and checks what they did."""

import os
import re
import unittest

from dosbox_rig import (RigError, Snapshot, compare_screen, parse_cursor, program_path, read_lines,
                        run_dos, run_resident, screen_differences, snapshots)

KEYREAD = program_path("KEYREAD")
KEYSCRPT = program_path("KEYSCRPT")
CLOBBER = program_path("CLOBBER")
DOSBUSY = program_path("DOSBUSY")

# Scan codes of the US layout, written out here independently of the player's own table.
US_LAYOUT_ROWS = [
    (0x02, "1!"), (0x03, "2@"), (0x04, "3#"), (0x05, "4$"), (0x06, "5%"), (0x07, "6^"),
    (0x08, "7&"), (0x09, "8*"), (0x0A, "9("), (0x0B, "0)"), (0x0C, "-_"), (0x0D, "=+"),
    (0x10, "qQ"), (0x11, "wW"), (0x12, "eE"), (0x13, "rR"), (0x14, "tT"), (0x15, "yY"),
    (0x16, "uU"), (0x17, "iI"), (0x18, "oO"), (0x19, "pP"), (0x1A, "[{"), (0x1B, "]}"),
    (0x1E, "aA"), (0x1F, "sS"), (0x20, "dD"), (0x21, "fF"), (0x22, "gG"), (0x23, "hH"),
    (0x24, "jJ"), (0x25, "kK"), (0x26, "lL"), (0x27, ";:"), (0x28, "'\""), (0x29, "`~"),
    (0x2B, "\\|"), (0x2C, "zZ"), (0x2D, "xX"), (0x2E, "cC"), (0x2F, "vV"), (0x30, "bB"),
    (0x31, "nN"), (0x32, "mM"), (0x33, ",<"), (0x34, ".>"), (0x35, "/?"), (0x39, " "),
]
SCAN_OF = {ch: scan for scan, chars in US_LAYOUT_ROWS for ch in chars}


def typed(ch):
    return f"{SCAN_OF[ch]:02X}{ord(ch):02X} OK"


def read_keys(keys, commands, machine="svga_s3", programs=(), files=None):
    return run_dos([KEYREAD, *programs], commands, machine=machine, keys=keys, files=files)


class KeyPlaybackTest(unittest.TestCase):
    """Keys of every form reach a function 00h reader with its registers kept, and the
    snapshots show the screen as it was when the key after them was asked for."""

    @classmethod
    def setUpClass(cls):
        cls.out = read_keys([
            "# typed text, hex words, names with and without brackets",
            '"a=',
            "snap",
            "2E00        # Alt-C as AX",
            "<alt-c>",
            "ALT-M",
            "<end>",
            "48E0",
            "ctrl-a",
            "tab",
            "snap",
            "snap",
            "esc",
        ], ["KEYREAD /C"])

    def test_keys_and_registers(self):
        self.assertEqual(read_lines(self.out, "KEYREAD.TXT"), [
            "KEYREAD 00", typed("a"), typed("="), "2E00 OK", "2E00 OK", "3200 OK",
            "4F00 OK",
            "4800 OK",  # function 00h gives a grey key's E0h as 00h
            "1E01 OK", "0F09 OK", "011B OK", "DONE"])

    def test_snapshot_before_the_third_key(self):
        first = snapshots(self.out)[0]
        self.assertEqual(first.number, 1)
        compare_screen(first, ["KEYREAD 00", typed("a"), typed("=")])
        self.assertEqual(first.attr(1, 1), 0x07)
        self.assertEqual((first.cursor.row, first.cursor.column), (4, 1))
        self.assertEqual(first.cursor.mode, 0x03)

    def test_two_snapshots_in_a_row_show_the_same_screen(self):
        shots = snapshots(self.out)
        self.assertEqual([s.number for s in shots], [1, 2, 3])
        self.assertEqual(shots[1].data, shots[2].data)
        compare_screen(shots[1], [None, None, None, "2E00 OK", "2E00 OK", "3200 OK",
                                  "4F00 OK", "4800 OK", "1E01 OK", "0F09 OK"], rows=(1,))
        self.assertEqual((shots[2].cursor.row, shots[2].cursor.column), (11, 1))

    def test_no_end_note_while_keys_are_left(self):
        self.assertNotIn("KEYSEND.TXT", self.out)


class PacingTest(unittest.TestCase):
    """A test after a read finds no key once, then the coming key; ahead and idle change that.
    Function 10h keeps the E0h of grey keys, 00h and 01h give 00h."""

    SCRIPT = ['"x', "ahead", '"y', "idle 3", "48E0", "esc"]

    def test_pacing_for_both_function_pairs(self):
        for option, function, up in (("/E", "10", "48E0"), ("", "00", "4800")):
            with self.subTest(function=function):
                out = read_keys(self.SCRIPT, [f"KEYREAD /P {option}"])
                self.assertEqual(read_lines(out, "KEYREAD.TXT"), [
                    f"KEYREAD {function}",
                    f"peek {typed('x')} 0001", typed("x"),
                    f"peek {typed('y')} 0000", typed("y"),
                    f"peek {up} OK 0003", f"{up} OK",
                    "peek 011B OK 0001", "011B OK",
                    "DONE"])


class NamedKeysTest(unittest.TestCase):
    """Every key name and every printable character gives the key a US keyboard gives."""

    NAMES = {
        "esc": 0x011B, "enter": 0x1C0D, "tab": 0x0F09, "shift-tab": 0x0F00, "bksp": 0x0E08,
        "backspace": 0x0E08, "space": 0x3920, "up": 0x4800, "down": 0x5000, "left": 0x4B00,
        "right": 0x4D00, "home": 0x4700, "<end>": 0x4F00, "pgup": 0x4900, "pgdn": 0x5100,
        "ins": 0x5200, "del": 0x5300, "ctrl-enter": 0x1C0A, "ctrl-break": 0x0000,
        "f1": 0x3B00, "f2": 0x3C00, "f3": 0x3D00, "f4": 0x3E00, "f5": 0x3F00, "f6": 0x4000,
        "f7": 0x4100, "f8": 0x4200, "f9": 0x4300, "f10": 0x4400, "f11": 0x8500,
        "f12": 0x8600, "alt-c": 0x2E00, "alt-h": 0x2300, "alt-m": 0x3200, "alt-z": 0x2C00,
        "ctrl-c": 0x2E03, "x": 0x2D78, "X": 0x2D58, "<": 0x333C, "<<>": 0x333C,
    }

    def test_names(self):
        out = read_keys(list(self.NAMES) + ["end"], [f"KEYREAD /E /N={len(self.NAMES)}"])
        got = read_lines(out, "KEYREAD.TXT")[1:-1]
        self.assertEqual(dict(zip(self.NAMES, got)),
                         {name: f"{ax:04X} OK" for name, ax in self.NAMES.items()})

    def test_every_printable_character(self):
        chars = "".join(chr(c) for c in range(0x20, 0x7F))
        out = read_keys(['"' + chars], [f"KEYREAD /E /N={len(chars)}"])
        got = read_lines(out, "KEYREAD.TXT")[1:-1]
        self.assertEqual(dict(zip(chars, got)), {ch: typed(ch) for ch in chars})


class MachineTypesTest(unittest.TestCase):
    """The snapshot comes from the buffer the adapter shows: B000h in mode 7, B800h else."""

    def test_machines(self):
        for machine, mode in (("hercules", 0x07), ("cga", 0x03), ("ega", 0x03),
                              ("svga_s3", 0x03)):
            with self.subTest(machine=machine):
                out = read_keys(['"q', "snap", "esc"], ["KEYREAD /C"], machine=machine)
                shot = snapshots(out)[0]
                self.assertEqual(shot.cursor.mode, mode)
                compare_screen(shot, ["KEYREAD 00", typed("q")])


class ScriptEndTest(unittest.TestCase):
    """What a reader gets once the script is used up, and the note of it."""

    def test_escape_forever_by_default(self):
        out = read_keys(['"k'], ["KEYREAD /N=3"])
        self.assertEqual(read_lines(out, "KEYREAD.TXT"),
                         ["KEYREAD 00", typed("k"), "011B OK", "011B OK", "DONE"])
        self.assertEqual(read_lines(out, "KEYSEND.TXT"), ["KEYS 0001 SNAPS 0000 LOST 0000"])

    def test_end_key(self):
        out = read_keys(['"k', "snap", "end <alt-c>"], ["KEYREAD /N=3"])
        self.assertEqual(read_lines(out, "KEYREAD.TXT"),
                         ["KEYREAD 00", typed("k"), "2E00 OK", "2E00 OK", "DONE"])
        self.assertEqual(read_lines(out, "KEYSEND.TXT"), ["KEYS 0001 SNAPS 0001 LOST 0000"])
        self.assertIn("SNAP0001.SCR", out)

    def test_exit_stops_dosbox_at_the_next_read(self):
        out = read_keys(['"k', "snap", "end exit"],
                        ["KEYREAD /N=5", "echo after > AFTER.TXT"])
        self.assertEqual(read_lines(out, "KEYREAD.TXT"), ["KEYREAD 00", typed("k")])
        self.assertEqual(read_lines(out, "KEYSEND.TXT"), ["KEYS 0001 SNAPS 0001 LOST 0000"])
        self.assertIn("SNAP0001.SCR", out)
        self.assertNotIn("AFTER.TXT", out)


class ScriptErrorsTest(unittest.TestCase):
    """A bad script is refused with its line number and exit code 1; nothing stays resident."""

    BAD = [
        ("frobnicate", "line 1: unknown command"),
        ("snap\nidle x", "line 2: bad number"),
        ("# comment\n\nend\nsnap", "line 4: command after end"),
        ("snap extra", "line 1: unknown command"),
        ("12345", "line 1: unknown command"),
        ("alt-1", "line 1: unknown command"),
    ]

    def test_bad_scripts_and_second_install(self):
        files = {f"BAD{i}.TXT": text.encode() for i, (text, _) in enumerate(self.BAD)}
        commands = []
        for i in range(len(self.BAD)):
            commands += [f"KEYSCRPT BAD{i}.TXT > MSG{i}.TXT",
                         f"if errorlevel 1 echo refused > ERR{i}.TXT"]
        commands += ["KEYSCRPT NOFILE.TXT > NOFILMSG.TXT",
                     "if errorlevel 1 echo refused > ERRNO.TXT",
                     "KEYSCRPT KEYS.TXT > FIRST.TXT",
                     "KEYSCRPT KEYS.TXT > SECOND.TXT",
                     "if errorlevel 2 echo refused > ERR2ND.TXT",
                     "KEYREAD"]
        out = run_dos([KEYREAD, KEYSCRPT], commands,
                      files={**files, "KEYS.TXT": b'"z\r\nesc\r\n'})
        for i, (_, message) in enumerate(self.BAD):
            with self.subTest(script=self.BAD[i][0]):
                self.assertEqual(read_lines(out, f"MSG{i}.TXT"), [f"KEYSCRIPT: {message}"])
                self.assertIn(f"ERR{i}.TXT", out)
        self.assertEqual(read_lines(out, "NOFILMSG.TXT"), ["KEYSCRIPT: cannot read NOFILE.TXT"])
        self.assertIn("ERRNO.TXT", out)
        self.assertEqual(read_lines(out, "FIRST.TXT"), ["KEYSCRIPT: 2 commands from KEYS.TXT"])
        self.assertEqual(read_lines(out, "SECOND.TXT"), ["KEYSCRIPT: already installed"])
        self.assertIn("ERR2ND.TXT", out)
        # only the good script was installed, and only once
        self.assertEqual(read_lines(out, "KEYREAD.TXT"),
                         ["KEYREAD 00", typed("z"), "011B OK", "DONE"])


def player_limit(name):
    """A limit of the player as its source defines it (the number after `name equ`)."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "keyscript.asm")) as f:
        return int(re.search(rf"^{name}\s+equ\s+(\d+)", f.read(), re.M).group(1))


MAX_COMMANDS = player_limit("MaxEntries")
PIECE = player_limit("TextMax")  # the longest line fills it with its CR LF


def script_of(commands, keys):
    """The longest line (a comment), then `commands` commands in all: idle 0 lines and,
    last, `keys` typed. The text is far longer than the piece the player reads at a time."""
    return ["# " + "c" * (PIECE - 4)] + ["idle 0"] * (commands - len(keys)) + ['"' + keys]


class ScriptLimitsTest(unittest.TestCase):
    """The player takes scripts up to its limits; a script it refuses (too long, malformed)
    ends the run at once with the player's message, where the reader would otherwise wait
    for keys until the timeout."""

    def test_a_script_at_the_limits_is_played(self):
        script = "\r\n".join(script_of(MAX_COMMANDS, "xyz")).encode()
        out = run_dos([KEYREAD, KEYSCRPT], ["KEYSCRPT FULL.TXT > MSG.TXT", "KEYREAD /N=3"],
                      files={"FULL.TXT": script}, timeout=120)
        self.assertEqual(read_lines(out, "MSG.TXT"),
                         [f"KEYSCRIPT: {MAX_COMMANDS} commands from FULL.TXT"])
        self.assertEqual(read_lines(out, "KEYREAD.TXT"),
                         ["KEYREAD 00", typed("x"), typed("y"), typed("z"), "DONE"])

    def test_refused_scripts_end_the_run(self):
        over = script_of(MAX_COMMANDS, "xyz") + ['"w']
        cases = [
            (["snap", "frobnicate", "esc"], "line 2: unknown command"),
            (over, f"line {len(over)}: too many commands"),
            (['"' + "x" * (PIECE - 2)], "line 1: line too long"),
        ]
        for keys, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(RigError) as caught:
                    read_keys(keys, ["KEYREAD"])
                self.assertIn(f"refused the script: KEYSCRIPT: {message}", str(caught.exception))


class RegisterCheckTest(unittest.TestCase):
    """The reader names the registers a keyboard handler changes, and ends with exit code 1."""

    def test_changed_registers_are_named(self):
        out = run_resident("CLOBBER", ['"a', '"b', "esc"], reader="KEYREAD /N=2",
                           programs=[CLOBBER], after=["if errorlevel 1 echo failed > FAILED.TXT"])
        self.assertEqual(read_lines(out, "KEYREAD.TXT"),
                         ["KEYREAD 00", "1E61 SI FL", "3062 SI FL", "DONE"])
        self.assertIn("FAILED.TXT", out)

    def test_cursor_file_format(self):
        cursor = parse_cursor(b"ROW 04 COL 0A SHAPE 0607 MODE 07 PAGE 00\r\n")
        self.assertEqual((cursor.row, cursor.column, cursor.shape, cursor.mode, cursor.page),
                         (5, 11, 0x0607, 7, 0))


class DosBusyTest(unittest.TestCase):
    """While the InDOS or critical error flag says DOS is busy, snapshots are captured but held;
    they are written at DOS idle (INT 28h, InDOS 1 only) or at the next INT 16h call that
    finds DOS free; one more than the player holds is counted as lost."""

    def test_held_snapshots(self):
        out = run_dos([DOSBUSY], ["DOSBUSY"], keys=[
            "snap", '"a', "snap", '"b', "snap", "snap", "snap", "snap", "snap", '"c', '"d'])
        # snapshot 1: held, written at idle; 2: held, held at InDOS 2, held at a critical
        # error, written by a test for a key; 3-7 (four held, one lost): held, written; 7 never
        self.assertEqual(out["DOSBUSY.TXT"], b"HWHHHWHWH")
        self.assertEqual(read_lines(out, "KEYSEND.TXT"), ["KEYS 0004 SNAPS 0007 LOST 0001"])
        self.assertEqual([s.number for s in snapshots(out)], [1, 2, 3, 4, 5, 6])


class DosConsoleTest(unittest.TestCase):
    """Keys read through DOS (INT 21h function 08h) come from the script too, extended keys in
    two reads, and a snapshot taken inside DOS's console read is written."""

    def test_console_reads(self):
        # DOSBox's console reads with function 10h on VGA and 00h on CGA machines
        for machine in ("svga_s3", "cga"):
            with self.subTest(machine=machine):
                out = read_keys(['"ab', "snap", "<alt-c>", '"c', "esc"], ["KEYREAD /D /C"],
                                machine=machine)
                self.assertEqual(read_lines(out, "KEYREAD.TXT"), [
                    "KEYREAD 08", "0861 OK", "0862 OK", "0800 OK", "082E OK", "0863 OK",
                    "081B OK", "DONE"])
                compare_screen(snapshots(out)[0], ["KEYREAD 08", "0861 OK", "0862 OK"])


def screen_of(rows, attr=0x07):
    """A snapshot fixture: the given rows of text, the rest blank."""
    data = bytearray()
    for r in range(25):
        text = rows[r] if r < len(rows) else ""
        for ch in text.ljust(80).encode("cp437"):
            data += bytes([ch, attr])
    return Snapshot(bytes(data))


class ScreenCompareTest(unittest.TestCase):
    """The comparison that every screen test leans on reports each differing row."""

    SHOT = screen_of(["KEYREAD 00", "", "   \u2554\u2550\u2557 frame"])

    def test_matching_screens(self):
        self.assertEqual(screen_differences(self.SHOT, ["KEYREAD 00", "", "   \u2554\u2550\u2557 frame"]), [])
        self.assertEqual(screen_differences(self.SHOT, ["\u2554\u2550\u2557"], rows=(3,), column=4), [])
        self.assertEqual(screen_differences(self.SHOT, ["KEYREAD", None, "   \u2554"], rows=(1,)), [])

    def test_differences(self):
        cases = [
            (["KEYREAD 01"], None, 1, ["row  1", "row  3"]),          # wrong, and a row left out
            (["KEYREAD 00"], None, 1, ["row  3"]),                    # an unexpected row
            (["KEYREAD 00 "], (1,), 1, []),                           # blank matches blank
            (["KEYREAD 00x"], (1,), 1, ["row  1"]),
            (["", "x"], (1,), 1, ["row  2"]),
            (["\u2554\u2550\u2550"], (3,), 4, ["row  3"]),
        ]
        for expected, rows, column, starts in cases:
            with self.subTest(expected=expected, rows=rows):
                diffs = screen_differences(self.SHOT, expected, rows, column)
                self.assertEqual([d[:6] for d in diffs], starts)
        with self.assertRaises(AssertionError):
            compare_screen(self.SHOT, ["KEYREAD 01"], rows=(1,))

    def test_cells(self):
        shot = screen_of(["ab"], attr=0x1E)
        self.assertEqual((shot.char(2, 1), shot.attr(2, 1)), (ord("b"), 0x1E))
        self.assertEqual(shot.block(1, 1, 3, 2), ["ab ", "   "])


if __name__ == "__main__":
    unittest.main()
