// fixed_point.h - the multi-word fixed-point arithmetic of the functions of Real.
//
// A fixed-point number has FractionLimbs 16-bit limbs behind the binary point
// and one before it, least significant first. FractionLimbs is the working
// precision: a function is evaluated with FirstFractionLimbs and, when that
// result lies too near the middle between two Reals to round it with certainty,
// once more with MaxFractionLimbs. Every step truncates.
#pragma once

#include <cstdint>

#include "engine/real.h"
#include "engine/wide_integer.h"

constexpr int FirstFractionLimbs = 6;
constexpr int MaxFractionLimbs = 12;
constexpr int MaxFixedLimbs = MaxFractionLimbs + 1;
using Fixed = Limb[MaxFixedLimbs];

extern int FractionLimbs;
int FixedLimbs(); // FractionLimbs + 1

// Work space of one step at a time: a multiplication, division, rounding or
// angle reduction (3 MaxFixedLimbs + 1 limbs at most), and the term of a series
// or the value of a square root above it. It and the fixed-point numbers of an
// evaluation lie in Work.
constexpr int ScratchLimbs = 4 * MaxFixedLimbs + 2;
constexpr Limb* Scratch = Work.Limbs;
// Numbers of the evaluation (engine/elementary.cpp) and of the series: the
// argument; the second number of its steps (the argument's square, k ln 2,
// pi/2, 1, a divisor); the series' powers.
constexpr Limb* Argument = Scratch + ScratchLimbs;
constexpr Limb* Auxiliary = Argument + MaxFixedLimbs;
constexpr Limb* Power = Auxiliary + MaxFixedLimbs;

void CopyFixed(Limb* r, const Limb* a);
void SetOne(Limb* r);
// r := the 40-bit significand of x (not zero) with its last bit at position,
// counted from the last bit of r.
void LoadSignificand(Limb* r, const Real& x, int position);
// r := a constant held with MaxFractionLimbs behind the point.
void LoadConstant(Limb* r, const Limb* constant);
// a := a + b (a - b when subtract).
void AddFixed(Limb* a, const Limb* b, bool subtract = false);
// a := |a| of a two's complement number; says whether a was negative.
bool TakeMagnitude(Limb* a);
// r may be a or b in these.
void MultiplyFixed(Limb* r, const Limb* a, const Limb* b);
void DivideFixed(Limb* r, const Limb* a, const Limb* b); // a / b below 2^16
// The root truncated; a from 1/4 to 2, r not a.
void SquareRootFixed(Limb* r, const Limb* a);
void ShiftFixed(Limb* a, int bits); // to the right; to the left for negative bits

// The power series r := sum over n of (-u)^n c(n) when alternate, else u^n c(n),
// the terms added until they vanish at the working precision:
enum class Series : uint8_t {
  Sine,        // c(n) = 1 / (2n + 1)!: sin y = y * Sine(y^2)
  Cosine,      // c(n) = 1 / (2n)! (these two first: SumSeries counts on it)
  Exponential, // c(n) = 1 / n!
  ArcTangent,  // c(n) = 1 / (2n + 1): arctan y = y * ArcTangent(y^2), alternating
};
void SumSeries(Limb* r, const Limb* u, Series kind, bool alternate);

// An evaluation's result: ResultValue * 2^(ResultScale - 16 FractionLimbs),
// negative when ResultNegative, within 2^16 units of ResultValue's last bit of
// the exact value.
extern bool ResultNegative;
extern int ResultScale;
constexpr Limb* ResultValue = Power + MaxFixedLimbs;
static_assert(ResultValue + MaxFixedLimbs <= Work.Limbs + WorkLimbs);
// Whether every value within the error bound of the result rounds to the same
// Real (always so for a result of zero, which only exact zeros give).
bool ResultRoundsAlike();
Real RoundedResult();

// |x| (at least 1/2; the sign of x is not read) as quadrant + f quarter turns, |f| <= 1/2: returns
// the quadrant modulo 4, sets negative when f < 0 and |f| = fraction * 2^-shift with fraction from
// 1/2 to 1 at the working precision (engine/trig_reduction.cpp).
int ReduceQuarterTurns(const Real& x, Limb* fraction, int& shift, bool& negative);
