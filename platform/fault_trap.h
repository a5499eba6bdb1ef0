// fault_trap.h - the trap through which an arithmetic fault abandons a computation.
//
// A trap is armed with ArmFaultTrap in the frame that is to regain control; it
// returns 0 when armed and non-zero when a fault sprang it. The frame that armed
// the trap must still be live when it springs. There are no C++ exceptions in
// the DOS build, so this is GCC's (and clang's) light setjmp.
#pragma once

using FaultTrap = void* [5];

#define ArmFaultTrap(trap) __builtin_setjmp(trap)

[[noreturn]] inline void SpringFaultTrap(FaultTrap& trap) {
  __builtin_longjmp(trap, 1);
}
