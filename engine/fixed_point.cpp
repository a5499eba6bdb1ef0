// fixed_point.cpp - multi-word fixed-point arithmetic, power series and the
// rounding test of the functions of Real.
#include "engine/fixed_point.h"

#include "engine/real_internal.h"

int FractionLimbs = FirstFractionLimbs;
Limb Scratch[ScratchLimbs];
bool ResultNegative;
int ResultScale;
Fixed ResultValue;

namespace {

Fixed Power, Term;

} // namespace

int FixedLimbs() {
  return FractionLimbs + 1;
}

void CopyFixed(Limb* r, const Limb* a) {
  for (int i = 0; i < FixedLimbs(); ++i)
    r[i] = a[i];
}

void SetOne(Limb* r) {
  ClearLimbs(r, FixedLimbs());
  r[FractionLimbs] = 1;
}

void LoadSignificand(Limb* r, const Real& x, int position) {
  ClearLimbs(r, FixedLimbs());
  for (int i = 0; i < 3; ++i)
    r[i] = Limb(x.Bytes[2 * i + 1] | (i < 2 ? x.Bytes[2 * i + 2] << 8 : 0x80));
  ShiftFixed(r, -position);
}

void LoadConstant(Limb* r, const Limb* constant) {
  CopyFixed(r, constant + MaxFractionLimbs - FractionLimbs);
}

void MultiplyFixed(Limb* r, const Limb* a, const Limb* b) {
  int n = FixedLimbs();
  ClearLimbs(Scratch, 2 * n);
  for (int k = 0; k < n; ++k)
    AddScaled(Scratch, 2 * n, a, n, b[k], k);
  CopyFixed(r, Scratch + FractionLimbs);
}

// Long division of a * 2^(16 FractionLimbs) by b, one quotient bit a step: the
// dividend's limbs with the remainder above them move up one bit, and the
// quotient bit goes in at the bottom.
void DivideFixed(Limb* r, const Limb* a, const Limb* b) {
  int n = FixedLimbs();
  int length = n + FractionLimbs; // of the dividend
  Limb* remainder = Scratch + length;
  Limb* divisor = remainder + n + 1;
  ClearLimbs(Scratch, length + 2 * n + 2);
  CopyFixed(Scratch + FractionLimbs, a);
  CopyFixed(divisor, b);
  for (int i = 16 * length; i > 0; --i) {
    ShiftLeft(Scratch, length + n + 1, 1);
    if (SubtractIfNotLess(remainder, divisor, n + 1)) Scratch[0] |= 1;
  }
  CopyFixed(r, Scratch);
}

// One root bit for each pair of bits of a * 2^(16 FractionLimbs), from the top:
// the value's limbs with the remainder above them move up two bits, and
// 4 root + 1 is subtracted from the remainder when it fits.
bool SquareRootFixed(Limb* r, const Limb* a) {
  int n = FixedLimbs();
  int m = n + 2;
  Limb* remainder = Scratch + 2 * n;
  Limb* trial = remainder + m;
  ClearLimbs(Scratch, 2 * n + 2 * m);
  CopyFixed(Scratch + FractionLimbs, a);
  ClearLimbs(r, n);
  for (int i = 16 * n; i > 0; --i) {
    ShiftLeft(Scratch, 2 * n + m, 2);
    CopyFixed(trial, r);
    trial[n] = trial[n + 1] = 0;
    ShiftLeft(trial, m, 2);
    trial[0] |= 1;
    ShiftLeft(r, n, 1);
    if (SubtractIfNotLess(remainder, trial, m)) r[0] |= 1;
  }
  return BitLength(remainder, m) != 0;
}

void ShiftFixed(Limb* a, int bits) {
  if (bits >= 0)
    ShiftRight(a, FixedLimbs(), bits);
  else
    ShiftLeft(a, FixedLimbs(), -bits);
}

void SumSeries(Limb* r, const Limb* u, Series kind, bool alternate) {
  int n = FixedLimbs();
  SetOne(Power);
  SetOne(r);
  for (uint16_t i = 1;; ++i) {
    MultiplyFixed(Power, Power, u);
    uint16_t twice = uint16_t(2 * i);
    uint16_t divisor = kind == Series::Sine          ? uint16_t(twice * (twice + 1))
                       : kind == Series::Cosine      ? uint16_t((twice - 1) * twice)
                       : kind == Series::Exponential ? i
                                                     : 1;
    DivideSmall(Power, n, divisor);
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

// The 64 leading bits of a, bit 0 also set when any bit below them is; exponent
// receives the position of their last bit.
uint64_t LeadingBits(const Limb* a, int& exponent) {
  int n = FixedLimbs();
  CopyFixed(Scratch, a);
  int length = BitLength(Scratch, n);
  ShiftLeft(Scratch, n, 16 * n - length);
  // The top four limbs are the bits in memory order.
  uint64_t bits;
  auto* bytes = reinterpret_cast<uint8_t*>(&bits);
  for (int i = 0; i < 8; ++i)
    bytes[i] = uint8_t(Scratch[n - 4 + (i >> 1)] >> (8 * (i & 1)));
  for (int i = 0; i < n - 4; ++i)
    if (Scratch[i] != 0) bits |= 1;
  exponent = length - 64;
  return bits;
}

// The 40-bit significand that a (not zero) rounds to, with the position of its
// last bit.
uint64_t RoundedBits(const Limb* a, int& exponent) {
  return RoundSignificand(LeadingBits(a, exponent), exponent);
}

} // namespace

bool ResultRoundsAlike() {
  int n = FixedLimbs();
  if (BitLength(ResultValue, n) == 0) return true;
  // Power and Term are free once the series is summed.
  ClearLimbs(Term, n);
  Term[1] = 1;
  CopyFixed(Power, ResultValue);
  SubtractLimbs(Power, Term, n);
  AddLimbs(Term, ResultValue, n);
  int lowExponent, highExponent;
  uint64_t low = RoundedBits(Power, lowExponent);
  return RoundedBits(Term, highExponent) == low && highExponent == lowExponent;
}

Real RoundedResult() {
  int exponent;
  uint64_t bits = LeadingBits(ResultValue, exponent);
  return RoundToReal(ResultNegative, bits, exponent + ResultScale - 16 * FractionLimbs);
}
