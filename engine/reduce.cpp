// reduce.cpp - ReduceExpression: evaluates the coded WorkString one innermost
// group at a time, and the range guard the operators share.
//
// The coded string comes from PrepareExpression, whose rules make every operator
// stand between two slot codes. The reducer still checks each operand it reads,
// and a string that is not of that form ends with run-time error 204, so no
// string whatever makes it read or write outside the slot table.
#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/language.h"

namespace {

constexpr int32_t PowerLoopLimit = 32767;

[[noreturn]] void Malformed() {
  RaiseRunError(RunErrorMalformedExpression);
}

// The value of the slot whose code stands at position in GroupText.
const Real& OperandAt(int position) {
  if (position < 1 || position > GroupText.Length) Malformed();
  return SlotValue(static_cast<uint8_t>(GroupText.At(position)));
}

bool IsPositive(const Real& x) {
  return !IsZero(x) && !IsNegative(x);
}

// A^X; false with ErrorCode set when the power is refused.
bool ComputePower(const Real& a, const Real& x, Real& result) {
  // ln|A| is held in result until the power is known: no Real more in the frame
  // of the reduction.
  Real& lnA = result;
  lnA = RealZero;
  if (!IsZero(a) && !IsZero(x)) {
    lnA = NaturalLog(Absolute(a));
    if (!IsZero(lnA) && LogsExceedLimit(lnA, x, false, RangeExponentLog, RangeExponentLogUnits))
      return Refuse(ErrorInvalidOperation);
  }
  Real r = IsZero(a) ? RealZero : RealOne;
  if (Absolute(x) < RealFromInteger(PowerLoopLimit)) {
    int32_t n = TruncateToInteger(x);
    if (RealFromInteger(n) == x) {
      if (IsZero(lnA)) { // a is 0, 1 or -1 (or x is 0): the loop's products at once
        if (n < 0 && IsZero(a)) return Refuse(ErrorDivisionByZero);
        if ((n & 1) != 0) r = a;
      } else if (n < 0) {
        Real inverse = RealOne / a;
        for (int32_t i = n; i < 0; ++i)
          r = inverse * r;
      } else {
        for (int32_t i = 0; i < n; ++i)
          r = r * a;
      }
      result = r;
      return true;
    }
  }
  if (!IsPositive(a)) return Refuse(ErrorInvalidDomain);
  result = Exponential(x * lnA);
  return true;
}

// a op b into result; false with ErrorCode set when a rule refuses it.
bool ComputeOperator(char op, const Real& a, const Real& b, Real& result) {
  switch (op) {
  case '^':
    return ComputePower(a, b, result);
  case '*':
  case '/':
    if (op == '/' && IsZero(b)) return Refuse(ErrorDivisionByZero);
    if (!IsZero(a) && !IsZero(b) &&
        LogsExceedLimit(a, b, op == '/', RangeExponent, RangeExponentUnits))
      return Refuse(ErrorInvalidOperation);
    result = op == '*' ? a * b : a / b;
    return true;
  default: // '+' or '-'
    if (SumExceedsLimit(a, op == '+' ? b : -b, RangeLimit)) return Refuse(ErrorInvalidOperation);
    result = op == '+' ? a + b : a - b;
    return true;
  }
}

// Replaces "a op b" at position (of op) in GroupText by one new slot.
bool ReduceOperator(int position) {
  const Real& a = OperandAt(position - 1);
  const Real& b = OperandAt(position + 1);
  Real value;
  if (!ComputeOperator(GroupText.At(position), a, b, value)) return false;
  GroupText.Set(position - 1, static_cast<char>(NewSlotHolding(value)));
  GroupText.Delete(position, 2);
  return true;
}

// Every negation mark with the operand after it becomes one slot.
void NegationPass() {
  for (int n = GroupText.Find(NegationMark); n != 0; n = GroupText.Find(NegationMark)) {
    GroupText.Set(n, static_cast<char>(NewSlotHolding(Negate(OperandAt(n + 1)))));
    GroupText.Delete(n + 1, 1);
  }
}

bool PowerPass() {
  for (int p = GroupText.Find('^'); p != 0; p = GroupText.Find('^'))
    if (!ReduceOperator(p)) return false;
  return true;
}

bool LeftToRightPass(char first, char second) {
  for (;;) {
    int p = FirstPosition(static_cast<uint16_t>(GroupText.Find(first)),
                          static_cast<uint16_t>(GroupText.Find(second)));
    if (p == 0) return true;
    if (!ReduceOperator(p)) return false;
  }
}

// Reduces GroupText, "(" ... ")", to "(" + the code of its value + ")".
bool ReduceGroup() {
  if (GroupText.Length == 3) {
    GroupText.Set(2, static_cast<char>(NewSlotHolding(OperandAt(2))));
    return true;
  }
  NegationPass();
  return PowerPass() && LeftToRightPass('*', '/') && LeftToRightPass('+', '-');
}

} // namespace

