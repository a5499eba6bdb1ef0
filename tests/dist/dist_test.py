#!/usr/bin/env python3
"""dist_test.py - build/dist holds exactly what a user gets, and ZENTROX.ZIP is a
FreeDOS package: its layout, its LSM record, the files the same as the built ones,
their permissions when unpacked on Unix."""

import datetime
import io
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import zipfile

DIST = os.environ.get("ZENTROX_DIST_DIR", "../../build/dist")
DOS = os.environ.get("ZENTROX_DOS_DIR", "../../build/dos")
SOURCE = os.environ.get("ZENTROX_SOURCE_DIR", "../..")
BUILD = os.environ.get("ZENTROX_BUILD_DIR", "../../build")
VERSION = os.environ.get("ZENTROX_VERSION", "2.4")

SHIPPED = ("ZENTROX.COM", "ZEVAL.COM", "ZENTROX.DOC")
PACKAGE = {
    "APPINFO/ZENTROX.LSM": None,
    "BIN/ZENTROX.COM": "ZENTROX.COM",
    "BIN/ZEVAL.COM": "ZEVAL.COM",
    "DOC/ZENTROX/ZENTROX.DOC": "ZENTROX.DOC",
    "DOC/ZENTROX/LICENSE.TXT": "LICENSE.TXT",
    "SOURCE/ZENTROX/SOURCES.ZIP": None,
}
LSM_FIELDS = ("Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Platforms", "Copying-policy")
# rw-r--r--, whatever the umask of the build.
ORDINARY_FILE = 0o644
DOS_NAME = re.compile(r"^[A-Z0-9_$~!#%&@^()-]{1,8}(\.[A-Z0-9_$~!#%&@^()-]{1,3})?$")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def licence_crlf():
    return read(os.path.join(SOURCE, "LICENSE")).replace(b"\n", b"\r\n")


def lsm_fields(text):
    """The fields of an LSM record (continuation lines joined), after checking
    that it runs from Begin3 to End."""
    lines = text.split("\r\n")
    assert lines[-1] == "", "the record ends with CR LF"
    lines = lines[:-1]
    assert lines[0] == "Begin3" and lines[-1] == "End", lines
    fields, name = {}, None
    for line in lines[1:-1]:
        if line[:1].isspace() and name:
            fields[name] += " " + line.strip()
            continue
        name, sep, value = line.partition(":")
        assert sep, f"not a field: {line!r}"
        fields[name] = value.strip()
    return fields


class ReleaseFolderTest(unittest.TestCase):
    def test_holds_exactly_what_a_user_gets(self):
        self.assertEqual(sorted(os.listdir(DIST)), sorted([*SHIPPED, "LICENSE.TXT", "ZENTROX.ZIP"]))
        for name in SHIPPED:
            self.assertEqual(read(os.path.join(DIST, name)), read(os.path.join(DOS, name)), name)

    def test_the_programs_name_only_what_ships(self):
        # Their texts (the sign-on notice, the usage, the help) send the user to
        # files of the release and to no program of the host build.
        shipped = set(os.listdir(DIST))
        for name in ("ZENTROX.COM", "ZEVAL.COM"):
            with self.subTest(program=name):
                data = read(os.path.join(DIST, name))
                named = {n.decode() for n in re.findall(rb"\b[A-Z0-9]{1,8}\.(?:COM|DOC|TXT|ZIP)\b",
                                                        data)}
                self.assertLessEqual(named, shipped)
                self.assertEqual(re.findall(rb"zentrox-[a-z]+", data), [])

    def test_licence_is_mit_with_dos_line_ends(self):
        text = read(os.path.join(DIST, "LICENSE.TXT"))
        self.assertEqual(text, licence_crlf())
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""))
        self.assertTrue(text.startswith(b"MIT License\r\n"))
        self.assertIn(b"Copyright (c) 2026 The Zentrox developers\r\n", text)


