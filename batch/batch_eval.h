// batch_eval.h - the batch evaluator: lines from files or standard input, the
// rows the pop-up would write for them on standard output. Shared by the host
// program zentrox-eval and the DOS program ZEVAL.COM; it needs the row console
// (platform/row_console.cpp) in place of the screen console.
#pragma once

#include "batch/batch_options.h"

// Reads the options among the wordCount words of the command line, then
// evaluates each input word's file in turn (standard input when there is none)
// line by line, registers and angle mode going on from one file to the next.
// Returns the exit status: 0, StatusTrouble when a line was skipped, an input
// could not be read or the rows could not be written (which ends the run), or
// StatusBadCommandLine.
int RunBatchEvaluation(const BatchProgram& program, int wordCount, CommandWord word);
