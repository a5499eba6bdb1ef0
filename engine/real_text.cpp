// real_text.cpp - decimal literals to Real, and Real to its fixed and scientific forms.
//
// Both directions work on exact values in wide integers: a literal is the
// quotient of its digits by a power of ten, and a Real m * 2^e has the exact
// decimal expansion m * 2^e or, for e < 0, m * 5^-e behind -e decimals.
#include "engine/real_text.h"

#include "engine/real_internal.h"
#include "engine/wide_integer.h"
#include "platform/portability.h"

namespace {

// A literal of 50 digits is below 2^167: 11 limbs, and 12 with the room of the
// division. The numerator lies 3 limbs up in its part of Work, so that it is
// divided as numerator * 2^48.
constexpr int LiteralLimbs = 12;
static_assert(MaxLiteralLength <= 50, "the limbs hold 50 digits");
constexpr Limb* Numerator = Work.Limbs + 3;
constexpr Limb* Denominator = Numerator + LiteralLimbs;

} // namespace

Real RealFromDecimal(const char* text, int length) {
  ClearLimbs(Work.Limbs, 3 + 2 * LiteralLimbs);
  Denominator[0] = 1;
  bool inFraction = false;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '.') {
      inFraction = true;
      continue;
    }
    MultiplySmall(Numerator, LiteralLimbs, 10, uint16_t(text[i] - '0'));
    if (inFraction) MultiplySmall(Denominator, LiteralLimbs, 10, 0);
  }
  int numeratorBits = BitLength(Numerator, LiteralLimbs);
  if (numeratorBits == 0) return RealZero;
  // Give both the same length, so that the quotient lies between 1/2 and 2:
  // numerator * 2^48 / denominator has 48 or 49 bits.
  int shift = numeratorBits - BitLength(Denominator, LiteralLimbs);
  if (shift < 0) {
    ShiftLeft(Numerator, LiteralLimbs, -shift);
  } else {
    ShiftLeft(Denominator, LiteralLimbs, shift);
  }
  int m = LiteralLimbs - 1;
  while (Denominator[m - 1] == 0)
    --m;
  int n = m + 3; // the numerator's limbs, with the 3 below it
  DivideLimbs(Work.Limbs, n, Denominator, m);
  // The quotient's four limbs lie from limb m up, and its bit 0 says whether
  // anything remains.
  for (int i = 0; i < m; ++i)
    if (Work.Limbs[i] != 0) Work.Limbs[m] |= 1;
  return RoundToReal(false, Work.Limbs + m, 4, shift - 48);
}

// ---------------------------------------------------------------------------
// The number forms

namespace {

// The largest expansion is (2^40 - 1) * 5^168, below 2^431: 27 limbs and 130
// decimal digits.
constexpr int ExpansionLimbs = 27;
constexpr int MaxExpansionDigits = 132;
constexpr Limb* Expansion = Work.Limbs;
// The exact digits of the value being formatted, least significant first, and
// the number of them behind the decimal point.
constexpr uint8_t* ExactDigits = Work.Bytes + 2 * ExpansionLimbs;
ScratchStorage int ExactDigitCount;
ScratchStorage int ExactScale;

// A rounded value: digits for the powers of ten from RoundedLast upwards.
// Fixed forms reach from 10^-11 to 10^39.
constexpr int MaxRoundedDigits = 52;
constexpr uint8_t* RoundedDigits = ExactDigits + MaxExpansionDigits;
static_assert(2 * ExpansionLimbs + MaxExpansionDigits + MaxRoundedDigits <= sizeof Work.Bytes);
static_assert(2 * LiteralLimbs <= WorkLimbs);
ScratchStorage int RoundedLast;
ScratchStorage int RoundedTop;

NotInlined int ExactDigit(int power) { // one copy for its two callers
  int i = power + ExactScale;
  return i >= 0 && i < ExactDigitCount ? ExactDigits[i] : 0;
}

// Expands |x| into ExactDigits; returns the power of ten of its leading digit
// (a very low power for zero, which has no digits).
int ExpandDecimal(const Real& x) {
  ExactDigitCount = 0;
  ExactScale = 0;
  if (IsZero(x)) return -100;
  ClearLimbs(Expansion, ExpansionLimbs);
  int exponent = SignificandOf(x, Expansion);
  if (exponent >= 0) {
    ShiftLeft(Expansion, ExpansionLimbs, exponent);
  } else {
    ExactScale = -exponent;
    // By 5^6 while six or more are left: the factor stays below 2^16.
    for (int left = ExactScale; left > 0; left -= 6) {
      uint16_t factor = 1;
      for (int i = 0; i < left && i < 6; ++i)
        factor = uint16_t(factor * 5);
      MultiplySmall(Expansion, ExpansionLimbs, factor, 0);
    }
  }
  while (BitLength(Expansion, ExpansionLimbs) != 0) {
    uint16_t group = DivideSmall(Expansion, ExpansionLimbs, 10000);
    for (int i = 0; i < 4; ++i) {
      ExactDigits[ExactDigitCount++] = uint8_t(group % 10);
      group /= 10;
    }
  }
  while (ExactDigits[ExactDigitCount - 1] == 0)
    --ExactDigitCount;
  return ExactDigitCount - 1 - ExactScale;
}

// Rounds the expanded value at the power of ten `last` (a next digit of 5 or
// more rounds up) into RoundedDigits; returns the power of the leading digit
// afterwards, below `last` when the rounded value is 0.
int RoundDecimal(int leading, int last) {
  int top = leading + 1 > last ? leading + 1 : last; // room for a carry
  RoundedLast = last;
  RoundedTop = top;
  for (int power = last; power <= top; ++power)
    RoundedDigits[power - last] = uint8_t(ExactDigit(power));
  if (ExactDigit(last - 1) >= 5) {
    int i = 0;
    while (RoundedDigits[i] == 9)
      RoundedDigits[i++] = 0;
    ++RoundedDigits[i];
  }
  while (top >= last && RoundedDigits[top - last] == 0)
    --top;
  return top;
}

char RoundedDigit(int power) {
  bool held = power >= RoundedLast && power <= RoundedTop;
  return char('0' + (held ? RoundedDigits[power - RoundedLast] : 0));
}

} // namespace

