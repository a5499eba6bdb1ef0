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
Real OperandAt(int position) {
  if (position < 1 || position > GroupText.Length) Malformed();
  return SlotValue(static_cast<uint8_t>(GroupText.At(position)));
}

bool IsPositive(const Real& x) {
  return !IsZero(x) && !IsNegative(x);
}

// A^X; false with ErrorCode set when the power is refused.
bool ComputePower(const Real& a, const Real& x, Real& result) {
  if (!IsZero(a) && !IsZero(x)) {
    Real lnA = NaturalLog(Absolute(a));
    if (!IsZero(lnA) && SumExceedsLimit(NaturalLog(Absolute(lnA)), NaturalLog(Absolute(x)),
                                        NaturalLog(RangeExponent)))
      return Refuse(ErrorInvalidOperation);
  }
  Real r = IsZero(a) ? RealZero : RealOne;
  if (Absolute(x) < RealFromInteger(PowerLoopLimit)) {
    int32_t n = TruncateToInteger(x);
    if (RealFromInteger(n) == x) {
      if (n < 0) {
        // 1 / 0 would be taken: refused as the division operator refuses it.
        if (IsZero(a)) return Refuse(ErrorDivisionByZero);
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
  result = Exponential(x * NaturalLog(a));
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
    if (!IsZero(a) && !IsZero(b)) {
      Real lnB = NaturalLog(Absolute(b));
      if (SumExceedsLimit(NaturalLog(Absolute(a)), op == '*' ? lnB : -lnB, RangeExponent))
        return Refuse(ErrorInvalidOperation);
    }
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
  Real a = OperandAt(position - 1);
  Real b = OperandAt(position + 1);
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
