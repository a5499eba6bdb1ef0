// reals_check.cpp - prints Real arithmetic and functions for a table of decimal
// operands: the 6 bytes of each result in hex and its scientific form. The
// host build and the DOS build must print the very same lines.
#include "engine/real.h"
#include "engine/real_text.h"
#include "tests/dos/check_output.h"

namespace {

const char* const Operands[] = {
    "0",
    "1",
    "2",
    "3",
    "0.5",
    "0.1",
    "7",
    "10",
    "123456789",
    "0.000001",
    "3.14159265358979",
    "1000000000000000000000000000000000000",
    "0.0000000000000000000000000000000000001",
};

void Show(const char* name, Real x) {
  check::Text(name);
  check::Text(" ");
  for (int i = 5; i >= 0; --i)
    check::Hex(x.Bytes[i], 2);
  char form[ScientificWidth];
  FormatScientific(x, form);
  check::Text(" ");
  WriteStandardOutput(form, ScientificWidth);
  check::LineEnd();
}

Real Operand(int i) {
  const char* text = Operands[i];
  int length = 0;
  while (text[length] != '\0')
    ++length;
  return RealFromDecimal(text, length);
}

} // namespace

int ZentroxMain() {
  constexpr int Count = sizeof Operands / sizeof Operands[0];
  for (int i = 0; i < Count; ++i) {
    Real a = Operand(i);
    check::Text(Operands[i]);
    check::LineEnd();
    Show("SQRT", SquareRoot(a));
    Show("SIN", Sine(a));
    Show("COS", Cosine(a));
    Show("ATAN", ArcTangent(a));
    if (a < RealFromInteger(80)) Show("EXP", Exponential(a));
    if (!IsZero(a)) Show("LN", NaturalLog(a));
    for (int j = 0; j < Count; j += 3) {
      Real b = Operand(j);
      Show(" ADD", a + b);
      Show(" SUB", a - b);
      bool tiny = Absolute(b) < RealFromDecimal("0.001", 5);
      if (!IsZero(b) && (Absolute(a) < RealFromInteger(1000) || !tiny)) Show(" DIV", a / b);
      if (Absolute(a) < RealFromInteger(1000) || Absolute(b) < RealFromInteger(1000))
        Show(" MUL", a * b);
    }
  }
  return 0;
}
