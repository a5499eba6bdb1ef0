#!/usr/bin/env python3
"""popup_dosbox_test.py - the pop-up in DOS (POPTEST.COM in DOSBox) and on the
simulated PC (popup-script) under the same key scripts: every snapshot the same,
cell for cell and attribute for attribute, and the same cursor."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
import dosbox_rig  # noqa: E402

POPTEST = dosbox_rig.program_path("POPTEST")
POPUP_SCRIPT = os.environ.get("POPUP_SCRIPT", "popup-script")

# Key scripts in the player's format; each ends the pop-up with ESC.
SCRIPTS = {
    "frame and first prompt": ["snap", "esc"],
    "results, errors, status row": ['"1+2', "enter", '"b=2*sin(30)', "enter", '"1/0', "enter",
                                    "snap", "alt-m", "snap", "alt-m", "snap", "esc"],
    "editing keys": ['"12345', "left", "left", "bksp", "snap", "ins", '"ab', "snap", "home", "del",
                     "<end>", "snap", "enter", "up", "snap", "esc"],
    "scrolling": sum((['"%d*%d' % (i, i), "enter"] for i in range(1, 8)), []) + ["snap", "esc"],
    # The engine's scratch storage lies under the help page's copy of the window
    # in DOS: the lines after the page are evaluated as on the host.
    "help page": ['"7', "alt-h", "snap", "up", "snap", "enter", '"2*sin(30)+1/3', "enter",
                  '"(1.5E3)^2', "enter", "snap", "esc"],
    # Z := -6E34, then 19 times Z, three times: the third sum overflows.
    "overflow fault": ['"-6' + "0" * 34, "enter"] + ['"' + "+".join("z" * 19), "enter"] * 3
                      + ["snap", "up", "snap", "esc"],
    "blank line and history": ["enter", "up", "snap", '"3', "enter", "snap", "esc"],
}


def screen_rows(data):
    return ["".join(chr(data[2 * (80 * r + c)]) for c in range(80)) for r in range(25)]


def host_snapshots(script, machine):
    with tempfile.TemporaryDirectory() as folder:
        keys = os.path.join(folder, "KEYS.TXT")
        with open(keys, "w") as f:
            f.write("\n".join(script) + "\n")
        subprocess.run([POPUP_SCRIPT, "--machine", machine, keys, folder], check=True, timeout=60)
        return {name: open(os.path.join(folder, name), "rb").read()
                for name in os.listdir(folder) if name.startswith("SNAP")}


@unittest.skipUnless(os.path.exists(POPTEST), "POPTEST.COM not built")
class PopupScreensTest(unittest.TestCase):
    def compare(self, machine):
        for name, script in SCRIPTS.items():
            with self.subTest(script=name, machine=machine):
                dos = dosbox_rig.run_dos([POPTEST], ["POPTEST"], machine=machine, keys=script,
                                         echo=False)
                dos = {k: v for k, v in dos.items() if k.startswith("SNAP")}
                host = host_snapshots(script, machine)
                self.assertEqual(len(host), 2 * script.count("snap"))
                self.assertEqual(sorted(dos), sorted(host))
                for snap in sorted(host):
                    if snap.endswith(".SCR"):
                        if dos[snap] != host[snap]:
                            self.assertEqual(screen_rows(dos[snap]), screen_rows(host[snap]), snap)
                            self.fail(snap + ": the attributes differ")
                    else:
                        self.assertEqual(dos[snap].split(), host[snap].split(), snap)

    def test_vga(self):
        self.compare("svga_s3")

    def test_cga(self):
        self.compare("cga")

    def test_monochrome(self):
        self.compare("hercules")


if __name__ == "__main__":
    unittest.main()
