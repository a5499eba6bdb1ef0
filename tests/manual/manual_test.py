#!/usr/bin/env python3
"""manual_test.py - checks ZENTROX.DOC against the programs it describes.

    manual_test.py SOURCE_DIR BUILD_DIR EVAL [unittest arguments]

SOURCE_DIR/docs/ZENTROX.DOC is the manual, BUILD_DIR/dos/ZENTROX.DOC the copy
that is shipped, EVAL the host batch evaluator (zentrox-eval).

The manual's examples are marked so that they can be run:

    > 2+3                       a line typed after the prompt (at most 37
     5     5.0000000000E+00     characters), then the rows it gives, each
                                indented by four blanks; ">" alone is an
    [Alt-M] RADIANS             empty line; "[Alt-M] MODE" the angle-mode
                                key and the mode it leads to; "[Alt-P]
    [Alt-P] 5                   KEYS" the key that closes the calculator and
                                types the last result, KEYS, into the
                                program (it ends the example)

A run of such lines, ended by a line that is not indented by four blanks,
is one example; each starts as a freshly loaded calculator (registers 0,
DEGREES). A batch example is "C:\\>TYPE FILE" with the file's lines, then
"C:\\>ZEVAL [options] < FILE" with the rows written.

A line of two blanks and a text in double quotes quotes a message of the
programs word for word (a string in the sources of PROGRAM_FOLDERS).
"""

import os
import re
import subprocess
import sys
import unittest

SOURCE_DIR = BUILD_DIR = EVAL = None

MAX_COLUMNS = 79
INDENT = "    "
INPUT_MARK = INDENT + ">"
KEY_MARK = INDENT + "[Alt-M]"
PUT_MARK = INDENT + "[Alt-P]"
# A result row: the fixed form, then the scientific form from column 23.
RESULT_ROW = re.compile(r" (.{21})[ -]\d\.\d{10}E[+-]\d\d")
Z_CLEARED = " Register Z cleared"
# Overwrite mode takes 37 characters; the 38th column only behind a blank.
MAX_TYPED = 37
# Alt-M's order, from the DEGREES every opening starts in.
MODES = ["DEGREES", "RADIANS", "GRADIANS"]
ZENTROX_SWITCHES = ["/?", "/E", "/L", "/U"]
ZENTROX_PARAMETERS = ["hot-key", "NS"]
ZEVAL_OPTIONS = ["/M:RADIANS", "/M:DEGREES", "/M:GRADIANS", "/?"]
MESSAGES_CHAPTER = "MESSAGES AT LOADING"
# Where the programs' texts are.
PROGRAM_FOLDERS = ["resident", "popup", "display", "batch", "tools", os.path.join("platform", "dos")]


def manual_path():
    return os.path.join(SOURCE_DIR, "docs", "ZENTROX.DOC")


def manual_lines():
    with open(manual_path(), encoding="ascii") as f:
        return f.read().split("\n")[:-1]


def source_text(relative):
    with open(os.path.join(SOURCE_DIR, relative), encoding="latin-1") as f:
        return f.read()


def error_table():
    """The calculator's error messages by code, from the engine's rows."""
    header = source_text(os.path.join("engine", "engine.h"))
    names = {name: int(n) for name, n in re.findall(r"(Error\w+) = (\d+),", header)}
    text = source_text(os.path.join("engine", "error_messages.cpp"))
    # A row: its code (a number or a name of engine.h), its text, and OutOfDomain
    # where DomainText follows the text.
    domain = re.search(r'DomainText\[\] = "([^"]*)"', text).group(1)
    rows = re.findall(r'\{(\w+), "([^"]*)"(, OutOfDomain)?\}', text)
    return {names[code] if code in names else int(code): message + (domain if ends else "")
            for code, message, ends in rows}


def run_error_codes():
    """The run-time error codes the engine knows, from engine/fault.h."""
    text = source_text(os.path.join("engine", "fault.h"))
    return sorted({int(n) for n in re.findall(r"constexpr uint16_t RunError\w+ = (\d+);", text)})


def unescape(literal):
    return literal.replace("\\n", "\n").replace("\\r", "\r").replace('\\"', '"').replace("\\\\", "\\")


