// fault.cpp - raising a run-time error through the trap in force.
#include "engine/fault.h"

#include "platform/platform.h"

uint16_t RunErrorCode = 0;

void RaiseRunError(uint16_t code) {
  RunErrorCode = code;
  if (FaultTrapInForce == nullptr) FatalRunError(code);
  SpringFaultTrap(*FaultTrapInForce);
}
