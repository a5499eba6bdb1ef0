#!/usr/bin/env python3
"""dosbox_rig.py - runs DOS programs in a headless DOSBox and hands back the files they wrote.

As a module:
    from dosbox_rig import run_dos, snapshots, compare_screen
    out = run_dos([program_path("KEYREAD")], ["KEYREAD /C"], keys=['"ab', "snap", "esc"])
    shot = snapshots(out)[0]          # Snapshot: .rows, .attr(col, row), .cursor
    compare_screen(shot, ["KEYREAD 00", "1E61 OK"], rows=(1, 2))   # raises with a diff

From the shell:
    dosbox_rig.py [--machine ega] [--keys KEYS.TXT] [--out DIR] FILE... -c COMMAND [-c ...]
    dosbox_rig.py --show SNAP0001.SCR [--attrs]

The keyboard is the resident key script player KEYSCRPT.COM (keyscript.asm); keys are
given as the lines of its script. Each run gets a fresh folder mounted as C:, a fresh HOME
and a hard timeout after which DOSBox's whole process group is killed.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

MACHINES = ("svga_s3", "ega", "cga", "hercules", "vgaonly", "tandy", "pcjr")
KEY_PLAYER = "KEYSCRPT.COM"
KEY_SCRIPT = "KEYS.TXT"
# Holds the player's message when it refused the script (written by a second try).
KEY_REFUSAL = "KEYSCRPT.ERR"
DEFAULT_TIMEOUT = 20.0


class RigError(Exception):
    """DOSBox could not be run, or the run did not end by itself."""


@dataclass
class RunResult:
    files: dict = field(default_factory=dict)  # DOS file name (upper case) -> bytes
    returncode: int = 0
    timed_out: bool = False
    log: str = ""
    folder: str = ""  # set when the folder is kept


def find_dosbox():
    return os.environ.get("DOSBOX") or shutil.which("dosbox")


def dos_name(path):
    """The 8.3 upper-case name a host file gets on C:."""
    name = os.path.basename(path).upper()
    stem, _, ext = name.partition(".")
    if not stem or len(stem) > 8 or len(ext) > 3 or "." in ext:
        raise RigError(f"not a DOS 8.3 file name: {name}")
    return name


def write_config(path, mount_dir, autoexec, machine="svga_s3", cycles="max", memsize=16,
                 echo=True, captures=None, umb=True, core="auto", cputype="auto"):
    if machine not in MACHINES:
        raise RigError(f"unknown machine type {machine}; one of {', '.join(MACHINES)}")
    lines = [
        "[sdl]", "output=surface", "usescancodes=false",
        "[dosbox]", f"machine={machine}", f"memsize={memsize}",
        f"captures={captures or os.path.dirname(mount_dir)}",
        "[render]", "frameskip=0",
        "[cpu]", f"core={core}", f"cputype={cputype}", f"cycles={cycles}",
        "[mixer]", "nosound=true",
        "[speaker]", "pcspeaker=false",
        "[midi]", "mpu401=none", "mididevice=none",
        "[dos]", "keyboardlayout=none", *([] if umb else ["umb=false"]),
        "[autoexec]",
    ]
    if not echo:
        lines.append("@echo off")
    lines += [f'mount c "{mount_dir}"', "c:"]
    lines += list(autoexec)
    lines.append("exit")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def run_dosbox(inputs, autoexec, machine="svga_s3", cycles="max", timeout=DEFAULT_TIMEOUT,
               keep=False, echo=True, check=True, umb=True, core="auto", cputype="auto"):
    """Copies `inputs` (host paths, or a dict DOS name -> bytes or host path) to a fresh C:,
    runs `autoexec` then exit, and returns a RunResult with every file left on C:.
    With check, a run that had to be killed raises RigError."""
    dosbox = find_dosbox()
    if not dosbox:
        raise RigError("dosbox not found (set DOSBOX or install it)")
    work = tempfile.mkdtemp(prefix="zentrox-dosbox-")
    drive = os.path.join(work, "c")
    home = os.path.join(work, "home")
    os.mkdir(drive)
    os.mkdir(home)
    try:
        for name, content in _input_items(inputs):
            target = os.path.join(drive, name)
            if isinstance(content, bytes):
                with open(target, "wb") as f:
                    f.write(content)
            else:
                shutil.copyfile(content, target)
        conf = os.path.join(work, "dosbox.conf")
        write_config(conf, drive, autoexec, machine, cycles, echo=echo, captures=home, umb=umb,
                     core=core, cputype=cputype)
        env = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"))
        proc = subprocess.Popen([dosbox, "-conf", conf, "-noconsole", "-exit"], cwd=work,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)
        timed_out = False
        try:
            log, _ = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
            _kill_group(proc)
            log, _ = proc.communicate()
        result = RunResult(returncode=proc.returncode, timed_out=timed_out,
                           log=log.decode("latin-1"))
        for name in sorted(os.listdir(drive)):
            path = os.path.join(drive, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    result.files[name.upper()] = f.read()
        if keep:
            result.folder = work
        if check and timed_out:
            raise RigError(f"DOSBox did not finish within {timeout} s; files: "
                           f"{sorted(result.files)}\n{result.log}")
        return result
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def _input_items(inputs):
    """DOS name -> bytes (the content) or str (a host path to copy)."""
    if isinstance(inputs, dict):
        for name, content in inputs.items():
            yield dos_name(name), content if isinstance(content, str) else bytes(content)
    else:
        for path in inputs:
            yield dos_name(path), path


def _kill_group(proc):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            return
        try:
            proc.wait(timeout=2)
            return
        except subprocess.TimeoutExpired:
            continue


def _build_folder(variable, name):
    env = os.environ.get(variable)
    if env:
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "..", "build", name)


def dos_dir():
    """The folder with the DOS programs a user gets (ZENTROX.COM, ZEVAL.COM):
    ZENTROX_DOS_DIR, else build/dos of the tree."""
    return _build_folder("ZENTROX_DOS_DIR", "dos")


def dos_test_dir():
    """The folder with the DOS test programs (KEYREAD.COM, the key player, ...):
    ZENTROX_DOS_TEST_DIR, else build/dostest of the tree."""
    return _build_folder("ZENTROX_DOS_TEST_DIR", "dostest")


def resident_paragraphs():
    """__resident_paragraphs of ZENTROX.COM, from its link map."""
    with open(os.path.join(dos_dir(), "obj", "ZENTROX.map")) as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[1] == "__resident_paragraphs":
                return int(words[0], 16)
    raise AssertionError("no __resident_paragraphs in ZENTROX.map")


# The programs a user gets; every other program is a test program.
SHIPPED_PROGRAMS = ("ZENTROX", "ZEVAL")


def program_path(name):
    """The host path of the built DOS program NAME (without .COM): a shipped one
    from dos_dir(), any other from dos_test_dir() (never a stale copy of a test
    program that an older build left among the shipped ones)."""
    folder = dos_dir() if name in SHIPPED_PROGRAMS else dos_test_dir()
    return os.path.join(folder, name + ".COM")


def key_script(keys):
    """The text of a key script from a list of lines (or a ready text)."""
    if isinstance(keys, str):
        text = keys
    else:
        text = "\n".join(keys)
    if not text.endswith("\n"):
        text += "\n"
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp437")


def run_dos(programs, autoexec, machine="svga_s3", keys=None, files=None, cycles="max",
            timeout=DEFAULT_TIMEOUT, echo=True, player=None, check=True, umb=True):
    """Runs `autoexec` with `programs` (host paths) and `files` (DOS name -> bytes or host path)
    on C:.
    With `keys` (script lines or text), the key script player is installed first.
    Returns the dict of the files on C: after the run, DOS name -> bytes."""
    return run_dos_result(programs, autoexec, machine, keys, files, cycles, timeout, echo,
                          player, check, umb).files


def run_dos_result(programs, autoexec, machine="svga_s3", keys=None, files=None, cycles="max",
                   timeout=DEFAULT_TIMEOUT, echo=True, player=None, check=True, umb=True,
                   core="auto", cputype="auto"):
    """As run_dos, but returns the whole RunResult. `core` and `cputype` are DOSBox's
    (the instruction benchmark counts with core=normal, cputype=386, cycles=fixed N)."""
    inputs = {dos_name(p): p for p in programs}
    for name, content in (files or {}).items():
        inputs[dos_name(name)] = content
    commands = list(autoexec)
    if keys is not None:
        player = player or os.path.join(dos_test_dir(), KEY_PLAYER)
        inputs[KEY_PLAYER] = player
        inputs[KEY_SCRIPT] = key_script(keys)
        commands[:0] = player_commands()
    result = run_dosbox(inputs, commands, machine, cycles, timeout, echo=echo, check=check,
                        umb=umb, core=core, cputype=cputype)
    if keys is not None:
        # DOSBox opens the redirection before it tests the condition: the file is
        # always there, and holds the message only after a refusal.
        refusal = result.files.pop(KEY_REFUSAL, b"").decode("cp437").strip()
        if refusal:
            raise RigError(f"the key player refused the script: {refusal}")
    return result


def player_commands():
    """The autoexec lines that install the player. When it refuses the script (too long,
    malformed, unreadable) a second try writes its message to KEY_REFUSAL and DOSBox quits
    at once: the programs after it would otherwise wait for keys that never come."""
    install = f"{KEY_PLAYER[:-4]} {KEY_SCRIPT}"
    return [install,
            f"@if errorlevel 1 {install} > {KEY_REFUSAL}",
            "@if errorlevel 1 exit"]


def run_stdin(program, lines, args="", machine="svga_s3", programs=(), cycles="max",
              timeout=DEFAULT_TIMEOUT):
    """Runs `PROGRAM args < IN.TXT > OUT.TXT` with `lines` as IN.TXT (CR LF ends) and returns
    OUT.TXT as text lines; for a batch program compared with its host build (run_host)."""
    text = "".join(line + "\r\n" for line in lines).encode("cp437")
    name = dos_name(program)[:-4]
    files = run_dos([program, *programs], [f"{name} {args} < IN.TXT > OUT.TXT".replace("  ", " ")],
                    machine=machine, files={"IN.TXT": text}, cycles=cycles, timeout=timeout)
    return read_lines(files, "OUT.TXT")


def run_host(argv, lines, timeout=DEFAULT_TIMEOUT):
    """Runs a host program with `lines` on standard input; returns its output lines."""
    proc = subprocess.run(argv, input="".join(line + "\n" for line in lines).encode(),
                          stdout=subprocess.PIPE, timeout=timeout, check=False)
    return proc.stdout.decode("latin-1").splitlines()


def run_resident(resident, keys, reader="KEYREAD /C", machine="svga_s3", programs=(),
                 before=(), after=(), cycles="max", timeout=DEFAULT_TIMEOUT):
    """Installs the key player, runs `before`, installs the resident program with its command
    line (e.g. "ZENTROX NS"; its .COM must be among `programs`), then runs the `reader` (the
    program that asks for the keys, KEYREAD by default) and `after`.
    The resident program's hook sits in front of the player, so its own reads are served
    from the script too. Returns the dict of files; snapshots(files) gives the screens."""
    commands = [*before, resident, reader, *after]
    return run_dos([program_path("KEYREAD"), *programs], commands,
                   machine=machine, keys=keys, cycles=cycles, timeout=timeout)


# ---------------------------------------------------------------- snapshots

@dataclass
class Cursor:
    row: int  # 1-based, as the screen is counted
    column: int
    shape: int  # CH start line * 256 + CL end line, e.g. 0x0607
    mode: int
    page: int


class Snapshot:
    """An 80x25 text screen: 4000 bytes, character then attribute per cell."""

    def __init__(self, screen, cursor=None, number=0):
        if len(screen) != 4000:
            raise ValueError(f"a screen has 4000 bytes, not {len(screen)}")
        self.data = bytes(screen)
        self.cursor = cursor
        self.number = number

    def char(self, column, row):
        return self.data[((row - 1) * 80 + column - 1) * 2]

    def attr(self, column, row):
        return self.data[((row - 1) * 80 + column - 1) * 2 + 1]

    def row(self, row):
        """Row `row` (1-based) as text, code page 437, trailing blanks kept."""
        start = (row - 1) * 160
        return bytes(self.data[start:start + 160:2]).decode("cp437")

    @property
    def rows(self):
        return [self.row(r) for r in range(1, 26)]

    def text(self, column, row, length):
        return self.row(row)[column - 1:column - 1 + length]

    def block(self, column, row, width, height):
        """The texts of a rectangle, one string per row, e.g. the calculator's window."""
        return [self.text(column, r, width) for r in range(row, row + height)]

    def attrs(self, column, row, length):
        return [self.attr(c, row) for c in range(column, column + length)]

    def render(self, attrs=False):
        lines = [f"{r:2d}|{self.row(r).rstrip()}" for r in range(1, 26)]
        if attrs:
            lines += ["attributes:"] + [
                f"{r:2d}|" + "".join(f"{self.attr(c, r):X}"[-1] for c in range(1, 81))
                for r in range(1, 26)]
        if self.cursor:
            c = self.cursor
            lines.append(f"cursor row {c.row} column {c.column} shape {c.shape:04X} "
                         f"mode {c.mode:02X} page {c.page}")
        return "\n".join(lines)