bool SumExceedsLimit(const Real& a, const Real& b, const Real& limit) {
  Real absA = Absolute(a);
  Real absB = Absolute(b);
  if (absA < limit && absB < limit) {
    bool sameSign = (IsPositive(a) && IsPositive(b)) || (IsNegative(a) && IsNegative(b));
    return sameSign && absA > limit - absB;
  }
  return a + b > limit;
}

namespace {

// log2|x| * 128 lies within 7 of LogMiddle(x), x not 0: the exponent, and the
// top 7 fraction bits f (log2(1 + f) lies from f to f + 0.0861, and f below
// the next of them).
int LogMiddle(const Real& x) {
  return 128 * (x.Bytes[0] - 129) + (x.Bytes[5] & 0x7F) + 6;
}

int Magnitude(int x) {
  return x < 0 ? -x : x;
}

} // namespace

// SumExceedsLimit(a, b, L) is |a + b| > L when |a| and |b| lie within L (the
// sum of two of a sign, and less than L for opposite signs). Told from the
// middles when they tell it by a unit at least (0.0054 in the natural
// logarithm, far above the rounding of the logarithms and of the guard's sums).
bool LogsExceedLimit(const Real& p, const Real& q, bool negate, const Real& limit, int units) {
  int a = LogMiddle(p);
  int b = negate ? -LogMiddle(q) : LogMiddle(q);
  if (Magnitude(a) < units - 8 && Magnitude(b) < units - 8) {
    int sum = Magnitude(a + b); // within 14 of |a + b|
    if (sum < units - 15) return false;
    if (sum > units + 16) return true;
  }
  Real lnQ = NaturalLog(Absolute(q));
  return SumExceedsLimit(NaturalLog(Absolute(p)), negate ? -lnQ : lnQ, limit);
}

uint16_t FirstPosition(uint16_t p, uint16_t q) {
  if (p == 0 || q == 0) return p > q ? p : q;
  return p < q ? p : q;
}

void ReduceExpression() {
  for (int close = WorkString.Find(')'); close != 0; close = WorkString.Find(')')) {
    int open = close - 1;
    while (open >= 1 && WorkString.At(open) != '(')
      --open;
    if (open < 1) Malformed();
    GroupText.Assign(&WorkString.Chars[open - 1], close - open + 1);
    if (!ReduceGroup()) return;
    // Whatever the group held, it must have come down to the slot just taken.
    if (GroupText.Length != 3 || static_cast<uint8_t>(GroupText.At(2)) != SlotCounter) Malformed();
    WorkString.Set(open, GroupText.At(2));
    WorkString.Delete(open + 1, close - open);
    ApplyFunctionWord(static_cast<uint16_t>(open));
    if (ErrorCode != 0) return;
  }
  if (WorkString.Length != 1 || SlotCounter < FirstSlotCode ||
      static_cast<uint8_t>(WorkString.At(1)) != SlotCounter)
    Malformed();
}
