// zeval.cpp - ZEVAL.COM, the batch evaluator on DOS: the words of its command
// tail are its options and files, the rows the pop-up would show for their
// lines go to standard output.
#include "batch/batch_eval.h"
#include "platform/platform.h"

namespace {

// The words of the command tail, copied before anything is evaluated: the
// start-up code that reads them (ParameterText) lies under the engine's scratch
// storage, which the first evaluation writes over. A tail holds at most 127
// characters, so at most 64 words.
constexpr int TailCapacity = 127;
constexpr int MaxWords = 64;
char WordText[TailCapacity + MaxWords]; // each word with its terminating zero
int WordStart[MaxWords];
int WordCount = 0;

void CopyWords() {
  int used = 0;
  int count = ParameterCount();
  for (int n = 1; n <= count && n <= MaxWords; ++n) {
    WordStart[WordCount++] = used;
    used += ParameterText(n, WordText + used, static_cast<int>(sizeof WordText) - used - 1);
    WordText[used++] = '\0';
  }
}

// Word n of the copy, as ParameterText gives it.
int CopiedWord(int n, char* text, int capacity) {
  const char* word = n >= 1 && n <= WordCount ? WordText + WordStart[n - 1] : "";
  int length = 0;
  while (word[length] != '\0' && length < capacity) {
    text[length] = word[length];
    ++length;
  }
  if (length < capacity) text[length] = '\0';
  return length;
}

} // namespace

int ZentroxMain() {
  CopyWords();
  return RunBatchEvaluation(BatchProgram{"ZEVAL", true}, WordCount, CopiedWord);
}
