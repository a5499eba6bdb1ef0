// zeval.cpp - ZEVAL.COM, the batch evaluator on DOS: lines from standard input,
// the rows the pop-up would show for them on standard output.
#include "batch/batch_eval.h"

int ZentroxMain() {
  return RunBatchEvaluation("ZEVAL");
}
