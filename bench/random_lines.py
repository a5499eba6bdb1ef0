#!/usr/bin/env python3
"""random_lines.py - seeded random lines for the batch evaluators: lines the calculator
accepts and lines it refuses, weighted to the operators, functions and range guards
whose speed matters (products, quotients and powers near their guards, LOG, SQRT and the
inverse functions, exact results, integer powers), with "#mode" lines between them so
that one file runs in every angle mode.

    random_lines.py [--seed N] [--count N] > lines.txt

The same seed and count give the same lines. Every line is at most 37 characters
(the field of the calculator's editor) except the few long ones meant to be skipped.
"""

import argparse
import math
import random
import sys

WIDTH = 37
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
MODES = ("radians", "degrees", "gradians")
FUNCTIONS = [("LOG", 4), ("SQRT", 4), ("ARCTAN", 4), ("ARCSIN", 4), ("ARCCOS", 4),
             ("LN", 3), ("EXP", 3), ("TAN", 3), ("SIN", 2), ("COS", 2)]
OPERATORS = [("*", 5), ("/", 5), ("^", 3), ("+", 2), ("-", 2)]


def pick(rng, weighted):
    total = sum(w for _, w in weighted)
    r = rng.uniform(0, total)
    for item, w in weighted:
        r -= w
        if r <= 0:
            return item
    return weighted[-1][0]


def decimal_text(value, digits):
    """A literal of the calculator (digits, optionally a point and digits) for a value
    >= 0, with about `digits` significant digits, or None when it would not fit."""
    if value == 0:
        return "0"
    text = f"{value:.{max(digits - 1, 0)}e}"
    mantissa, exponent = text.split("e")
    exponent = int(exponent)
    mantissa = mantissa.replace(".", "")
    if exponent >= 0:
        if exponent + 1 >= len(mantissa):
            return mantissa + "0" * (exponent + 1 - len(mantissa))
        return mantissa[:exponent + 1] + "." + mantissa[exponent + 1:]
    return "." + "0" * (-exponent - 1) + mantissa


