// registers.cpp - the engine's shared state: registers, value slots, the error
// table and the range limit.
#include "engine/engine.h"
#include "engine/fault.h"

Real RegisterFile[RegisterCount] = {};
Real SlotTable[SlotCount] = {};
uint16_t SlotCounter = FirstSlotCode - 1;
WorkText WorkString = {};
WorkText GroupText = {};
LineString ExpressionText = {};
char TargetRegister = ' ';
Real AngleFactor = DegreesFactor;
Real RangeLimit = RealZero;
uint16_t ErrorCode = 0;

namespace {

struct ErrorText {
  uint16_t Code;
  const char* Message;
};

constexpr ErrorText ErrorTable[] = {
    {1, "  PARENTHESES DO NOT MATCH"},
    {2, "  DIVISION BY ZERO"},
    {3, "  LN OUT OF DOMAIN"},
    {4, "  TAN OUT OF DOMAIN"},
    {5, "  LOG OUT OF DOMAIN"},
    {6, "  TANH OUT OF DOMAIN"},
    {7, "  ARCSIN OUT OF DOMAIN"},
    {8, "  ARCCOS OUT OF DOMAIN"},
    {9, "  ARCCOSH OUT OF DOMAIN"},
    {10, "  ARCTANH OUT OF DOMAIN"},
    {11, "  INVALID DOMAIN VALUE"},
    {12, "  TOO MANY PARENTHESES"},
    {13, "  FLOATING POINT OVERFLOW"},
    {14, "  RESULT OUT OF RANGE"},
    {15, "  INVALID FLOATING POINT OPERATION"},
    {16, "  UNKNOWN CHARACTER OR WORD"},
    {17, "  MISSING REGISTER"},
    {20, "  OPERANDS AND OPERATORS DO NOT MATCH"},
    {21, "  NUMERIC SEQUENCE UNFORMATTED"},
};

}  // namespace

const char* ErrorMessage(uint16_t code) {
  for (const ErrorText& entry : ErrorTable)
    if (entry.Code == code) return entry.Message;
  return nullptr;
}

Real& RegisterOf(char letter) { return RegisterFile[letter - 'A']; }

void ClearRegisters() {
  for (Real& r : RegisterFile) r = RealZero;
}

void ResetSlots() { SlotCounter = FirstSlotCode - 1; }

// A well-formed line never comes near the last slot; a malformed coded string
// that would go past it is stopped here rather than writing beyond the table.
uint8_t NewSlot() {
  if (SlotCounter >= LastSlotCode) RaiseRunError(RunErrorMalformedExpression);
  ++SlotCounter;
  return static_cast<uint8_t>(SlotCounter);
}

// Only slots this evaluation has taken hold values it may read.
Real& SlotValue(uint8_t code) {
  if (code < FirstSlotCode || code > SlotCounter) RaiseRunError(RunErrorMalformedExpression);
  return SlotTable[code - FirstSlotCode];
}

void ComputeRangeLimit() { RangeLimit = Exponential(RealFromInteger(80)); }

Real ResultOfEvaluation() { return SlotValue(static_cast<uint8_t>(SlotCounter)); }
