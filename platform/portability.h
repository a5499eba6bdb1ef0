// portability.h - the few compiler- and platform-specific macros of portable code.
//
// StartupCode and StartupData mark what only the start-up run needs: the DOS
// build places it at the end of the image, where the resident program no longer
// keeps it; StartupTailCode is the part of it that still runs once the hook is
// in vector 16h, kept clear of the calculator's stack. ScreenBufferStorage
// marks resident storage that needs no initial value (the screen buffers): the
// DOS build lays it over the start-up part, which the resident program no
// longer needs. HelpScreenStorage is the help page's copy of the calculator's
// window (the number picker's too), and ScratchStorage the scratch storage of
// the engine and of the number picker, written afresh by each evaluation,
// conversion or pick before it is read and dead between them: the help page and
// the picker are shown between two lines, so the DOS build lays the two over
// each other. NotInlined keeps a function out of its callers where that keeps their
// stack frames small. On the host they mean nothing.
#pragma once

#if defined(ZENTROX_DOS)
#define StartupCode __attribute__((section(".startup.text"), noinline))
#define StartupData __attribute__((section(".startup.data")))
#define StartupTailCode __attribute__((section(".startup.tail"), noinline))
#define ScreenBufferStorage __attribute__((section(".noinit")))
#define HelpScreenStorage __attribute__((section(".noinit.help")))
#define ScratchStorage __attribute__((section(".noinit.scratch")))
#define NotInlined __attribute__((noinline))
#else
#define StartupCode
#define StartupData
#define StartupTailCode
#define ScreenBufferStorage
#define HelpScreenStorage
#define ScratchStorage
#define NotInlined
#endif
