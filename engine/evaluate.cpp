// evaluate.cpp - an entered line through the engine, and its result stored: the
// one road that the pop-up, the batch evaluator and the tests take.
#include "engine/engine.h"

bool EvaluateLine(const char* line, int length) {
  while (length > 0 && line[length - 1] == ' ')
    --length;
  ExpressionText.Assign(line, length);
  if (ExpressionText.Length == 0) {
    RegisterOf('Z') = RealZero;
    return false;
  }
  TargetRegister = ' ';
  PrepareExpression();
  if (ErrorCode == 0) ReduceExpression();
  return true;
}

Real StoreResult() {
  Real result = ResultOfEvaluation();
  if (TargetRegister != ' ') RegisterOf(TargetRegister) = result;
  RegisterOf('Z') = result;
  return result;
}
