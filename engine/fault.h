// fault.h - run-time errors of the number type and the handler in force.
//
// Real arithmetic that cannot deliver a result (an overflow, say) calls
// RaiseRunError, which records the code and springs the trap in force. The codes
// are those of the run-time support: 205 floating-point overflow, 206 underflow,
// 207 invalid floating-point operation, 200 division by zero, 204 a malformed
// coded expression (the reducer's defensive checks). A run-time error with no
// trap in force ends the program (FatalRunError).
#pragma once

#include <cstdint>

#include "platform/fault_trap.h"

constexpr uint16_t RunErrorDivisionByZero = 200;
constexpr uint16_t RunErrorMalformedExpression = 204;
constexpr uint16_t RunErrorOverflow = 205;
constexpr uint16_t RunErrorUnderflow = 206;
constexpr uint16_t RunErrorInvalidOperation = 207;

// The floating-point run-time errors (205 to 207), which the calculator shows as
// its own errors 13 to 15.
constexpr bool IsFloatingPointRunError(uint16_t code) {
  return code >= RunErrorOverflow && code <= RunErrorInvalidOperation;
}
constexpr uint16_t ErrorCodeOfRunError(uint16_t code) {
  return static_cast<uint16_t>(code - 192);
}

extern uint16_t RunErrorCode; // 0: no run-time error pending

[[noreturn]] void RaiseRunError(uint16_t code);
