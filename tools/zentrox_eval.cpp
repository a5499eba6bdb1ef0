// zentrox_eval.cpp - zentrox-eval, the host's batch evaluator: a program run on
// the simulated PC that evaluates its files, or standard input, as ZEVAL.COM
// does under DOS. Its words are the host program's arguments, whole, rather
// than a DOS command tail of at most 127 characters. ZENTROX_VERSION is the
// project's version, given by the build.
#include <cstring>

#include "batch/batch_eval.h"
#include "platform/pc/simulated_pc.h"

namespace {

int ArgumentCount = 0;
char** Arguments = nullptr;

// Argument n as ParameterText gives word n.
int ArgumentText(int n, char* text, int capacity) {
  int length = n >= 1 && n <= ArgumentCount ? static_cast<int>(std::strlen(Arguments[n])) : 0;
  if (length > capacity) length = capacity;
  std::memcpy(text, n >= 1 && n <= ArgumentCount ? Arguments[n] : "", static_cast<size_t>(length));
  if (length < capacity) text[length] = '\0';
  return length;
}

} // namespace

int main(int argc, char** argv) {
  ArgumentCount = argc - 1;
  Arguments = argv;
  SimPc::ResetMachine();
  SimPc::ProgramResult result = SimPc::RunProgram("", [] {
    return RunBatchEvaluation(BatchProgram{"zentrox-eval", false, ZENTROX_VERSION}, ArgumentCount,
                              ArgumentText);
  });
  return result.ExitCode;
}
