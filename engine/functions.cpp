// functions.cpp - ApplyFunctionWord: the function word in front of a reduced
// group, with the domain tests that keep the arithmetic away from its faults.
#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/language.h"
#include "platform/portability.h"

namespace {

bool WordEndsBefore(const FunctionWord& word, int position) {
  if (position - word.Length < 1) return false;
  for (int i = 0; i < word.Length; ++i)
    if (WorkString.At(position - word.Length + i) != word.Word[i]) return false;
  return true;
}

// sqrt(1 - x^2) for |x| <= 1.
Real CoSide(const Real& x) {
  return SquareRoot(RealOne - x * x);
}

Real PrincipalArcSin(const Real& x) {
  if (x == RealOne) return RealHalfPi;
  if (x == -RealOne) return -RealHalfPi;
  return ArcTangent(x / CoSide(x));
}

Real PrincipalArcCos(const Real& x) {
  if (IsZero(x)) return RealHalfPi;
  Real angle = ArcTangent(CoSide(x) / x);
  return IsNegative(x) ? angle + RealPi : angle;
}

bool ComputeTangent(const Real& radians, Real& result) {
  Real c = Cosine(radians);
  if (IsZero(c)) return Refuse(ErrorTanDomain);
  Real s = Sine(radians);
  if (IsZero(s)) {
    result = RealZero;
    return true;
  }
  // ln RangeLimit is 80 (RangeExponent), exactly.
  if (LogsExceedLimit(s, c, true, RangeExponent, RangeExponentUnits)) return Refuse(ErrorTanDomain);
  result = s / c;
  return true;
}

// f(x); false with ErrorCode set when x lies outside the domain.
bool Compute(Function f, const Real& x, Real& result) {
  Real angle; // an inverse function's angle in radians, turned into the mode's unit
  switch (f) {
  case Function::Ln:
  case Function::Log:
    if (!(x > RealZero)) return Refuse(f == Function::Ln ? ErrorLnDomain : ErrorLogDomain);
    result = NaturalLog(x);
    if (f == Function::Log) result = result / Ln10;
    return true;
  case Function::Sqrt:
    if (IsNegative(x)) return Refuse(ErrorInvalidOperation);
    result = SquareRoot(x);
    return true;
  case Function::ArcSin:
  case Function::ArcCos:
    if (Absolute(x) > RealOne)
      return Refuse(f == Function::ArcSin ? ErrorArcSinDomain : ErrorArcCosDomain);
    angle = f == Function::ArcSin ? PrincipalArcSin(x) : PrincipalArcCos(x);
    break;
  case Function::ArcTan:
    angle = ArcTangent(x);
    break;
  case Function::Sin:
  case Function::Cos:
  case Function::Tan: {
    Real radians = x / AngleFactor;
    if (f == Function::Tan) return ComputeTangent(radians, result);
    result = f == Function::Sin ? Sine(radians) : Cosine(radians);
    return true;
  }
  case Function::Exp:
    if (Absolute(x) > RangeExponent) return Refuse(ErrorInvalidOperation);
    result = Exponential(x);
    return true;
  default:
    return true;
  }
  result = angle * AngleFactor;
  return true;
}

} // namespace

// Not inlined into the reduction: its frame would join the deepest chain of
// frames on the calculator's stack (and its code is smaller apart).
NotInlined void ApplyFunctionWord(uint16_t position) {
  if (position < 1 || position > WorkString.Length) RaiseRunError(RunErrorMalformedExpression);
  Real& slot = SlotValue(static_cast<uint8_t>(WorkString.At(position)));
  for (const FunctionWord& word : FunctionTable) {
    if (!WordEndsBefore(word, position)) continue;
    Real value;
    if (!Compute(word.Kind, slot, value)) return;
    slot = value;
    WorkString.Delete(position - word.Length, word.Length);
    return;
  }
}
