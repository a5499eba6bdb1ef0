// registers.cpp - the engine's shared state: registers, value slots and the
// range limit.
#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/language.h"
#include "platform/portability.h"

Real RegisterFile[RegisterCount] = {};
ScratchStorage Real SlotTable[SlotCount];
uint16_t SlotCounter = FirstSlotCode - 1;
ScratchStorage WorkText WorkString;
ScratchStorage WorkText GroupText;
ScratchStorage LineString ExpressionText;
char TargetRegister = ' ';
Real AngleFactor = DegreesFactor;
Real RangeLimit = RangeLimitValue;
uint16_t ErrorCode = 0;

Real& RegisterOf(char letter) {
  return RegisterFile[letter - 'A'];
}

void ClearRegisters() {
  for (Real& r : RegisterFile)
    r = RealZero;
}

void ResetSlots() {
  SlotCounter = FirstSlotCode - 1;
}

// A well-formed line never comes near the last slot; a malformed coded string
// that would go past it is stopped here rather than writing beyond the table.
uint8_t NewSlot() {
  if (SlotCounter >= LastSlotCode) RaiseRunError(RunErrorMalformedExpression);
  ++SlotCounter;
  return static_cast<uint8_t>(SlotCounter);
}

uint8_t NewSlotHolding(const Real& value) {
  uint8_t code = NewSlot();
  SlotTable[code - FirstSlotCode] = value;
  return code;
}

bool Refuse(uint16_t code) {
  ErrorCode = code;
  return false;
}

// Only slots this evaluation has taken hold values it may read.
Real& SlotValue(uint8_t code) {
  if (code < FirstSlotCode || code > SlotCounter) RaiseRunError(RunErrorMalformedExpression);
  return SlotTable[code - FirstSlotCode];
}

void ComputeRangeLimit() {
  RangeLimit = RangeLimitValue;
}

Real ResultOfEvaluation() {
  return SlotValue(static_cast<uint8_t>(SlotCounter));
}
