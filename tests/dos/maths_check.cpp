// maths_check.cpp - prints the primitive functions of Real for 10,200 seeded
// pseudo-random arguments, one line each: function, argument and result (the 6
// bytes in hex, exponent byte first). The host build and the DOS build must
// print the very same lines.
#include "engine/real.h"
#include "tests/dos/check_output.h"

namespace {

uint32_t State = 0x2545F491;

uint32_t NextRandom() { // xorshift
  State ^= State << 13;
  State ^= State >> 17;
  State ^= State << 5;
  return State;
}

struct Domain {
  char Name[5];
  uint8_t Lowest, Highest; // exponent bytes
  bool Signed;
};

// Exponential up to |x| < 64: nothing overflows, since no fault trap is in force.
constexpr Domain Domains[] = {
    {"SQRT", 1, 255, false}, {"SIN", 1, 255, true}, {"COS", 1, 255, true},
    {"ATAN", 1, 255, true},  {"EXP", 1, 134, true}, {"LN", 1, 255, false},
};

Real Apply(int f, const Real& x) {
  switch (f) {
  case 0:
    return SquareRoot(x);
  case 1:
    return Sine(x);
  case 2:
    return Cosine(x);
  case 3:
    return ArcTangent(x);
  case 4:
    return Exponential(x);
  default:
    return NaturalLog(x);
  }
}

void Show(const Real& x) {
  check::Text(" ");
  for (int i = 0; i < 6; ++i)
    check::Hex(x.Bytes[i == 0 ? 0 : 6 - i], 2);
}

} // namespace

int ZentroxMain() {
  constexpr int PerFunction = 1700;
  for (int f = 0; f < 6; ++f) {
    const Domain& d = Domains[f];
    for (int i = 0; i < PerFunction; ++i) {
      uint32_t low = NextRandom(), high = NextRandom();
      Real x;
      x.Bytes[0] = uint8_t(d.Lowest + (high >> 8) % (d.Highest - d.Lowest + 1u));
      for (int b = 1; b <= 4; ++b)
        x.Bytes[b] = uint8_t(low >> (8 * (b - 1)));
      x.Bytes[5] = uint8_t(high & (d.Signed ? 0xFF : 0x7F));
      check::Text(d.Name);
      Show(x);
      Show(Apply(f, x));
      check::LineEnd();
    }
  }
  return 0;
}
