// portability.h - the few compiler- and platform-specific macros of portable code.
//
// StartupCode and StartupData mark what only the start-up run needs: the DOS
// build places it at the end of the image, where the resident program no longer
// keeps it. ScreenBufferStorage marks resident storage that needs no initial
// value (the screen buffers): the DOS build lays it over the start-up part,
// which the resident program no longer needs. On the host they mean nothing.
#pragma once

#if defined(ZENTROX_DOS)
#define StartupCode __attribute__((section(".startup.text"), noinline))
#define StartupData __attribute__((section(".startup.data")))
#define ScreenBufferStorage __attribute__((section(".noinit")))
#else
#define StartupCode
#define StartupData
#define ScreenBufferStorage
#endif
