#!/usr/bin/env python3
"""asmpass_test.py - the post-pass on small inputs: what it rewrites and what it
must leave alone, and the check on a small program, passing on the pass's own
output and failing on a wrong rewrite."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import asmpass  # noqa: E402
import check  # noqa: E402


def function(name, *body, frame=True, ret=True):
    """A function as gcc writes it: the frame prologue (unless frame=False),
    the body, the epilogue and a return (unless ret=False: a function that
    ends in a tail jump)."""
    prologue = ["\tpushl\t%ebp", "\tmovl\t%esp, %ebp"] if frame else []
    epilogue = (["\tpopl\t%ebp"] if frame else []) + (["\tret"] if ret else [])
    return "\n".join([f"\t.section\t.text.{name},\"ax\",@progbits", f"\t.type\t{name}, @function",
                      f"{name}:", *prologue, *["\t" + line for line in body], *epilogue,
                      f"\t.size\t{name}, .-{name}"])


def program(*functions):
    return "\t.code16gcc\n" + "\n".join(functions) + "\n"


def lines_of(text, name):
    """The instruction lines of one function in rewritten text."""
    lines = text.split("\n")
    start = lines.index(f"{name}:")
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("\t.size"))
    return [line.strip().replace("\t", " ") for line in lines[start + 1:end]]


class Operands(unittest.TestCase):
    def rewritten(self, instruction, frame=True):
        out, _ = asmpass.rewrite(program(function("f", instruction, frame=frame)))
        return lines_of(out, "f")[2 if frame else 0]

    def test_operands_on_registers_with_16_bit_forms(self):
        cases = [
            ("movw\t%dx, (%ebx)", "movw %dx, (%bx)"),
            ("movl\t-12(%ebp), %eax", "movl -12(%bp), %eax"),
            ("movb\t$32, Line+1(%esi)", "movb $32, Line+1(%si)"),
            ("addl\t(%ebx,%esi), %eax", "addl (%bx,%si), %eax"),
            ("movb\t(%edi,%ebx), %al", "movb (%bx,%di), %al"),
            ("movw\t4(%ebp,%edi), %ax", "movw 4(%bp,%di), %ax"),
            ("movw\t%fs:(%esi), %ax", "movw %fs:(%si), %ax"),
        ]
        for before, after in cases:
            with self.subTest(before):
                self.assertEqual(self.rewritten(before), after)

    def test_operands_without_the_same_16_bit_address_are_left(self):
        for instruction in [
            "movl\t(%eax), %edx",          # no 16-bit addressing on EAX, ECX, EDX
            "movw\t(%ebx,%esi,2), %ax",    # scaled
            "movl\t4(%esp), %eax",         # nor on ESP
            "movl\t(%esi,%edi), %eax",     # two index registers
            "movl\t(%esi,%ebp), %eax",     # DS in 32 bits, SS in 16
            "call\t*(%ebx)",               # an indirect call's operand
        ]:
            with self.subTest(instruction):
                self.assertEqual(self.rewritten(instruction, frame=False),
                                 instruction.replace("\t", " "))

    def test_leas_only_on_the_frame_pointer(self):
        self.assertEqual(self.rewritten("leal\t-20(%ebp), %edi"), "leal -20(%bp), %edi")
        # Arithmetic done by LEA keeps its 32-bit result.
        self.assertEqual(self.rewritten("leal\t2(%ebx), %eax"), "leal 2(%ebx), %eax")
        # EBP is no frame pointer without the prologue.
        self.assertEqual(self.rewritten("leal\t-8(%ebp), %eax", frame=False), "leal -8(%ebp), %eax")

    def test_inline_assembly_is_left_alone(self):
        out, _ = asmpass.rewrite(program(function("f", "#APP", "movw\t(%ebx), %ax", "#NO_APP")))
        self.assertIn("movw (%ebx), %ax", lines_of(out, "f"))


class NearCalls(unittest.TestCase):
    def near(self, *functions, keep=()):
        out, _ = asmpass.rewrite(program(*functions), keep)
        return {name for name in ("f", "g", "h") if f"{name}:" in out.split("\n")
                and lines_of(out, name)[-1] == "retw"}, out

    def test_a_function_with_register_arguments_is_called_near(self):
        near, out = self.near(function("f", "movl\t-4(%ebp), %eax"), function("g", "call\tf"))
        self.assertIn("f", near)
        self.assertIn("callw f", lines_of(out, "g"))

    def test_a_frame_set_up_after_an_early_return_is_called_near(self):
        f = function("f", "testl\t%eax, %eax", "jne\t.L2", "ret", ".L2:", "pushl\t%ebp",
                     "movl\t%esp, %ebp", "subl\t$8, %esp", "movl\t%eax, -4(%ebp)", "leave",
                     frame=False)
        near, _ = self.near(f, function("g", "call\tf"))
        self.assertIn("f", near)

    def test_stack_arguments_move_two_bytes_lower_under_a_16_bit_call(self):
        near, out = self.near(function("f", "movl\t8(%ebp), %eax", "leal\t12(%ebp), %esi"),
                              function("g", "pushl\t$1", "call\tf", "popl\t%eax"))
        self.assertIn("f", near)
        self.assertEqual(lines_of(out, "f")[2:4], ["movl 6(%bp), %eax", "leal 10(%bp), %esi"])
        self.assertIn("callw f", lines_of(out, "g"))

    def test_a_realigned_frame_passes_a_local_by_a_copy_of_esp(self):
        # As ComputeRangeLimit: from a realigned ESP no offset reaches an argument.
        f = function("f", "pushl\t%ebp", "movl\t%esp, %ebp", "andl\t$-16, %esp", "subl\t$16, %esp",
                     "movl\t%esp, %eax", "call\tg", "movl\t4(%esp), %edx", "leave", frame=False)
        near, _ = self.near(f, function("g"), function("h", "call\tf"))
        self.assertIn("f", near)

    def test_what_keeps_the_32_bit_call(self):
        cases = {
            "reads its return address": function("f", "movl\t4(%ebp), %eax"),
            "reads an argument before its frame": function(
                "f", "movl\t$1, %eax", "pushl\t%ebp", "movl\t%esp, %ebp", "movl\t8(%ebp), %eax",
                "popl\t%ebp", frame=False),
            "indexes above its frame": function("f", "movl\t8(%ebp,%ecx), %eax"),
            "uses EBP's value": function("f", "movl\t%ebp, %eax"),
            "reads through ESP without a frame": function("f", "movl\t4(%esp), %eax", frame=False),
            "copies ESP without a frame": function("f", "movl\t%esp, %eax", frame=False),
            # ESP is EBP here: 8 above it is the first argument, 6 under a 16-bit call.
            "reads an argument through a copy of ESP": function("f", "movl\t%esp, %eax",
                                                                "movl\t8(%eax), %eax"),
            "reads an argument through ESP": function("f", "movl\t8(%esp), %eax"),
            "copies ESP once the realigned stack is set back": function(
                "f", "pushl\t%ebx", "andl\t$-16, %esp", "leal\t-4(%ebp), %esp", "movl\t%esp, %eax",
                "movl\t12(%eax), %eax", "popl\t%ebx"),
            "realigns its stack only on one path": function(
                "f", "testl\t%eax, %eax", "je\t.L1", "andl\t$-16, %esp", ".L1:", "movl\t%esp, %eax",
                "movl\t8(%eax), %eax", "leave"),
            "pops its arguments": function("f", "ret\t$4"),
            "returns in a way not understood": function("f", "rep; ret"),
            # The target returns for f, 32-bit (RaiseInterrupt's retl) or in
            # a way the pass cannot know.
            "ends in a jump to an assembly routine": function("f", "jmp\tRaiseInterrupt", frame=False,
                                                              ret=False),
            "ends in a conditional jump to one": function("f", "testl\t%eax, %eax", "jne\tRaiseInterrupt",
                                                          frame=False),
            "ends in an indirect jump": function("f", "movl\tHandler, %edx", "jmp\t*%edx", frame=False,
                                                 ret=False),
        }
        for why, f in cases.items():
            with self.subTest(why):
                near, out = self.near(f, function("g", "call\tf"))
                self.assertNotIn("f", near)
                self.assertIn("call f", lines_of(out, "g"))

    def test_addresses_taken_and_calls_from_assembly_keep_the_32_bit_call(self):
        near, out = self.near(function("f"), function("g", "movl\t$f, %eax", "call\tf"))
        self.assertNotIn("f", near)
        self.assertIn("call f", lines_of(out, "g"))
        near, _ = self.near(function("f"), function("g", "call\tf"), keep={"f"})
        self.assertNotIn("f", near)

    def test_a_tail_jump_joins_two_functions(self):
        # g ends in f, which reads through ESP: g returns through f's return.
        near, out = self.near(function("f", "movl\t4(%esp), %eax", frame=False), function("g", "jmp\tf"),
                              function("h", "call\tg"))
        self.assertEqual(near & {"f", "g"}, set())
        self.assertIn("call g", lines_of(out, "h"))
        near, out = self.near(function("f"), function("g", "jmp\tf"), function("h", "call\tg"))
        self.assertEqual(near & {"f", "g"}, {"f", "g"})
        self.assertIn("callw g", lines_of(out, "h"))


class SameAddress(unittest.TestCase):
    """check.py's view of two operands: the same registers' halves, the same
    displacement modulo 10000h, and the same default segment."""

    def same(self, a, b):
        return check.MEMORY.sub(check.normal_operand, a) == check.MEMORY.sub(check.normal_operand, b)

    def test_operands(self):
        self.assertTrue(self.same("mov -0x4(%ebp),%eax", "mov -0x4(%bp),%eax"))
        self.assertTrue(self.same("mov 0x2(%ebx,%edi,1),%al", "mov 0x2(%bx,%di),%al"))
        self.assertTrue(self.same("mov 0x10(%ebp,%esi,1),%ax", "mov 0x10(%bp,%si),%ax"))
        self.assertFalse(self.same("mov 0x2(%ebx),%al", "mov 0x4(%bx),%al"))
        self.assertFalse(self.same("mov 0x2(%ebx),%al", "mov 0x2(%si),%al"))
        # ESI + EBP: DS in 32-bit addressing, SS with BP in 16-bit addressing.
        self.assertFalse(self.same("mov (%esi,%ebp,1),%ax", "mov (%bp,%si),%ax"))
        self.assertTrue(self.same("mov %fs:(%esi,%ebp,1),%ax", "mov %fs:(%bp,%si),%ax"))


TOOLS = all(shutil.which(t) for t in ("g++", "ld", "objdump", "nm"))


@unittest.skipUnless(TOOLS, "g++, ld, objdump or nm not found")
class Check(unittest.TestCase):
    """asmpass then check.py on a program of three functions: green on the
    pass's output, red on each kind of wrong rewrite."""

    SOURCE = program(
        function("leaf", "movw\t%dx, 2(%ebx)", "leal\t-6(%ebp), %eax"),
        function("reader", "movl\t8(%ebp), %eax"),
        function("kept", "movl\t4(%esp), %eax", frame=False),
        # Its argument through a copy of ESP, in a frame without locals and in a
        # realigned one set back; a realigned frame's copy passes a local.
        function("copied", "movl\t%esp, %eax", "movl\t8(%eax), %eax"),
        function("unwound", "pushl\t%ebx", "andl\t$-16, %esp", "leal\t-4(%ebp), %esp", "movl\t%esp, %eax",
                 "movl\t12(%eax), %eax", "popl\t%ebx"),
        function("aligned", "pushl\t%ebp", "movl\t%esp, %ebp", "andl\t$-16, %esp", "subl\t$16, %esp",
                 "movl\t%esp, %eax", "call\tleaf", "movl\t4(%esp), %edx", "leave", frame=False),
        # Tail jumps to what returns 32-bit: an assembly routine, a pointer.
        function("raising", "movl\t$22, %eax", "jmp\tRaise", frame=False, ret=False),
        function("pointer", "movl\tHandler, %edx", "jmp\t*%edx", frame=False, ret=False),
        function("start", "call\tleaf", "pushl\t$1", "call\treader", "call\tkept", "call\tcopied",
                 "call\tunwound", "popl\t%eax", "call\taligned", "call\traising", "call\tpointer"),
    )
    # An assembly object linked with the program, as interrupts.S is.
    ASSEMBLY = "\t.code16gcc\n\t.text\n\t.globl\tRaise\nRaise:\n\tretl\n\t.data\n\t.globl\tHandler\nHandler:\n\t.long\tRaise\n"

    def build(self, folder, text, source):
        paths = {}
        for name, asm in (("before", source), ("after", text), ("assembly", self.ASSEMBLY)):
            s = os.path.join(folder, name + ".s")
            with open(s, "w") as f:
                f.write(asm)
            paths[name] = os.path.join(folder, name + ".o")
            subprocess.run(["g++", "-m16", "-march=i386", "-c", s, "-o", paths[name]], check=True)
        elf = os.path.join(folder, "program.elf")
        subprocess.run(["ld", "-m", "elf_i386", "-Ttext=0x100", "-e", "0x100", "-o", elf, paths["after"],
                        paths["assembly"]], check=True)
        return subprocess.run([sys.executable, os.path.join(HERE, "check.py"), paths["before"], paths["after"],
                               elf, paths["assembly"]], capture_output=True, text=True)

    def run_check(self, change=None, source=SOURCE):
        out, counts = asmpass.rewrite(source, {"start"})
        self.assertEqual((counts["near calls"], counts["near returns"], counts["moved arguments"]),
                         (4, 3, 1))
        # One replacement, or several that together make one wrong rewrite.
        for old, new in [change] if change and isinstance(change[0], str) else change or []:
            self.assertIn(old, out)
            out = out.replace(old, new, 1)
        with tempfile.TemporaryDirectory() as folder:
            return self.build(folder, out, source)

    def test_the_pass_output_is_proved(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_wrong_rewrites_fail(self):
        for why, change in {
            "a 16-bit call of a 32-bit function": ("call\tkept", "callw\tkept"),
            "a 32-bit call of a 16-bit function": ("callw\tleaf", "call\tleaf"),
            "an argument left where a 32-bit call puts it": ("6(%bp)", "8(%bp)"),
            "another displacement": ("2(%bx)", "4(%bx)"),
            "another register": ("2(%bx)", "2(%si)"),
            "a LEA outside the frame": ("leal\t-6(%bp), %eax", "leal\t-6(%bx), %eax"),
            "a 16-bit call of a tail jump to an assembly routine": ("call\traising", "callw\traising"),
            "a 16-bit call of an indirect tail jump": ("call\tpointer", "callw\tpointer"),
            "a 16-bit function reading its argument through a copy of ESP": [
                ("call\tcopied", "callw\tcopied"),
                ("8(%eax), %eax\n\tpopl\t%ebp\n\tret", "8(%eax), %eax\n\tpopl\t%ebp\n\tretw")],
            "a 16-bit function reading its argument through ESP set back": [
                ("call\tunwound", "callw\tunwound"),
                ("%ebx\n\tpopl\t%ebp\n\tret", "%ebx\n\tpopl\t%ebp\n\tretw")],
        }.items():
            with self.subTest(why):
                result = self.run_check(change)
                self.assertEqual(result.returncode, 1, why)
                self.assertIn("asmpass check failed", result.stderr)

    def test_a_return_the_check_cannot_decode_fails(self):
        # The pass keeps the function 32-bit; the check still cannot tell how it returns.
        source = self.SOURCE.replace("\tcall\traising", "\tcall\todd\n\tcall\traising") + \
            function("odd", "rep; ret", frame=False) + "\n"
        result = self.run_check(source=source)
        self.assertEqual(result.returncode, 1)
        self.assertIn("a return whose width the check cannot decode", result.stderr)


if __name__ == "__main__":
    unittest.main()
