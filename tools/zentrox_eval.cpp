// zentrox_eval.cpp - zentrox-eval, the host's batch evaluator: the program's
// arguments become the command tail of a program run on the simulated PC, which
// evaluates standard input as ZEVAL.COM does under DOS.
#include <string>

#include "batch/batch_eval.h"
#include "platform/pc/simulated_pc.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  SimPc::ResetMachine();
  SimPc::ProgramResult result =
      SimPc::RunProgram(tail, [] { return RunBatchEvaluation("zentrox-eval"); });
  return result.ExitCode;
}
