// popup_program.h - the pop-up opened directly, without the resident shell, as
// the DOS test program and its host counterpart both run it.
#pragma once

// A blank screen, fresh registers, then the calculator until ESC.
void RunPopupProgram();
