// fixed_point.cpp - multi-word fixed-point arithmetic, power series and the
// rounding test of the functions of Real.
#include "engine/fixed_point.h"

#include "engine/real_internal.h"

int FractionLimbs = FirstFractionLimbs;
bool ResultNegative;
int ResultScale;
Fixed ResultValue;

namespace {

Limb Wide[2 * MaxFixedLimbs];
Limb DivisionRemainder[MaxFixedLimbs + 1];
Limb Divisor[MaxFixedLimbs + 1];
Fixed Quotient, Power, Term, Low, High;

} // namespace

int FixedLimbs() {
  return FractionLimbs + 1;
}

void CopyFixed(Limb* r, const Limb* a) {
  for (int i = 0; i < FixedLimbs(); ++i)
    r[i] = a[i];
}

void SetFixed(Limb* r, uint64_t bits, int position) {
  SetBits(r, FixedLimbs(), bits, position);
}

void LoadConstant(Limb* r, const Limb* constant) {
  CopyFixed(r, constant + MaxFractionLimbs - FractionLimbs);
}

void MultiplyFixed(Limb* r, const Limb* a, const Limb* b) {
  int n = FixedLimbs();
  ClearLimbs(Wide, 2 * n);
  for (int k = 0; k < n; ++k)
    AddScaled(Wide, 2 * n, a, n, b[k], k);
  CopyFixed(r, Wide + FractionLimbs);
}

// Long division, one quotient bit a step, of a * 2^(16 FractionLimbs) by b.
void DivideFixed(Limb* r, const Limb* a, const Limb* b) {
  int n = FixedLimbs();
  ClearLimbs(DivisionRemainder, n + 1);
  ClearLimbs(Divisor, n + 1);
  ClearLimbs(Quotient, n);
  CopyFixed(Divisor, b);
  for (int i = 16 * (n + FractionLimbs) - 1; i >= 0; --i) {
    ShiftLeft(DivisionRemainder, n + 1, 1);
    DivisionRemainder[0] |= Limb(LimbBit(a, n, i - 16 * FractionLimbs));
    ShiftLeft(Quotient, n, 1);
    if (SubtractIfNotLess(DivisionRemainder, Divisor, n + 1)) Quotient[0] |= 1;
  }
  CopyFixed(r, Quotient);
}

void SquareRootFixed(Limb* r, const Limb* a) {
  int n = FixedLimbs();
  ClearLimbs(Wide, 2 * n);
  CopyFixed(Wide + FractionLimbs, a);
  SquareRootLimbs(r, Wide, n);
}

void ShiftFixed(Limb* a, int bits) {
  if (bits >= 0)
    ShiftRight(a, FixedLimbs(), bits);
  else
    ShiftLeft(a, FixedLimbs(), -bits);
}

void SumSeries(Limb* r, const Limb* u, Series kind, bool alternate) {
  int n = FixedLimbs();
  SetFixed(Power, 1, 16 * FractionLimbs);
  CopyFixed(r, Power);
  for (uint16_t i = 1;; ++i) {
    MultiplyFixed(Power, Power, u);
    uint16_t twice = uint16_t(2 * i);
    switch (kind) {
    case Series::Sine:
      DivideSmall(Power, n, uint16_t(twice * (twice + 1)));
      break;
    case Series::Cosine:
      DivideSmall(Power, n, uint16_t((twice - 1) * twice));
      break;
    case Series::Exponential:
      DivideSmall(Power, n, i);
      break;
    case Series::ArcTangent:
      break;
    }
    CopyFixed(Term, Power);
    if (kind == Series::ArcTangent) DivideSmall(Term, n, uint16_t(twice + 1));
    if (BitLength(Term, n) == 0) return;
    if (alternate && (i & 1) != 0)
      SubtractLimbs(r, Term, n);
    else
      AddLimbs(r, Term, n);
  }
}

namespace {

// The 40-bit significand that a rounds to, with the position of its last bit.
uint64_t RoundedBits(const Limb* a, int& exponent) {
  return RoundSignificand(LeadingBitsSticky(a, FixedLimbs(), exponent), exponent);
}

} // namespace

bool ResultRoundsAlike() {
  int n = FixedLimbs();
  if (BitLength(ResultValue, n) == 0) return true;
  Fixed bound;
  ClearLimbs(bound, n);
  bound[1] = 1;
  CopyFixed(Low, ResultValue);
  SubtractLimbs(Low, bound, n);
  CopyFixed(High, ResultValue);
  AddLimbs(High, bound, n);
  int lowExponent, highExponent;
  uint64_t low = RoundedBits(Low, lowExponent);
  return RoundedBits(High, highExponent) == low && highExponent == lowExponent;
}

Real RoundedResult() {
  int exponent;
  uint64_t bits = LeadingBitsSticky(ResultValue, FixedLimbs(), exponent);
  return RoundToReal(ResultNegative, bits, exponent + ResultScale - 16 * FractionLimbs);
}
