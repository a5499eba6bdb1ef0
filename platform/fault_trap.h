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

// The trap that a fault springs; null: a run-time error ends the program.
inline FaultTrap* FaultTrapInForce = nullptr;

// Runs work with a trap of its own armed and in force. A fault springs the trap
// and recover runs instead, the trap still in force: a fault in recover springs
// it again and recover starts anew, at the same depth of the stack. Afterwards
// the trap in force before is back in force.
template <typename Work, typename Recovery> void RunTrapped(Work work, Recovery recover) {
  FaultTrap trap;
  FaultTrap* const predecessor = FaultTrapInForce;
  FaultTrapInForce = &trap;
  if (ArmFaultTrap(trap) == 0) {
    work();
  } else {
    recover();
  }
  FaultTrapInForce = predecessor;
}