def parse_cursor(text):
    """Reads a SNAPnnnn.CUR line: ROW rr COL cc SHAPE ssss MODE mm PAGE pp (hex, 0-based)."""
    words = text.decode("ascii").split() if isinstance(text, bytes) else text.split()
    values = dict(zip(words[0::2], (int(w, 16) for w in words[1::2])))
    return Cursor(row=values["ROW"] + 1, column=values["COL"] + 1, shape=values["SHAPE"],
                  mode=values["MODE"], page=values["PAGE"])


def snapshots(files):
    """The snapshots among the files of a run, in the order they were taken."""
    shots = []
    for name in sorted(files):
        if name.startswith("SNAP") and name.endswith(".SCR"):
            number = int(name[4:8])
            cur = files.get(name[:-4] + ".CUR")
            shots.append(Snapshot(files[name], parse_cursor(cur) if cur else None, number))
    return shots


def screen_differences(shot, expected, rows=None, column=1):
    """Lists the rows where `shot` differs from `expected` (texts for consecutive rows,
    starting at rows[0], compared from `column` for their own length; None skips a row).
    Without `rows`, expected covers the whole screen from row 1 and blanks must match too."""
    first = rows[0] if rows else 1
    whole = rows is None
    diffs = []
    for i, want in enumerate(expected):
        r = first + i
        if want is None:
            continue
        if whole:
            want = want.ljust(81 - column)
        got = shot.text(column, r, len(want))
        if got != want:
            diffs.append(f"row {r:2d}: expected {want!r}\n        got      {got!r}")
    if whole:
        for r in range(first + len(expected), 26):
            if shot.row(r).strip():
                diffs.append(f"row {r:2d}: expected blank\n        got      {shot.row(r)!r}")
    return diffs