class Lines:
    def __init__(self, rng):
        self.rng = rng

    # -- numbers ----------------------------------------------------------------
    def number(self):
        rng = self.rng
        kind = rng.randrange(14)
        if kind < 3:
            return str(rng.randrange(0, 21))
        if kind < 5:
            return str(rng.randrange(0, 10 ** rng.randrange(1, 8)))
        if kind < 8:
            return decimal_text(rng.uniform(0, 10) * 10 ** rng.randrange(-3, 4),
                                rng.randrange(1, 12))
        if kind < 10:  # near 1, near 0, near the edges of the domains
            return rng.choice(["1", "0", ".5", "2", "1.0000000001", ".99999999999",
                               "1.00000000001", ".9999999999", "80", "79.9999999999",
                               "80.000000001", "81", "45", "90", "180", "270", "100",
                               "200", "1.0000000000018", "360", "3.14159265359", "1.5"])
        if kind < 12:
            return decimal_text(math.exp(rng.uniform(-30, 30)), rng.randrange(1, 12))
        return decimal_text(rng.uniform(0, 2), rng.randrange(1, 14))

    def operand(self, depth):
        rng = self.rng
        r = rng.random()
        if r < 0.25:
            return rng.choice(LETTERS)
        if r < 0.6 or depth <= 0:
            return self.number()
        if r < 0.85:
            name = pick(rng, FUNCTIONS)
            return f"{name}({self.expression(depth - 1)})"
        return f"({self.expression(depth - 1)})"

    def expression(self, depth):
        rng = self.rng
        text = ("-" if rng.random() < 0.12 else "") + self.operand(depth)
        for _ in range(rng.choice([0, 1, 1, 1, 2, 2, 3])):
            op = pick(rng, OPERATORS)
            right = self.operand(depth)
            if op == "^" and rng.random() < 0.6:
                right = self.exponent()
            if rng.random() < 0.08:
                right = "-" + right
            text += op + right
        return text

    def exponent(self):
        rng = self.rng
        r = rng.random()
        if r < 0.5:
            return str(rng.randrange(0, 12))
        if r < 0.7:
            return decimal_text(rng.uniform(0, 10), rng.randrange(1, 8))
        if r < 0.9:
            return str(rng.randrange(0, 130))
        if r < 0.999:
            return decimal_text(rng.uniform(0, 1), rng.randrange(1, 6))
        return str(rng.randrange(0, 33000))

    # -- lines near the guards, exact results, refusals ----------------------------
    def magnitude(self, log_value):
        """A factor whose natural logarithm is about log_value: an exponential, a
        literal times a power of ten, or a literal of digits alone."""
        rng = self.rng
        decimal = log_value / math.log(10)
        whole = math.floor(decimal)
        mantissa = decimal_text(10 ** (decimal - whole), rng.randrange(3, 13))
        r = rng.random()
        if r < 0.4 or abs(whole) > 33:
            if abs(log_value) <= 80 or r < 0.1:
                return f"EXP({self.signed(log_value)})"
            if log_value > 0:
                return decimal_text(math.exp(log_value), rng.randrange(1, 12))
            return "1/" + decimal_text(math.exp(-log_value), rng.randrange(1, 12))
        if whole == 0:
            return mantissa
        return f"{mantissa}{'*' if whole > 0 else '/'}10^{abs(whole)}"

    def guard_edge(self):
        """A product, quotient, power or sum whose guard lies near its limit."""
        rng = self.rng
        kind = rng.randrange(9)
        near = 80 + rng.choice([-1, 1]) * 10 ** rng.uniform(-11, 1)
        a = rng.choice(LETTERS[:25])
        if kind == 0:  # a register near e^(±l), then a product with one near the rest
            split = rng.uniform(-near, near)
            sign = rng.choice([1, -1])
            return [f"{a}={self.magnitude(split)}",
                    f"{a}*{self.magnitude(sign * near - split)}"]
        if kind == 1:
            split = rng.uniform(-near, near)
            sign = rng.choice([1, -1])
            return [f"{a}={self.magnitude(split)}",
                    f"{a}/({self.magnitude(split - sign * near)})"]
        if kind == 2:  # |X ln A| near 80
            base = math.exp(rng.uniform(-20, 20))
            if abs(math.log(base)) < 1e-3:
                base = 2.0
            x = near / abs(math.log(base)) * rng.choice([1, -1])
            return [f"{decimal_text(base, rng.randrange(2, 10))}^{self.signed(x)}"]
        if kind == 3:  # |X ln A| near 1/80
            low = (1 / 80) * (1 + rng.choice([-1, 1]) * 10 ** rng.uniform(-11, -1))
            lna = 10 ** rng.uniform(-6, 0)
            base = math.exp(lna)
            x = low / lna
            return [f"{decimal_text(base, 13)}^{self.signed(x * rng.choice([1, -1]))}"]
        if kind == 4:  # EXP near its limit
            return [f"EXP({'-' if rng.random() < 0.5 else ''}{decimal_text(near, 13)})"]
        if kind == 5:  # sums near e^80, and beyond the largest Real
            if rng.random() < 0.1:
                big = decimal_text(10 ** rng.uniform(34.75, 34.99), rng.randrange(1, 12))
                return [f"{a}={big}", f"{a}=-{a}-{a}"] + [f"{a}={a}+{a}"] * rng.randrange(1, 13)
            return [f"{a}=EXP({decimal_text(near - math.log(2) + rng.uniform(-1, 1), 12)})",
                    f"{a}+{a}" if rng.random() < 0.5 else f"-{a}-{a}"]
        if kind == 6:  # TAN and the inverse functions at their edges
            return [rng.choice([f"TAN({decimal_text(90 + rng.uniform(-1, 1) * 10 ** rng.uniform(-10, 0), 13)})",
                                f"ARCSIN({'-' if rng.random() < .5 else ''}{decimal_text(1 - 10 ** rng.uniform(-12, -1), 13)})",
                                f"ARCCOS({'-' if rng.random() < .5 else ''}{decimal_text(1 - 10 ** rng.uniform(-12, -1), 13)})",
                                f"TAN({decimal_text(rng.uniform(0, 400), 12)})"])]
        if kind == 7:  # exact results and bases answered at once
            n = rng.randrange(1, 200)
            return [rng.choice([f"LN(1)", f"LOG(1)", f"LOG(10^{rng.randrange(0, 30)})",
                                f"{self.number()}*1", f"{self.number()}/1", f"1*{self.number()}",
                                f"SQRT({n * n})", f"SQRT({decimal_text((n / 8) ** 2, 12)})",
                                f"1^{self.exponent()}", f"0^{self.exponent()}",
                                f"(-1)^{self.exponent()}", f"-1^{self.exponent()}",
                                f"{a}^{rng.randrange(0, 40)}", f"EXP(0)", f"ARCTAN(1)",
                                f"SQRT(1.0000000000018)", f"SQRT({a}*{a})"])]
        return [f"{a}={self.magnitude(rng.uniform(-88, 88))}"]

    def signed(self, x):
        text = decimal_text(abs(x), self.rng.randrange(3, 13))
        return text if x >= 0 else "-" + text

    def refused(self):
        rng = self.rng
        pieces = ["(", ")", "+", "-", "*", "/", "^", "SIN", "LN(", "LOG", "SQRT(", "..",
                  "1", "2.5", "A", "=", "&", " ", "ARCSIN(", "X=", "Z=", "1.2.3", "#", "SINH(",
                  "E", "%", "9", ".", ")(", "EXP(", "PI", "ARCTA(", "2.", "a"]
        text = "".join(rng.choice(pieces) for _ in range(rng.randrange(1, 9)))
        return text

    def line(self):
        rng = self.rng
        r = rng.random()
        if r < 0.3:
            out = self.guard_edge()
        elif r < 0.38:
            out = [self.refused()]
        elif r < 0.385:
            out = ["1+" + "1" * rng.randrange(37, 60)]  # too long for the field: skipped
        elif r < 0.39:
            out = [""]
        else:
            prefix = f"{rng.choice(LETTERS[:25])}=" if rng.random() < 0.15 else ""
            out = [prefix + self.expression(rng.randrange(0, 4))]
        return out


def generate(seed, count):
    rng = random.Random(seed)
    lines = Lines(rng)
    produced = 0
    while produced < count:
        if rng.random() < 0.02:
            yield f"#mode {rng.choice(MODES)}"
            produced += 1
            continue
        for text in lines.line():
            # Too long for the field: only the lines meant to be skipped, none of 38
            # characters (what the batch evaluators do with those may change).
            if len(text) > WIDTH and (len(text) < 39 or not text.startswith("1+111")):
                continue
            yield text
            produced += 1
            if produced >= count:
                break


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--count", type=int, default=1000000)
    a = ap.parse_args()
    out = sys.stdout
    for text in generate(a.seed, a.count):
        out.write(text + "\n")


if __name__ == "__main__":
    main()
