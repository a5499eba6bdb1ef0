#!/usr/bin/env python3
"""freedos_rig.py - boots FreeDOS under QEMU with the programs of a test, types through
the QEMU monitor, reads the screen, guest memory and COM1, and hands back the files
of the disk.

As a module:
    from freedos_rig import FreeDos, require, zentrox_com
    require("FREEDOS.IMG")                 # raises Unavailable (a skip) when it cannot run
    with FreeDos([zentrox_com()], ["ZENTROX NS", "cls"]) as pc:
        pc.expect(END_MARK)                # AUTOEXEC.BAT has run (COM1)
        pc.key("alt-c")
        shot = pc.wait_screen(lambda s: s.text(39, 4, 2) == "> ")
        pc.type("1+2\r")
        pc.stop()
        data = pc.file("KEYREAD.TXT")      # the disk, read once QEMU has stopped

From the shell:
    freedos_rig.py [--image APPS720.IMG] [--high] [--icount] [--keep] FILE... [-c COMMAND ...]
boots with the files and an AUTOEXEC.BAT of the commands, prints the screen once they
have run and waits until Ctrl-C; the monitor's socket is in the temporary folder.

Each machine gets a fresh temporary folder with a copy of the image; QEMU runs in a
process group of its own that is always killed, and the folder always removed.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
from dosbox_rig import (Cursor, Snapshot, compare_screen, dos_dir, dos_name,  # noqa: E402,F401
                        dos_test_dir, program_path, screen_differences)

# The exit code ctest counts as skipped (SKIP_RETURN_CODE in CMakeLists.txt).
SKIP_RETURN_CODE = 77
DEFAULT_TIMEOUT = 30.0  # seconds for one wait
POLL = 0.001  # seconds between two looks at the guest
HOLD = 5  # milliseconds of guest time a typed key is held down
KEYS_AT_ONCE = 3  # keys in flight at most: QEMU's PS/2 queue holds 16 bytes, a key up to 4
DISK = "disk.img"
SERIAL = "com1.txt"
MONITOR = "monitor.sock"
# The files of APPS720.IMG that no test needs, deleted from its copy to make room.
APPS720_SPARE = ("GAMES", "DEMOS", "NASM.EXE", "PRIMES.EXE", "X86TEST.ASM", "README",
                 ".fseventsd")
# CONFIG.SYS of a test unless it gives its own: no HIMEM, no DOS=HIGH.
PLAIN_CONFIG = ["SWITCHES=/N", "FILES=20", "BUFFERS=20", "SHELL=A:\\COMMAND.COM /E:512 /P"]
HIGH_CONFIG = ["SWITCHES=/N", "DOS=HIGH", "DEVICE=\\FDOS\\HIMEM.EXE", "FILES=20",
               "BUFFERS=20", "SHELL=A:\\COMMAND.COM /E:512 /P"]
# Written to COM1 by the AUTOEXEC.BAT of every machine once its last command has run.
END_MARK = "ZENTROX-RIG-END"


class RigError(Exception):
    """QEMU could not be run, or the guest did not do what was waited for in time."""


class Unavailable(Exception):
    """What a test needs is missing: the test is skipped, with this reason."""


# ---------------------------------------------------------------- where things are

def freedos_dir():
    """The folder with the FreeDOS images: ZENTROX_FREEDOS_DIR, else ../shared/freedos
    beside the source tree."""
    env = os.environ.get("ZENTROX_FREEDOS_DIR")
    if env:
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, "..", "..", "..", "shared", "freedos"))


def find_qemu():
    """QEMU's PC: QEMU when set (None unless it is a program), else qemu-system-i386."""
    path = os.environ.get("QEMU") or shutil.which("qemu-system-i386")
    return path if path and os.access(path, os.X_OK) else None


def zentrox_com():
    """The ZENTROX.COM under test: ZENTROX_COM, else the build's own."""
    return os.environ.get("ZENTROX_COM") or program_path("ZENTROX")