void FormatScientific(const Real& x, char out[ScientificWidth]) {
  constexpr char ZeroForm[] = " 0.0000000000E+00";
  if (IsZero(x)) {
    for (int i = 0; i < ScientificWidth; ++i)
      out[i] = ZeroForm[i];
    return;
  }
  int leading = ExpandDecimal(x);
  // A carry out of the leading digit moves the exponent up by one.
  int exponent = RoundDecimal(leading, leading - (SignificantDigits - 1));
  out[0] = IsNegative(x) ? '-' : ' ';
  out[1] = RoundedDigit(exponent);
  out[2] = '.';
  for (int i = 1; i < SignificantDigits; ++i)
    out[2 + i] = RoundedDigit(exponent - i);
  out[13] = 'E';
  out[14] = exponent < 0 ? '-' : '+';
  int magnitude = exponent < 0 ? -exponent : exponent;
  out[15] = char('0' + magnitude / 10);
  out[16] = char('0' + magnitude % 10);
}

int FormatFixed(const Real& x, int decimals, char* out) {
  if (decimals > SignificantDigits) decimals = SignificantDigits;
  if (decimals < 0) decimals = 0;
  int leading = ExpandDecimal(x);
  int last = leading - (SignificantDigits - 1);
  if (last < -decimals) last = -decimals;
  int top = RoundDecimal(leading, last);
  int n = 0;
  if (IsNegative(x)) out[n++] = '-';
  if (top < 0) top = 0;
  for (int power = top; power >= -decimals; --power) {
    if (power == -1) out[n++] = '.';
    out[n++] = RoundedDigit(power);
  }
  return n;
}

namespace {

// The decimals rule, read off the scientific form s of the value.
int DecimalsOfScientific(const char s[ScientificWidth]) {
  int exponent = (s[15] - '0') * 10 + (s[16] - '0');
  if (exponent >= 15) return -1;
  if (s[14] == '-') exponent = -exponent;
  int zeros = 0;
  for (int i = 12; s[i] == '0'; --i)
    ++zeros;
  int decimals = 10 - zeros - exponent;
  return decimals < 0 ? 0 : decimals;
}

} // namespace

int ResultDecimals(const Real& x) {
  char s[ScientificWidth];
  FormatScientific(x, s);
  return DecimalsOfScientific(s);
}

int FormatResultForm(const Real& x, char out[MaxResultWidth]) {
  // The scientific form first: the rule is read off it, and it stays when the
  // rule gives no decimals.
  FormatScientific(x, out);
  int decimals = DecimalsOfScientific(out);
  if (decimals < 0) return ScientificWidth;
  return FormatFixed(x, decimals, out);
}
