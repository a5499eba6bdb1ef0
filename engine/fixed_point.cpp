// fixed_point.cpp - multi-word fixed-point arithmetic, power series and the
// rounding test of the functions of Real.
#include "engine/fixed_point.h"

#include "engine/real_internal.h"
#include "platform/portability.h"

// All of it is set afresh by each evaluation before it is read.
ScratchStorage int FractionLimbs;
ScratchStorage bool ResultNegative;
ScratchStorage int ResultScale;

namespace {

// Above the part of Scratch a multiplication takes; a division takes it all,
// but only writes its result there after the last read of its operands.
Limb* const Term = Scratch + 2 * MaxFixedLimbs;
static_assert(3 * MaxFixedLimbs <= ScratchLimbs);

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

void AddFixed(Limb* a, const Limb* b, bool subtract) {
  AddLimbs(a, b, FixedLimbs(), subtract);
}

bool TakeMagnitude(Limb* a) {
  bool negative = (a[FractionLimbs] & 0x8000) != 0;
  if (negative) NegateLimbs(a, FixedLimbs());
  return negative;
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
// quotient bit goes in at the bottom. The quotient is below 2^16, so its bits
// above the n limbs kept are all zero: the steps that would find them are left
// out, and the dividend starts with a's upper limbs already in the remainder.
void DivideFixed(Limb* r, const Limb* a, const Limb* b) {
  int n = FixedLimbs();
  Limb* remainder = Scratch + n;
  Limb* divisor = remainder + n + 1;
  ClearLimbs(Scratch, 3 * n + 2);
  CopyFixed(Scratch + FractionLimbs, a);
  CopyFixed(divisor, b);
  for (int i = 16 * n; i > 0; --i) {
    ShiftLeft(Scratch, 2 * n + 1, 1);
    if (SubtractIfNotLess(remainder, divisor, n + 1)) Scratch[0] |= 1;
  }
  CopyFixed(r, Scratch);
}

// Newton's steps r := (r + a / r) / 2 from (1 + a) / 2, which lies above the
// root: truncated, they fall until they reach the root truncated.
void SquareRootFixed(Limb* r, const Limb* a) {
  int n = FixedLimbs();
  SetOne(r);
  AddFixed(r, a);
  ShiftRight(r, n, 1);
  for (;;) {
    DivideFixed(Term, a, r);
    AddFixed(Term, r);
    ShiftRight(Term, n, 1);
    CopyFixed(Scratch, Term);
    if (SubtractIfNotLess(Scratch, r, n)) return;
    CopyFixed(r, Term);
  }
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
    // 2n (2n + 1) for the sine, (2n - 1) 2n for the cosine.
    uint16_t m = uint16_t(2 * i - uint16_t(kind));
    bool arcTangent = kind == Series::ArcTangent;
    DivideSmall(Power, n, kind == Series::Exponential ? i : arcTangent ? 1 : uint16_t(m * (m + 1)));
    CopyFixed(Term, Power);
    DivideSmall(Term, n, arcTangent ? uint16_t(2 * i + 1) : 1);
    if (BitLength(Term, n) == 0) return;
    AddLimbs(r, Term, n, alternate && (i & 1) != 0);
  }
}

namespace {

// Scratch := ResultValue moved up until its top bit is the top bit of the
// number; returns by how many bits.
int NormaliseResult() {
  int n = FixedLimbs();
  CopyFixed(Scratch, ResultValue);
  int shift = 16 * n - BitLength(Scratch, n);
  ShiftLeft(Scratch, n, shift);
  return shift;
}

} // namespace

// The 40 bits kept are the top 40 of Scratch, the rounding bit the one below.
// The result is decided unless the bits from the rounding bit down to the
// error bound all differ from it (10...0 or 01...1): the exact value may lie
// on either side of the middle then.
bool ResultRoundsAlike() {
  int n = FixedLimbs();
  int bound = 17 + NormaliseResult();
  int rounding = 16 * n - 41;
  bool half = LimbBit(Scratch, n, rounding);
  for (int p = rounding - 1; p >= bound; --p)
    if (LimbBit(Scratch, n, p) == half) return true;
  return false;
}

Real RoundedResult() {
  int n = FixedLimbs();
  int exponent = 16 * n - 64 - NormaliseResult();
  // The top four limbs, and bit 0 set when any bit below them is.
  uint32_t low = uint32_t(Scratch[n - 3]) << 16 | Scratch[n - 4];
  for (int i = 0; i < n - 4; ++i)
    if (Scratch[i] != 0) low |= 1;
  uint32_t high = uint32_t(Scratch[n - 1]) << 16 | Scratch[n - 2];
  return RoundToReal(ResultNegative, uint64_t(high) << 32 | low,
                     exponent + ResultScale - 16 * FractionLimbs);
}