def compare_screen(shot, expected, rows=None, column=1):
    """Raises AssertionError with the differences and the whole screen when they differ."""
    diffs = screen_differences(shot, expected, rows, column)
    if diffs:
        raise AssertionError("screen differs:\n" + "\n".join(diffs) + "\n" + shot.render())


def read_lines(files, name):
    """The text lines of an output file, or [] when it was not written."""
    data = files.get(name.upper())
    if data is None:
        return []
    return data.decode("cp437").splitlines()


# ---------------------------------------------------------------- command line

def main(argv=None):
    ap = argparse.ArgumentParser(description="Run DOS programs in a headless DOSBox.")
    ap.add_argument("--machine", default="svga_s3", choices=MACHINES)
    ap.add_argument("--cycles", default="max")
    ap.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT)
    ap.add_argument("--keys", help="key script file; installs the key script player first")
    ap.add_argument("--player", help=f"path of {KEY_PLAYER} (default: the build's dostest folder)")
    ap.add_argument("--out", help="folder to copy the files of C: into after the run")
    ap.add_argument("--show", help="print a snapshot (.SCR; its .CUR is read when present)")
    ap.add_argument("--attrs", action="store_true", help="with --show: attributes too")
    ap.add_argument("--quiet", action="store_true", help="@echo off in the autoexec")
    ap.add_argument("-c", "--run", action="append", default=[], metavar="COMMAND",
                    help="a DOS command to run (repeatable; exit follows the last)")
    ap.add_argument("files", nargs="*", help="files to copy to C:")
    a = ap.parse_args(argv)

    if a.show:
        with open(a.show, "rb") as f:
            screen = f.read()
        cur_path = a.show[:-4] + (".CUR" if a.show.endswith(".SCR") else ".cur")
        cursor = parse_cursor(open(cur_path, "rb").read()) if os.path.exists(cur_path) else None
        print(Snapshot(screen, cursor).render(a.attrs))
        return 0

    keys = open(a.keys, "rb").read().decode("cp437") if a.keys else None
    try:
        result = run_dos_result(a.files, a.run, a.machine, keys, cycles=a.cycles,
                                timeout=a.timeout, echo=not a.quiet, player=a.player,
                                check=False)
    except RigError as e:
        print(e, file=sys.stderr)
        return 1
    if a.out:
        os.makedirs(a.out, exist_ok=True)
        for name, data in result.files.items():
            with open(os.path.join(a.out, name), "wb") as f:
                f.write(data)
    for name, data in result.files.items():
        print(f"{name:12s} {len(data):6d}")
    if result.timed_out:
        print(f"timed out after {a.timeout} s", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
