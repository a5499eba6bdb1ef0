// enter_line.h - what ENTER does with the edited line, after its new line: the
// one step that the pop-up and the batch evaluator share.
#pragma once

// The line with its trailing blanks cut goes to the engine, or a blank line
// clears Z. On success the result is stored and shown and ErrorCode is 0;
// otherwise ErrorCode holds the error, for ShowError at the next line start.
void EvaluateEnteredLine(const char* line, int length);
