// fault_handler.h - recovery from a run-time error of the number type inside the
// calculator.
#pragma once

// Called in the frame of the fresh pop-up whose trap a run-time error sprang, with
// RunErrorCode set. A floating-point fault (205 to 207) becomes error 13 to 15 of
// a re-entered pop-up; any other error gets the fatal lines. Returns when that
// pop-up has ended, with ErrorCode 0, the console window the whole screen and no
// key waiting.
void FaultHandler();
