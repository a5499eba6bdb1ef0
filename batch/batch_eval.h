// batch_eval.h - the batch evaluator: lines from standard input, the rows the
// pop-up would write for them on standard output. Shared by the host program
// zentrox-eval and the DOS program ZEVAL.COM; it needs the row console
// (platform/row_console.cpp) in place of the screen console.
#pragma once

// Reads the program's parameters, then evaluates standard input line by line.
// programName goes into the usage text. Returns the exit status: 0, 1 when a line
// was too long for the input field or named no angle mode, 2 for bad parameters.
int RunBatchEvaluation(const char* programName);