class PackageTest(unittest.TestCase):
    def setUp(self):
        self.zip = zipfile.ZipFile(os.path.join(DIST, "ZENTROX.ZIP"))
        self.addCleanup(self.zip.close)

    def test_layout_and_files(self):
        self.assertIsNone(self.zip.testzip())
        names = [i.filename for i in self.zip.infolist() if not i.is_dir()]
        self.assertEqual(sorted(names), sorted(PACKAGE))
        for name in self.zip.namelist():
            for part in name.rstrip("/").split("/"):
                self.assertRegex(part, DOS_NAME, f"{name}: not an upper-case 8.3 name")
        for name, shipped in PACKAGE.items():
            if shipped:
                self.assertEqual(self.zip.read(name), read(os.path.join(DIST, shipped)), name)

    def test_entries_are_ordinary_files_for_unix_and_dos(self):
        for info in self.zip.infolist():
            with self.subTest(entry=info.filename):
                mode = info.external_attr >> 16
                self.assertEqual(info.create_system, 3, "the Unix half of the attributes counts")
                self.assertTrue(stat.S_ISREG(mode), oct(mode))
                self.assertEqual(stat.S_IMODE(mode), ORDINARY_FILE, oct(mode))
                self.assertEqual(info.external_attr & 0xFF, 0, "no DOS attribute (read-only...)")

    def test_unzip_gives_ordinary_permissions(self):
        unzip = shutil.which("unzip")
        if unzip is None:
            self.skipTest("unzip not found")
        with tempfile.TemporaryDirectory() as work:
            subprocess.run([unzip, "-q", os.path.join(DIST, "ZENTROX.ZIP"), "-d", work],
                           check=True, preexec_fn=lambda: os.umask(0o022))
            for name in PACKAGE:
                with self.subTest(entry=name):
                    mode = stat.S_IMODE(os.stat(os.path.join(work, name)).st_mode)
                    self.assertEqual(mode, ORDINARY_FILE, oct(mode))

    def test_lsm_record(self):
        text = self.zip.read("APPINFO/ZENTROX.LSM").decode("ascii")
        fields = lsm_fields(text)
        for name in LSM_FIELDS:
            self.assertTrue(fields.get(name), f"LSM field {name} missing or empty")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Platforms"], "DOS")
        self.assertEqual(fields["Copying-policy"], "MIT")
        datetime.date.fromisoformat(fields["Entered-date"])
        # The version of the record is the one the calculator shows in its title.
        self.assertIn(f"V{VERSION} ".encode(), read(os.path.join(DOS, "ZENTROX.COM")))

    def test_sources_are_the_tree_of_a_commit(self):
        sources = zipfile.ZipFile(io.BytesIO(self.zip.read("SOURCE/ZENTROX/SOURCES.ZIP")))
        self.assertIsNone(sources.testzip())
        files = sorted(i.filename for i in sources.infolist() if not i.is_dir())
        missing = {"LICENSE", "README.md", "CMakeLists.txt", "build.sh"} - set(files)
        self.assertFalse(missing, "not in the sources")
        self.assertFalse([f for f in files if f.startswith("build/")])
        commit = sources.comment.decode("ascii", "replace")
        if not re.fullmatch(r"[0-9a-f]{40}", commit):
            self.skipTest("not built from a git checkout")
        tree = subprocess.run(["git", "-C", SOURCE, "ls-tree", "-r", "--name-only", commit],
                              capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(files, sorted(tree))


class BuildTest(unittest.TestCase):
    """dist.py itself: the same bytes again for the same commit, and whatever
    else lies in the folder is removed."""

    def test_same_output_and_strays_removed(self):
        script = os.path.join(SOURCE, "buildtools", "dist.py")
        inputs = [os.path.join(DOS, name) for name in SHIPPED]
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "dist")
            os.makedirs(os.path.join(out, "OLD"))
            with open(os.path.join(out, "TEST.COM"), "wb") as f:
                f.write(b"\xc3")
            subprocess.run([sys.executable, script, "--out", out, "--source", SOURCE, "--build",
                            BUILD, "--version", VERSION, *inputs], check=True)
            self.assertEqual(sorted(os.listdir(out)), sorted(os.listdir(DIST)))
            for name in os.listdir(out):
                self.assertEqual(read(os.path.join(out, name)), read(os.path.join(DIST, name)),
                                 name)


if __name__ == "__main__":
    unittest.main()
