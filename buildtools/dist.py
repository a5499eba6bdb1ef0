#!/usr/bin/env python3
"""dist.py - the release folder: what a user gets, and the same as a FreeDOS package.

    dist.py --out DIST --source SRC --build BUILD --version 2.4 ZENTROX.COM ZEVAL.COM ZENTROX.DOC

writes into DIST (and deletes everything else there):
    ZENTROX.COM  ZEVAL.COM  ZENTROX.DOC   the built files, unchanged
    LICENSE.TXT                           SRC/LICENSE with CR LF line ends
    ZENTROX.ZIP                           the package:
        APPINFO/ZENTROX.LSM               its LSM record
        BIN/ZENTROX.COM  BIN/ZEVAL.COM
        DOC/ZENTROX/ZENTROX.DOC  DOC/ZENTROX/LICENSE.TXT
        SOURCE/ZENTROX/SOURCES.ZIP        the source tree (git archive of HEAD)

The files are the same for the same inputs and commit (the time stamps in the
package are the commit's), and a file is only written when it changes. The
package's entries carry ordinary permissions (rw-r--r--) for an unzip on Unix;
SOURCES.ZIP keeps the tree's own long names, to be unpacked on a host.
"""

import argparse
import datetime
import io
import os
import shutil
import subprocess
import sys
import zipfile

PACKAGE = "ZENTROX"
# A plain file, rw-r--r--, in the Unix half of an entry's external attributes;
# the DOS half (the low byte) stays 0: no attribute set.
ENTRY_MODE = 0o100644
UNIX_HOST = 3


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii")


def git(source, *args):
    try:
        out = subprocess.run(["git", "-C", source, *args], capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return out.stdout


def commit_time(source):
    """The commit time of HEAD (a fixed point for dates and time stamps), else now."""
    stamp = git(source, "log", "-1", "--format=%ct", "HEAD")
    if stamp and stamp.strip():
        return datetime.datetime.fromtimestamp(int(stamp), datetime.timezone.utc)
    return datetime.datetime.now(datetime.timezone.utc)


def build_tree(path, skip):
    return (os.path.realpath(path) in skip
            or os.path.exists(os.path.join(path, "CMakeCache.txt")))


def source_archive(source, skip):
    """The source tree as a zip: git archive of HEAD; outside a git checkout, the
    files of the source folder (without build trees and hidden folders)."""
    archive = git(source, "archive", "--format=zip", "HEAD")
    if archive:
        return archive
    print("dist.py: not a git checkout, SOURCES.ZIP holds the files of the source folder",
          file=sys.stderr)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for folder, dirs, files in os.walk(source):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not build_tree(
                os.path.join(folder, d), skip))
            for name in sorted(files):
                path = os.path.join(folder, name)
                z.write(path, os.path.relpath(path, source))
    return buffer.getvalue()


def lsm(version, date):
    fields = [
        ("Title", "Zentrox"),
        ("Version", version),
        ("Entered-date", date.strftime("%Y-%m-%d")),
        ("Description", "Memory-resident scientific calculator for DOS text mode,"),
        ("", "with a batch calculator (ZEVAL)"),
        ("Keywords", "calculator, scientific, resident, TSR, pop-up"),
        ("Author", "The Zentrox developers"),
        ("Maintained-by", "The Zentrox developers"),
        ("Platforms", "DOS"),
        ("Copying-policy", "MIT"),
    ]
    lines = ["Begin3"]
    lines += [f"{(name + ':') if name else '':16s}{value}".rstrip() for name, value in fields]
    lines.append("End")
    return crlf("\n".join(lines) + "\n")


def package(members, date):
    buffer = io.BytesIO()
    stamp = date.timetuple()[:6]
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            # Made on Unix, so that unzip there gives the permissions below
            # (without them it gives rw-------); DOS unzips read the low byte.
            info.create_system = UNIX_HOST
            info.external_attr = ENTRY_MODE << 16
            z.writestr(info, data)
    return buffer.getvalue()


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True, help="the build folder, left out of the sources")
    ap.add_argument("--version", required=True)
    ap.add_argument("zentrox")
    ap.add_argument("zeval")
    ap.add_argument("manual")
    a = ap.parse_args()

    def read(path):
        with open(path, "rb") as f:
            return f.read()

    with open(os.path.join(a.source, "LICENSE")) as f:
        licence = crlf(f.read())
    date = commit_time(a.source)
    shipped = {
        "ZENTROX.COM": read(a.zentrox),
        "ZEVAL.COM": read(a.zeval),
        "ZENTROX.DOC": read(a.manual),
        "LICENSE.TXT": licence,
    }
    skip = {os.path.realpath(a.build), os.path.realpath(a.out)}
    shipped[f"{PACKAGE}.ZIP"] = package([
        (f"APPINFO/{PACKAGE}.LSM", lsm(a.version, date)),
        (f"BIN/{PACKAGE}.COM", shipped["ZENTROX.COM"]),
        ("BIN/ZEVAL.COM", shipped["ZEVAL.COM"]),
        (f"DOC/{PACKAGE}/ZENTROX.DOC", shipped["ZENTROX.DOC"]),
        (f"DOC/{PACKAGE}/LICENSE.TXT", licence),
        (f"SOURCE/{PACKAGE}/SOURCES.ZIP", source_archive(a.source, skip)),
    ], date)

    os.makedirs(a.out, exist_ok=True)
    for name in os.listdir(a.out):
        path = os.path.join(a.out, name)
        if name not in shipped:
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    for name, data in shipped.items():
        write_if_changed(os.path.join(a.out, name), data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
