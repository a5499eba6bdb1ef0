#!/usr/bin/env python3
# dos_stack_probe.py - measures in DOSBox how deep the calculator's stack is used:
# installs ZENTROX.COM, fills its stack with a pattern, plays the deepest lines
# that fit the input field (before and inside a fault), the help page and a second
# opening, and prints the bytes touched below HookStackTop. A measuring aid for
# the figures of platform/dos/MEMORY.md, not a test.
#
#   dos_stack_probe.py BUILD_DIR    (needs dosbox, nasm, nm; BUILD_DIR/dos holds the programs)
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "dosbox"))
import dosbox_rig as rig

LINES = [
    "Sin(Cos(Tan(Sqrt(Ln(Exp(5))))))",
    "Cos(Tan(Log(Sqrt(Exp(Sin(2))))))",
    "((((((((((((1+2)*3)-4)/5)^2))))))))",
    "((((((((((((Sin(Cos(1))))))))))))",
    "((((((((((((((((2^3^.5))))))))))))))))",
    "1/3+2^.5*Sin(9)-ArcTan(7)*Exp(2)/Ln(3)",
    "2(3)(4)(5)(Sin(1))(Cos(2))(Tan(3))(E)",
    "Cos(123456789)+Sin(98765432.1)*Tan(19)",
    "9999999999999999999*99999999999999999",
    "a=ArcSin(.5)^ArcTan(3)/Log(ArcCos(.1))",
    "-(-(-(-(-(-(-(-(-(-(-(-(1)))))))))))*2",
    "Tan(90)", "Sqrt(-1)", "9^9^9^9", "1/0",
]


def typed(lines):
    keys = []
    for line in lines:
        keys += ['"' + line, "enter"]
    return keys


def main():
    dos = os.path.join(os.path.abspath(sys.argv[1]), "dos")
    os.environ["ZENTROX_DOS_DIR"] = dos
    os.environ["ZENTROX_DOS_TEST_DIR"] = os.path.join(os.path.abspath(sys.argv[1]), "dostest")
    symbols = {}
    nm = subprocess.run(["nm", os.path.join(dos, "obj", "ZENTROX.elf")], capture_output=True, text=True, check=True)
    for line in nm.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3:
            symbols[parts[2]] = parts[0]
    with tempfile.TemporaryDirectory() as work:
        probe = os.path.join(work, "STKPROBE.COM")
        subprocess.run(["nasm", "-f", "bin", "-o", probe,
                        f"-DSTACK_BOTTOM=0x{symbols['HookStackBottom']}",
                        f"-DSTACK_TOP=0x{symbols['HookStackTop']}",
                        f"-DREGISTERS=0x{symbols['RegisterFile']}",
                        os.path.join(here, "dos_stack_probe.asm")], check=True)
        keys = ['"x', "<alt-c>", *typed(LINES), "alt-m", *typed(["Sin(3.14159)"]), "alt-m",
                *typed(["Cos(200)"]), "alt-h", "space", *typed(["m+m"]), *typed(LINES),
                "up", "enter", "alt-h", "space", *typed(["m+m", "z+z"]), *typed(LINES),
                "esc", '"y', "<alt-c>", *typed(["1+1"]), "esc", '"q', "esc"]
        files = rig.run_dos([rig.program_path("KEYREAD"), os.path.join(dos, "ZENTROX.COM"), probe],
                            ["ZENTROX NS", "STKPROBE P", "KEYREAD /C", "STKPROBE > USED.TXT"],
                            keys=keys, timeout=60)
    used = files["USED.TXT"].decode().strip()
    print(f"calculator's stack: {used} bytes touched below HookStackTop")


main()
