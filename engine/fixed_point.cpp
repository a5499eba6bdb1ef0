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

// Above the part of Scratch a multiplication or a division takes.
constexpr Limb* Term = Scratch + 3 * MaxFixedLimbs + 1;
static_assert(Term + MaxFixedLimbs <= Scratch + ScratchLimbs);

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
  SignificandOf(x, r);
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

// A row of a's significant limbs for each limb of b but 0.
void MultiplyFixed(Limb* r, const Limb* a, const Limb* b) {
  int n = FixedLimbs();
  int used = (BitLength(a, n) + 15) >> 4;
  ClearLimbs(Scratch, 2 * n);
  for (int k = 0; k < n; ++k)
    if (b[k] != 0) AddScaled(Scratch, 2 * n, a, used, b[k], k);
  CopyFixed(r, Scratch + FractionLimbs);
}

// A long division (DivideLimbs) of a * 2^(16 FractionLimbs) by b. The quotient
// is below 2^16, so it lies in the n limbs kept.
void DivideFixed(Limb* r, const Limb* a, const Limb* b) {
  int n = FixedLimbs();
  Limb* u = Scratch;         // the dividend a * 2^(16 FractionLimbs): 2n limbs
  Limb* v = Scratch + 2 * n; // the divisor: m + 1 limbs
  int m = n;
  while (b[m - 1] == 0)
    --m;
  CopyFixed(v, b);
  ClearLimbs(u, 2 * n);
  CopyFixed(u + FractionLimbs, a);
  DivideLimbs(u, 2 * n - 1, v, m);
  CopyFixed(r, u + m); // m <= n: the quotient's limbs from u[m] up, 0 above u[2n - 1]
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
    AddFixed(Scratch, r, true);
    if ((Scratch[FractionLimbs] & 0x8000) == 0) return; // not below the last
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
    // The arc tangent's powers stay whole, its terms divided apart; the
    // others' powers are their terms.
    Limb* term = Power;
    if (kind == Series::ArcTangent) {
      term = Term;
      CopyFixed(Term, Power);
      DivideSmall(Term, n, uint16_t(2 * i + 1));
    } else {
      DivideSmall(Power, n, kind == Series::Exponential ? i : uint16_t(m * (m + 1)));
    }
    if (BitLength(term, n) == 0) return;
    AddLimbs(r, term, n, alternate && (i & 1) != 0);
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
  int shift = NormaliseResult();
  if (shift == 16 * n) return true; // zero: exact, as only exact zeros come out as zero
  int bound = 17 + shift;
  int rounding = 16 * n - 41;
  bool half = LimbBit(Scratch, n, rounding);
  for (int p = rounding - 1; p >= bound; --p)
    if (LimbBit(Scratch, n, p) == half) return true;
  return false;
}

Real RoundedResult() {
  return RoundToReal(ResultNegative, ResultValue, FixedLimbs(), ResultScale - 16 * FractionLimbs);
}