def program_texts():
    """Every line of text in the string literals of the programs' sources."""
    lines = set()
    texts = []
    patterns = {".cpp": r'"((?:[^"\\\n]|\\.)*)"', ".S": r'\.ascii\s+"((?:[^"\\]|\\.)*)"'}
    for folder in PROGRAM_FOLDERS:
        for name in sorted(os.listdir(os.path.join(SOURCE_DIR, folder))):
            suffix = os.path.splitext(name)[1]
            if suffix in patterns:
                texts += re.findall(patterns[suffix], source_text(os.path.join(folder, name)))
    for literal in texts:
        for line in unescape(literal).split("\n"):
            lines.add(line.rstrip("\r$").rstrip("\r"))
    return lines


def chapter(lines, title):
    """The lines of the numbered chapter with that title."""
    start = next(i for i, line in enumerate(lines) if re.fullmatch(r"\d+\. " + re.escape(title), line))
    end = next((i for i in range(start + 1, len(lines)) if re.fullmatch(r"\d+\. [A-Z].*", lines[i])), len(lines))
    return lines[start:end]


def evaluate(lines, arguments=()):
    result = subprocess.run([EVAL, *arguments], input="".join(line + "\n" for line in lines),
                            capture_output=True, text=True, timeout=60)
    return result.stdout.split("\n")[:-1], result.stderr, result.returncode


class Example:
    def __init__(self, number):
        self.number = number  # line number of its first line
        self.inputs = []      # lines for the evaluator
        self.rows = []        # rows the manual shows
        self.put = None       # the keys Alt-P types, as the manual shows them
        self.problems = []

    def keys_put(self):
        """What Alt-P types after the rows: the last result row's fixed form without
        its blanks; nothing before a result or once an empty line cleared Z."""
        keys = ""
        for row in self.rows:
            match = RESULT_ROW.fullmatch(row)
            if match:
                keys = match.group(1).strip()
            elif row == Z_CLEARED:
                keys = ""
        return keys


def calculator_examples(lines):
    examples = []
    current = None
    mode = 0
    for number, line in enumerate(lines, 1):
        typed = line == INPUT_MARK or line.startswith(INPUT_MARK + " ")
        key = line.startswith(KEY_MARK)
        if typed or key:
            if current is None:
                current = Example(number)
                examples.append(current)
                mode = 0
            if typed:
                text = line[len(INPUT_MARK) + 1:]
                if len(text) > MAX_TYPED:
                    current.problems.append(f"line {number}: {len(text)} characters, the calculator takes {MAX_TYPED}")
                current.inputs.append(text)
            else:
                mode = (mode + 1) % len(MODES)
                shown = line[len(KEY_MARK):].strip()
                if shown != MODES[mode]:
                    current.problems.append(f"line {number}: Alt-M leads to {MODES[mode]}, not {shown!r}")
                current.inputs.append("#mode " + MODES[mode].lower())
        elif current is not None and (line == PUT_MARK or line.startswith(PUT_MARK + " ")):
            current.put = line[len(PUT_MARK) + 1:]
            current = None
        elif current is not None and line.startswith(INDENT):
            current.rows.append(line[len(INDENT):])
        else:
            current = None
    return examples


def batch_examples(lines):
    """(line number, options, file lines, rows) of each ZEVAL example."""
    examples = []
    files = {}
    i = 0
    while i < len(lines):
        match = re.fullmatch(INDENT + r"C:\\>(TYPE|ZEVAL)(.*)", lines[i])
        if not match:
            i += 1
            continue
        start = i
        i += 1
        block = []
        while i < len(lines) and lines[i].startswith(INDENT) and not lines[i].startswith(INDENT + "C:\\>"):
            block.append(lines[i][len(INDENT):])
            i += 1
        if match.group(1) == "TYPE":
            files[match.group(2).strip()] = block
        else:
            words = match.group(2).split()
            assert "<" in words, f"line {start + 1}: ZEVAL reads the file from standard input"
            name = words[words.index("<") + 1]
            assert name in files, f"line {start + 1}: {name} is not shown before"
            examples.append((start + 1, words[:words.index("<")], files[name], block))
    return examples