def resident_paragraphs():
    """__resident_paragraphs of the ZENTROX.COM under test, from the link map beside it
    (obj/ZENTROX.map)."""
    path = os.path.join(os.path.dirname(os.path.abspath(zentrox_com())), "obj", "ZENTROX.map")
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[1] == "__resident_paragraphs":
                return int(words[0], 16)
    raise AssertionError(f"no __resident_paragraphs in {path}")


def require(image="FREEDOS.IMG", programs=()):
    """Raises Unavailable with the reason when QEMU, mtools, the FreeDOS image or one of
    the DOS programs (host paths) is missing."""
    folder = freedos_dir()
    if not os.path.isdir(folder):
        raise Unavailable(f"no FreeDOS images: {folder} is missing "
                          "(set ZENTROX_FREEDOS_DIR to their folder)")
    if not os.path.isfile(os.path.join(folder, image)):
        raise Unavailable(f"no {image} in {folder}")
    if not find_qemu():
        raise Unavailable("qemu-system-i386 not found (Debian package qemu-system-x86)")
    for tool in ("mcopy", "mdel", "mdeltree"):
        if not shutil.which(tool):
            raise Unavailable(f"{tool} not found (Debian package mtools)")
    for path in programs:
        if not os.path.isfile(path):
            raise Unavailable(f"{os.path.basename(path)} not built ({path})")


def dos_lines(lines):
    """A DOS text file from lines: CR LF ends, code page 437."""
    return "".join(line + "\r\n" for line in lines).encode("cp437")


# ---------------------------------------------------------------- the keyboard

# US layout: the QEMU key name of each character typed without and with shift.
_PLAIN = {" ": "spc", "-": "minus", "=": "equal", "[": "bracket_left",
          "]": "bracket_right", ";": "semicolon", "'": "apostrophe", "`": "grave_accent",
          "\\": "backslash", ",": "comma", ".": "dot", "/": "slash", "\r": "ret",
          "\n": "ret", "\t": "tab", "\x1b": "esc", "\b": "backspace"}
_SHIFTED = {**dict(zip("!@#$%^&*()", "1234567890")),
            "_": "minus", "+": "equal", "{": "bracket_left", "}": "bracket_right",
            ":": "semicolon", '"': "apostrophe", "~": "grave_accent", "|": "backslash",
            "<": "comma", ">": "dot", "?": "slash"}


def key_name(char):
    """The QEMU key (sendkey) that types `char` on a US keyboard."""
    if char.isascii() and char.isalnum():
        return ("shift-" + char.lower()) if char.isupper() else char
    if char in _PLAIN:
        return _PLAIN[char]
    if char in _SHIFTED:
        return "shift-" + _SHIFTED[char]
    raise RigError(f"no key types {char!r}")


# ---------------------------------------------------------------- guest memory

def bios_cursor(data):
    """The cursor of the shown page from the BIOS data area (256 bytes from 0:400h)."""
    mode, page = data[0x49], data[0x62]
    column, row = data[0x50 + 2 * page], data[0x51 + 2 * page]
    shape = data[0x61] * 256 + data[0x60]
    return Cursor(row=row + 1, column=column + 1, shape=shape, mode=mode, page=page)


def parse_vectors(data):
    """The 256 vectors of the table at 0:0 as (segment, offset)."""
    return [(data[4 * n + 2] | data[4 * n + 3] << 8, data[4 * n] | data[4 * n + 1] << 8)
            for n in range(256)]


class Block:
    """A memory control block: its segment, type ('M' or 'Z'), owner, paragraphs, name."""

    def __init__(self, segment, header):
        self.segment = segment
        self.kind = chr(header[0])
        self.owner = header[1] | header[2] << 8
        self.paragraphs = header[3] | header[4] << 8
        name = bytearray()
        for c in header[8:16]:
            if c < 0x20 or c > 0x7E:
                break
            name.append(c)
        self.name = name.decode("ascii")

    def line(self):
        """The block as MEMSTATE writes it."""
        return f"MCB {self.segment:04X} {self.owner:04X} {self.paragraphs:04X} {self.name}".rstrip()

    def __repr__(self):
        return self.line()


