// elementary.cpp - the functions of Real, each the exact value of its argument
// rounded once to nearest (ties to even).
//
// Square root by Newton's steps, the others by a power series on a reduced
// argument, in fixed point: evaluated first with FirstFractionLimbs and, when
// the result lies too near the middle between two Reals, again with
// MaxFractionLimbs (engine/fixed_point.h). Arguments near zero are held as
// fraction * 2^-shift, so small results keep their precision.
#include "engine/fault.h"
#include "engine/fixed_point.h"

namespace {

// pi/2, ln 2 and 1 / ln 2 with MaxFractionLimbs limbs behind the point, truncated.
constexpr Limb HalfPi[MaxFixedLimbs] = {0x98E8, 0x14CF, 0x9C11, 0x5204, 0x39A2, 0x01B8, 0xC517,
                                        0x898C, 0x8469, 0x42D1, 0xB544, 0x921F, 0x0001};
constexpr Limb Ln2[MaxFixedLimbs] = {0xB62D, 0x7298, 0x4326, 0x40F3, 0xF6AF, 0x03F2, 0xB398,
                                     0xC9E3, 0x79AB, 0xD1CF, 0x17F7, 0xB172, 0x0000};
constexpr Limb InverseLn2[MaxFixedLimbs] = {0xB4B1, 0xBAD2, 0xF551, 0xD6AE, 0x7D11, 0xD23A, 0xFDA0,
                                            0x7D0F, 0xE177, 0xB82F, 0x7652, 0x7154, 0x0001};
// arctan 1/4, arctan 1/2 and arctan 3/4, as those.
constexpr Limb ArcTanQuarters[3][MaxFixedLimbs] = {
    {0xE0DA, 0xE22C, 0xEA40, 0x6A9F, 0x85F9, 0x7DE8, 0xE7BD, 0x5B71, 0xBAC5, 0x5901, 0xEBF2, 0x3EB6,
     0x0000},
    {0x6F80, 0x930E, 0x0AC3, 0xB70A, 0x4681, 0x5E1D, 0x22F6, 0xB7F2, 0x3DA2, 0x86ED, 0x9C15, 0x76B1,
     0x0000},
    {0xB9E7, 0xEEB2, 0x8689, 0xE3F0, 0xAC9E, 0x457D, 0x7F2A, 0x19A8, 0x0924, 0x34F7, 0x7D19, 0xA4BC,
     0x0000},
};
// Exponent byte of 1/2: below it sine and cosine take the argument as it is.
constexpr uint8_t ReductionExponent = 128;
// Exponent byte of 128: e^x overflows from x = 128 up, and is below the
// smallest Real from x = -128 down.
constexpr uint8_t ExponentialLimit = 136;

enum class Primitive : uint8_t {
  SquareRoot,
  Sine,
  Cosine,
  ArcTangent,
  Exponential,
  NaturalLog,
};

// |x| = Argument * 2^-shift with Argument from 1/2 to 1; returns shift.
int LoadArgument(const Real& x) {
  LoadSignificand(Argument, x, 16 * FractionLimbs - 40);
  return 128 - x.Bytes[0];
}

// Auxiliary := (Argument * 2^-shift)^2.
void SquareArgument(int shift) {
  MultiplyFixed(Auxiliary, Argument, Argument);
  ShiftFixed(Auxiliary, 2 * shift);
}

// The result y * f(y^2) for y = Argument * 2^-shift.
void OddSeries(Series kind, bool alternate, int shift) {
  SquareArgument(shift);
  SumSeries(ResultValue, Auxiliary, kind, alternate);
  MultiplyFixed(ResultValue, ResultValue, Argument);
  ResultScale = -shift;
}

// The result := Auxiliary - the result (subtract) or Auxiliary + the result.
void CombineWithAuxiliary(bool subtract) {
  ShiftFixed(ResultValue, -ResultScale);
  AddFixed(Auxiliary, ResultValue, subtract);
  CopyFixed(ResultValue, Auxiliary);
  ResultScale = 0;
}

// Auxiliary := k ln 2.
void MultipleOfLn2(int k) {
  LoadConstant(Auxiliary, Ln2);
  MultiplySmall(Auxiliary, FixedLimbs(), uint16_t(k < 0 ? -k : k), 0);
}

// sin |x| (cosine false) or cos x.
void EvaluateSine(const Real& x, bool cosine) {
  bool negative = false;
  int quadrant = 0;
  int shift;
  if (x.Bytes[0] < ReductionExponent) {
    shift = LoadArgument(x);
  } else {
    quadrant = ReduceQuarterTurns(x, Argument, shift, negative);
    LoadConstant(Auxiliary, HalfPi);
    MultiplyFixed(Argument, Argument, Auxiliary);
  }
  quadrant += cosine;
  if ((quadrant & 1) != 0) {
    SquareArgument(shift);
    SumSeries(ResultValue, Auxiliary, Series::Cosine, true);
    ResultScale = 0;
    negative = false;
  } else {
    OddSeries(Series::Sine, true, shift);
  }
  ResultNegative = negative != ((quadrant & 2) != 0);
}

// arctan |x|: from 1 up as pi/2 - arctan(1/|x|); from 1/32 up as arctan(k/4) +
// arctan y, y = (v - k/4) / (1 + v k / 4) with k/4 the quarter nearest to v
// (3/4 for 7/8 and up): |y| < 0.15.
void EvaluateArcTangent(const Real& x) {
  int n = FixedLimbs();
  int shift = LoadArgument(x);
  bool inverted = shift < 0;
  if (inverted) {
    SetOne(Auxiliary);
    DivideFixed(Argument, Auxiliary, Argument);
    shift = -shift;
  }
  int k = 0;
  bool below = false;
  if (shift < 4) {
    ShiftFixed(Argument, shift);
    shift = 0;
    uint32_t quarters =
        (uint32_t(Argument[FractionLimbs]) << 16 | Argument[FractionLimbs - 1]) + 0x2000;
    k = quarters >> 16 != 0 ? 3 : int(quarters >> 14);
    if (k != 0) { // y = (4v - k) / (4 + v k), both exact
      CopyFixed(Auxiliary, Argument);
      MultiplySmall(Auxiliary, n, uint16_t(k), 0);
      Auxiliary[FractionLimbs] += 4;
      ShiftFixed(Argument, -2);
      Argument[FractionLimbs] -= k; // in two's complement
      below = TakeMagnitude(Argument);
      DivideFixed(Argument, Argument, Auxiliary);
    }
  }
  OddSeries(Series::ArcTangent, true, shift);
  if (k != 0) {
    LoadConstant(Auxiliary, ArcTanQuarters[k - 1]);
    CombineWithAuxiliary(below);
  }
  if (inverted) {
    LoadConstant(Auxiliary, HalfPi);
    CombineWithAuxiliary(true);
  }
  ResultNegative = false;
}

// e^x = 2^k e^r, r = x - k ln 2, |k| = |x| / ln 2 truncated; |x| < 128.
void EvaluateExponential(const Real& x) {
  LoadSignificand(Argument, x, x.Bytes[0] - 168 + 16 * FractionLimbs);
  LoadConstant(Auxiliary, InverseLn2);
  MultiplyFixed(Auxiliary, Auxiliary, Argument);
  int turns = Auxiliary[FractionLimbs];
  MultipleOfLn2(turns);
  AddFixed(Argument, Auxiliary, true);
  bool below = TakeMagnitude(Argument);
  bool negative = IsNegative(x);
  SumSeries(ResultValue, Argument, Series::Exponential, negative != below);
  ResultScale = negative ? -turns : turns;
  ResultNegative = false;
}

// x = m 2^e with m from 1/sqrt 2 to sqrt 2: ln x = e ln 2 + 2 artanh q,
// q = (m - 1) / (m + 1), held as Argument * 2^-shift.
void EvaluateNaturalLog(const Real& x) {
  int e = x.Bytes[0] - 129;
  LoadSignificand(Argument, x, 16 * FractionLimbs - 39);
  if (Argument[FractionLimbs - 1] >= 0x6A0A) { // m >= sqrt 2
    ShiftFixed(Argument, 1);
    ++e;
  }
  CopyFixed(Auxiliary, Argument);
  ++Auxiliary[FractionLimbs];
  --Argument[FractionLimbs];
  bool below = TakeMagnitude(Argument);
  int shift = 16 * FractionLimbs - BitLength(Argument, FixedLimbs());
  ShiftFixed(Argument, -shift);
  DivideFixed(Argument, Argument, Auxiliary);
  OddSeries(Series::ArcTangent, false, shift);
  ++ResultScale;
  ResultNegative = below;
  if (e != 0) {
    MultipleOfLn2(e);
    CombineWithAuxiliary((e < 0) != below);
    ResultNegative = e < 0;
  }
}

// sqrt(Argument * 2^-shift) with shift even.
void EvaluateSquareRoot(const Real& x) {
  int shift = LoadArgument(x);
  if ((shift & 1) != 0) {
    ShiftFixed(Argument, 1);
    --shift;
  }
  SquareRootFixed(ResultValue, Argument);
  ResultScale = -shift / 2;
  ResultNegative = false;
}

void Evaluate(Primitive f, const Real& x) {
  switch (f) {
  case Primitive::SquareRoot:
    EvaluateSquareRoot(x);
    break;
  case Primitive::Sine:
  case Primitive::Cosine:
    EvaluateSine(x, f == Primitive::Cosine);
    break;
  case Primitive::ArcTangent:
    EvaluateArcTangent(x);
    break;
  case Primitive::Exponential:
    EvaluateExponential(x);
    break;
  case Primitive::NaturalLog:
    EvaluateNaturalLog(x);
    break;
  }
}

Real Settle(Primitive f, const Real& x) {
  FractionLimbs = FirstFractionLimbs;
  Evaluate(f, x);
  if (!ResultRoundsAlike()) {
    FractionLimbs = MaxFractionLimbs;
    Evaluate(f, x);
  }
  // The sine and the arc tangent are odd: evaluated for |x|.
  if ((f == Primitive::Sine || f == Primitive::ArcTangent) && IsNegative(x))
    ResultNegative = !ResultNegative;
  return RoundedResult();
}

} // namespace

// A square root that is a Real is found exactly (the rounding test then sees
// only zeros below it); no other lies within 2^-82 of the middle between two.
Real SquareRoot(const Real& x) {
  if (IsZero(x)) return RealZero;
  if (IsNegative(x)) RaiseRunError(RunErrorInvalidOperation);
  return Settle(Primitive::SquareRoot, x);
}

Real Sine(const Real& x) {
  return Settle(Primitive::Sine, x);
}

Real Cosine(const Real& x) {
  return Settle(Primitive::Cosine, x);
}

Real ArcTangent(const Real& x) {
  return Settle(Primitive::ArcTangent, x);
}

Real Exponential(const Real& x) {
  if (x.Bytes[0] >= ExponentialLimit) {
    if (IsNegative(x)) return RealZero;
    RaiseRunError(RunErrorOverflow);
  }
  return Settle(Primitive::Exponential, x);
}

Real NaturalLog(const Real& x) {
  if (!(RealZero < x)) RaiseRunError(RunErrorInvalidOperation);
  return Settle(Primitive::NaturalLog, x);
}