class ManualText(unittest.TestCase):
    def test_plain_ascii_with_short_lines(self):
        with open(manual_path(), "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\n"), "the manual ends with a line end")
        for number, line in enumerate(data.split(b"\n")[:-1], 1):
            bad = [b for b in line if b < 0x20 or b > 0x7E]
            self.assertFalse(bad, f"line {number}: not plain ASCII (bytes {bad})")
            self.assertLessEqual(len(line), MAX_COLUMNS, f"line {number}: more than {MAX_COLUMNS} columns")
            self.assertFalse(line.endswith(b" "), f"line {number}: trailing blanks")

    def test_shipped_copy_has_cr_lf_line_ends(self):
        with open(manual_path(), "rb") as f:
            source = f.read()
        with open(os.path.join(BUILD_DIR, "dos", "ZENTROX.DOC"), "rb") as f:
            shipped = f.read()
        self.assertNotIn(b"\r", source)
        self.assertEqual(shipped.count(b"\n"), shipped.count(b"\r\n"), "every line end is CR LF")
        self.assertEqual(shipped, source.replace(b"\n", b"\r\n"), "the shipped copy is the manual as it is now")


class ManualSections(unittest.TestCase):
    def test_each_error_number_has_its_section_with_its_message(self):
        lines = manual_lines()
        table = error_table()
        self.assertEqual(sorted(table), [*range(1, 18), 20, 21], "the error table was read")
        for code, message in table.items():
            heading = [line for line in lines if re.match(rf"ERROR #{code}(?!\d)", line)]
            self.assertEqual(len(heading), 1, f"one section for error {code}")
            self.assertRegex(heading[0], rf"^ERROR #{code} +{re.escape(message)}$")

    def test_each_run_time_error_has_its_section(self):
        lines = manual_lines()
        codes = run_error_codes()
        self.assertTrue(codes, "the run-time error codes were read")
        for code in codes:
            self.assertTrue(any(re.match(rf"RUN-TIME ERROR {code}(?!\d)", line) for line in lines),
                            f"a section for run-time error {code}")

    def test_each_switch_and_parameter_has_its_section(self):
        lines = manual_lines()
        for word in ZENTROX_SWITCHES + ZENTROX_PARAMETERS:
            self.assertTrue(any(re.match(re.escape(word) + " {2,}[A-Z]", line) for line in lines),
                            f"a section for {word}")
        text = "\n".join(chapter(lines, "ZEVAL.COM, THE BATCH CALCULATOR"))
        for option in ZEVAL_OPTIONS:
            self.assertIn(option, text, f"ZEVAL's option {option} is described")

    def test_quoted_messages_are_the_programs_own(self):
        known = program_texts()
        lines = manual_lines()
        quoted = [line[3:-1] for line in lines if re.fullmatch(r'  ".*"', line)]
        self.assertGreaterEqual(len([line for line in chapter(lines, MESSAGES_CHAPTER)
                                     if re.fullmatch(r'  ".*"', line)]), 5, "the start-up messages were found")
        for message in quoted:
            self.assertIn(message, known, "a message the programs write")


class ManualExamples(unittest.TestCase):
    def test_calculator_examples_give_the_rows_shown(self):
        examples = calculator_examples(manual_lines())
        self.assertGreater(len(examples), 10, "the examples were found")
        for example in examples:
            with self.subTest(line=example.number):
                self.assertFalse(example.problems)
                rows, errors, status = evaluate(example.inputs)
                self.assertEqual((errors, status), ("", 0))
                self.assertEqual(rows, example.rows, f"the example at line {example.number}")
                if example.put is not None:
                    self.assertEqual(example.put, example.keys_put(),
                                     f"what Alt-P types in the example at line {example.number}")

    def test_batch_examples_give_the_rows_shown(self):
        examples = batch_examples(manual_lines())
        self.assertTrue(examples, "the ZEVAL example was found")
        for number, options, file_lines, shown in examples:
            with self.subTest(line=number):
                rows, errors, status = evaluate(file_lines, options)
                self.assertEqual((errors, status), ("", 0))
                self.assertEqual(rows, shown, f"the example at line {number}")


if __name__ == "__main__":
    SOURCE_DIR, BUILD_DIR, EVAL = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]])