def walk_chain(read, first):
    """The memory chain from the block at segment `first`, read through read(address,
    size); ends at a 'Z' block, a block of another type, or past 1 MiB."""
    blocks, segment = [], first
    while segment < 0x10000:
        block = Block(segment, read(segment * 16, 16))
        blocks.append(block)
        if block.kind != "M":
            break
        segment += block.paragraphs + 1
    return blocks


# ---------------------------------------------------------------- the machine

def _die_with_parent():
    """In QEMU's process before it starts: a SIGKILL when the test process ends, however
    it ends (a ctest timeout kills it, and QEMU runs in a session of its own)."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class FreeDos:
    """A FreeDOS machine under QEMU: a copy of `image` with `files` (host paths, or a
    dict DOS path -> bytes or host path; a DOS path may name a folder of the image,
    e.g. "FDOS/X.COM"), `config` and `autoexec` (lines; AUTOEXEC.BAT ends by writing
    END_MARK to COM1), and `remove` (names of the image's files and folders to delete
    first; APPS720_SPARE by default on APPS720.IMG). `icount`: the guest clock counts
    instructions (-icount shift=0), for tests that wait for guest time."""

    def __init__(self, files=(), autoexec=(), image="FREEDOS.IMG", config=PLAIN_CONFIG,
                 remove=None, icount=False, memory=4, timeout=DEFAULT_TIMEOUT, keep=False,
                 hold=HOLD):
        self.image = image
        self.files = files
        self.config = config
        self.autoexec = list(autoexec)
        self.remove = remove if remove is not None else (
            APPS720_SPARE if image.upper() == "APPS720.IMG" else ())
        self.icount = icount
        self.ram = memory
        self.timeout = timeout
        self.keep = keep
        self.hold = hold
        self.work = None
        self.proc = None
        self.sock = None
        self.serial_mark = 0
        self.started = None

    # -- life

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        require(self.image)
        self.work = tempfile.mkdtemp(prefix="zentrox-freedos-")
        self.disk = os.path.join(self.work, DISK)
        shutil.copyfile(os.path.join(freedos_dir(), self.image), self.disk)
        os.chmod(self.disk, 0o644)
        for name in self.remove:
            if self._mtools("mdel", f"::{name}", check=False) is None:
                self._mtools("mdeltree", f"::{name}")
        items = dict(self.files) if isinstance(self.files, dict) else {
            dos_name(p): p for p in self.files}
        items["CONFIG.SYS"] = dos_lines(self.config)
        items["AUTOEXEC.BAT"] = dos_lines(["@echo off", *self.autoexec,
                                           f"echo {END_MARK}>COM1"])
        for name, content in items.items():
            self.put(name, content)
        command = [find_qemu(), "-nodefaults", "-no-user-config", "-machine", "pc",
                   "-cpu", "486", "-m", str(self.ram), "-vga", "std",
                   "-drive", f"if=floppy,index=0,format=raw,file={DISK}", "-boot", "a",
                   "-display", "none", "-monitor", f"unix:{MONITOR},server,nowait",
                   "-serial", f"file:{SERIAL}", "-no-reboot"]
        if self.icount:
            command += ["-icount", os.environ.get("ZENTROX_ICOUNT", "shift=0")]
        self.log = open(os.path.join(self.work, "qemu.log"), "wb")
        self.proc = subprocess.Popen(command, cwd=self.work, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT,
                                     start_new_session=True, preexec_fn=_die_with_parent)
        self.started = time.monotonic()
        self._connect()

    def put(self, name, content):
        """Copies bytes or a host file to the DOS path `name` of the disk (before start)."""
        target = "::" + name.replace("\\", "/").upper()
        if isinstance(content, (bytes, bytearray)):
            source = os.path.join(self.work, "put.tmp")
            with open(source, "wb") as f:
                f.write(content)
        else:
            source = content
        self._mtools("mcopy", "-o", source, target)

    def _mtools(self, tool, *args, check=True):
        """Runs an mtools command on the disk; its output, or None when it failed
        (RigError with `check`)."""
        proc = subprocess.run([tool, "-i", self.disk, *args], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=dict(os.environ, MTOOLS_NO_VFAT="1"),
                              check=False)
        if proc.returncode != 0:
            if check:
                raise RigError(f"{tool} {' '.join(args)}: "
                               f"{proc.stdout.decode(errors='replace')}")
            return None
        return proc.stdout

    def _connect(self):
        path = os.path.join(self.work, MONITOR)
        deadline = time.monotonic() + 10
        while True:
            if self.proc.poll() is not None:
                raise RigError(f"QEMU ended at once: {self.qemu_log()}")
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                self.sock = None
                if time.monotonic() > deadline:
                    raise RigError("QEMU's monitor did not open")
                time.sleep(POLL)
        self.sock.settimeout(10)
        self.pending = b""
        self._reply()

    def _reply(self):
        """What the monitor writes up to its next prompt."""
        while True:
            end = self.pending.find(b"(qemu) ")
            if end >= 0:
                reply, self.pending = self.pending[:end], self.pending[end + 7:]
                return reply.decode("latin-1")
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RigError("QEMU's monitor closed")
            self.pending += chunk

    def monitor(self, command):
        """Runs a monitor command; its output (its echo and terminal codes stripped)."""
        return self.monitor_all([command])[0]

    def monitor_all(self, commands):
        """Runs monitor commands sent at once (one round trip); the output of each."""
        if self.sock is None:
            raise RigError("the machine is not running")
        commands = list(commands)
        self.sock.sendall(b"".join(command.encode() + b"\n" for command in commands))
        outputs = []
        for _ in commands:
            text = re.sub(r"\x1b\[[0-9;]*[A-Za-z]|\x1b[@-Z\\-_]", "", self._reply())
            lines = text.replace("\r", "").split("\n")
            outputs.append("\n".join(lines[1:]).strip())
        return outputs

    def stop(self):
        """Stops QEMU (quit, then its whole process group); the disk stays readable."""
        if self.sock is not None:
            try:
                self.sock.sendall(b"quit\n")
            except OSError:
                pass
        if self.proc is not None:
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(self.proc.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    self.proc.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    continue
            self.proc = None
        if self.sock is not None:
            self.sock.close()
            self.sock = None
        if getattr(self, "log", None):
            self.log.close()
            self.log = None

    def close(self):
        """stop() and removes the temporary folder (unless kept)."""
        self.stop()
        if self.work and not self.keep:
            shutil.rmtree(self.work, ignore_errors=True)
            self.work = None

    def __del__(self):
        self.close()

    def elapsed(self):
        return time.monotonic() - self.started

    def qemu_log(self):
        try:
            with open(os.path.join(self.work, "qemu.log"), "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return ""

    # -- the keyboard

    def key(self, *names, hold=None):
        """Presses each QEMU key (e.g. "alt-c", "esc", "ret", "shift-equal") in turn, held
        for `hold` ms, and returns once the BIOS has put them all into its keyboard
        buffer: every key a test presses gives a key code. At most KEYS_AT_ONCE keys are
        on their way at any time (the next is sent when the BIOS has taken one), so
        that nothing overflows QEMU's PS/2 queue or its queue of input events."""
        names = list(names)
        hold = hold or self.hold
        tail, size = self._buffer_tail()
        sent = taken = 0
        deadline = time.monotonic() + self.timeout
        while taken < len(names):
            batch = names[sent:taken + KEYS_AT_ONCE]
            if batch:
                for name, out in zip(batch, self.monitor_all(f"sendkey {n} {hold}" for n in batch)):
                    if out:
                        raise RigError(f"sendkey {name}: {out}")
                sent += len(batch)
            else:
                time.sleep(POLL)
            now = self._buffer_tail()[0]
            if now != tail:
                taken += (now - tail) % size // 2
                tail = now
                deadline = time.monotonic() + self.timeout
            elif time.monotonic() > deadline:
                raise RigError(f"the BIOS took {taken} of the keys {' '.join(names)} "
                               f"(none for {self.timeout} s)\nscreen:\n{self.screen().render()}")

    def _buffer_tail(self):
        """The tail of the BIOS keyboard buffer (0040h:001Ch, where the next key goes) and
        the buffer's size in bytes (0040h:0080h to 0082h)."""
        data = self.memory(0x41C, 0x68)
        word = lambda at: data[at] | data[at + 1] << 8  # noqa: E731
        start, end = word(0x64), word(0x66)
        return word(0), (end - start if end > start else 32)

    def type(self, text, hold=None):
        """Types `text` on a US keyboard; "\\r" is ENTER, "\\x1b" ESC."""
        self.key(*(key_name(c) for c in text), hold=hold)

    # -- guest memory and the screen

    def memory(self, address, size):
        """`size` bytes of guest memory from the physical `address`."""
        return self.memory_all([(address, size)])[0]

    def memory_all(self, ranges):
        """The bytes of each (address, size) of guest memory, read in one round trip."""
        names = [f"mem{n}.bin" for n in range(len(ranges))]
        outputs = self.monitor_all(f"pmemsave {address:#x} {size} {name}"
                                   for (address, size), name in zip(ranges, names))
        blocks = []
        for (_, size), name, out in zip(ranges, names, outputs):
            if out:
                raise RigError(f"pmemsave: {out}")
            with open(os.path.join(self.work, name), "rb") as f:
                data = f.read()
            if len(data) != size:
                raise RigError(f"pmemsave gave {len(data)} bytes, not {size}")
            blocks.append(data)
        return blocks

    def screen(self):
        """The text screen (page 0 of B800h) with the cursor, as a Snapshot."""
        data, bios = self.memory_all([(0xB8000, 4000), (0x400, 256)])
        return Snapshot(data, bios_cursor(bios))

    def vectors(self):
        return parse_vectors(self.memory(0, 1024))

    def chain(self, first):
        """The memory chain from the block at segment `first` (the word before the
        DOS list of lists)."""
        return walk_chain(self.memory, first)

    def list_of_lists_chain(self, lol):
        """The memory chain from the DOS list of lists at (segment, offset)."""
        segment, offset = lol
        address = segment * 16 + offset - 2
        first = int.from_bytes(self.memory(address, 2), "little")
        return self.chain(first)

    # -- waiting for the guest

    def wait(self, condition, what, timeout=None, explain=None, poll=POLL):
        """Polls condition() until it returns something true, which is returned; raises
        RigError saying `what` was waited for when `timeout` seconds pass first, with
        COM1, the screen and explain() (when given)."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            if self.proc is None or self.proc.poll() is not None:
                raise RigError(f"QEMU ended while waiting for {what}\n{self.qemu_log()}")
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                shot = self.screen()
                extra = explain(shot) + "\n" if explain else ""
                raise RigError(f"timed out after {timeout or self.timeout} s waiting for {what}\n"
                               f"{extra}COM1 so far:\n{self.serial()}\n"
                               f"screen:\n{shot.render(attrs=True)}")
            time.sleep(poll)

    def wait_screen(self, test, what="the screen", timeout=None, explain=None):
        """Waits until test(snapshot) is true; returns that snapshot. `test` may also be
        a text, waited for anywhere on the screen."""
        if isinstance(test, str):
            text = test
            what = f"{text!r} on the screen"

            def test(shot):
                return any(text in row for row in shot.rows)

        def look():
            shot = self.screen()
            return shot if test(shot) else None
        return self.wait(look, what, timeout, explain)

    def serial(self):
        """Everything written to COM1 so far."""
        try:
            with open(os.path.join(self.work, SERIAL), "rb") as f:
                return f.read().decode("cp437")
        except OSError:
            return ""

    def expect(self, text, timeout=None):
        """Waits until `text` is written to COM1 after the previous expect's match;
        returns what came before it since that match (CR LF as LF)."""
        def look():
            data = self.serial()
            at = data.find(text, self.serial_mark)
            return (at, data) if at >= 0 else None
        at, data = self.wait(look, f"{text!r} on COM1", timeout)
        before = data[self.serial_mark:at]
        self.serial_mark = at + len(text)
        return before.replace("\r\n", "\n")

    def expect_lines(self, text, timeout=None):
        """expect(text), the text before it as lines."""
        return [line for line in self.expect(text, timeout).split("\n") if line]

    def finish(self, timeout=None):
        """Waits for the end of AUTOEXEC.BAT (END_MARK on COM1), then stops QEMU."""
        self.expect(END_MARK, timeout)
        self.stop()

    # -- the disk after the run

    def file(self, name):
        """A file of the disk (DOS path) as bytes, read once QEMU has stopped; None when
        it is not there."""
        if self.proc is not None:
            raise RigError("read the disk after stop()")
        target = os.path.join(self.work, "file.out")
        if os.path.exists(target):
            os.remove(target)
        source = "::" + name.replace("\\", "/").upper()
        proc = subprocess.run(["mcopy", "-n", "-i", self.disk, source, target],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
        if proc.returncode != 0 or not os.path.exists(target):
            return None
        with open(target, "rb") as f:
            return f.read()

    def lines(self, name):
        """A text file of the disk as lines; [] when it is not there."""
        data = self.file(name)
        return data.decode("cp437").splitlines() if data is not None else []


# ---------------------------------------------------------------- running the tests

def _terminate(signum, frame):
    raise SystemExit(f"stopped by signal {signum}")


def main_for_tests(module, names):
    """Runs the unittest classes `names` of `module`; when every test was skipped,
    prints "skipped: <reason>" and returns SKIP_RETURN_CODE, so that ctest counts a
    missing image, QEMU or mtools as skipped, never as passed."""
    import unittest
    # A SIGTERM (ctest's timeout, a Ctrl-C of make) unwinds: QEMU stopped, folders removed.
    signal.signal(signal.SIGTERM, _terminate)
    suite = unittest.defaultTestLoader.loadTestsFromNames(names, module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0 or len(result.skipped) == result.testsRun:
        reasons = sorted({reason for _, reason in result.skipped}) or ["no test ran"]
        print("skipped: " + "; ".join(reasons))
        return SKIP_RETURN_CODE
    return 0


def main(argv=None):
    ap = argparse.ArgumentParser(description="Boot FreeDOS under QEMU with some files.")
    ap.add_argument("--image", default="FREEDOS.IMG")
    ap.add_argument("--high", action="store_true", help="HIMEM and DOS=HIGH in CONFIG.SYS")
    ap.add_argument("--icount", action="store_true", help="-icount shift=0")
    ap.add_argument("--keep", action="store_true", help="keep the temporary folder")
    ap.add_argument("-c", "--run", action="append", default=[], metavar="COMMAND")
    ap.add_argument("files", nargs="*")
    a = ap.parse_args(argv)
    try:
        require(a.image, a.files)
    except Unavailable as e:
        print(f"skipped: {e}")
        return SKIP_RETURN_CODE
    with FreeDos(a.files, a.run, image=a.image, config=HIGH_CONFIG if a.high else PLAIN_CONFIG,
                 icount=a.icount, keep=a.keep) as pc:
        pc.expect(END_MARK)
        print(pc.screen().render())
        print(f"monitor: {os.path.join(pc.work, MONITOR)}; Ctrl-C stops", file=sys.stderr)
        try:
            pc.proc.wait()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
