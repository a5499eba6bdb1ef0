// registers.cpp - the engine's shared state: registers, value slots, the error
// table and the range limit.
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
Real RangeLimit = RealZero;
uint16_t ErrorCode = 0;

namespace {

// Each entry: its code in one byte, then the message without its two leading
// blanks, ended by a zero, or by DomainEnd where it goes on with DomainText. A
// zero code ends the table. Kept as one string, without a pointer an entry.
#define DomainEnd "\x01"
constexpr char DomainText[] = " OUT OF DOMAIN";
constexpr char ErrorTable[] = "\x01"
                              "PARENTHESES DO NOT MATCH\0"
                              "\x02"
                              "DIVISION BY ZERO\0"
                              "\x03"
                              "LN" DomainEnd "\x04"
                              "TAN" DomainEnd "\x05"
                              "LOG" DomainEnd "\x06"
                              "TANH" DomainEnd "\x07"
                              "ARCSIN" DomainEnd "\x08"
                              "ARCCOS" DomainEnd "\x09"
                              "ARCCOSH" DomainEnd "\x0A"
                              "ARCTANH" DomainEnd "\x0B"
                              "INVALID DOMAIN VALUE\0"
                              "\x0C"
                              "TOO MANY PARENTHESES\0"
                              "\x0D"
                              "FLOATING POINT OVERFLOW\0"
                              "\x0E"
                              "RESULT OUT OF RANGE\0"
                              "\x0F"
                              "INVALID FLOATING POINT OPERATION\0"
                              "\x10"
                              "UNKNOWN CHARACTER OR WORD\0"
                              "\x11"
                              "MISSING REGISTER\0"
                              "\x14"
                              "OPERANDS AND OPERATORS DO NOT MATCH\0"
                              "\x15"
                              "NUMERIC SEQUENCE UNFORMATTED\0";

// The message being shown, as ErrorMessage expands it.
ScratchStorage char MessageText[2 + sizeof "OPERANDS AND OPERATORS DO NOT MATCH"];

} // namespace

const char* ErrorMessage(uint16_t code) {
  for (const char* at = ErrorTable; *at != 0;) {
    uint8_t entry = static_cast<uint8_t>(*at++);
    if (entry == code) {
      char* out = MessageText;
      *out++ = ' ';
      *out++ = ' ';
      for (;;) {
        char c = *at++;
        if (c == DomainEnd[0]) {
          at = DomainText;
          continue;
        }
        *out++ = c;
        if (c == 0) return MessageText;
      }
    }
    while (static_cast<uint8_t>(*at++) >= ' ') {
    }
  }
  return nullptr;
}
#undef DomainEnd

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

// Not inlined into the pop-up: the DOS build aligns the temporary of the result to
// 16 bytes, and the pop-up's frame, on the calculator's stack, would be aligned too.
NotInlined void ComputeRangeLimit() {
  RangeLimit = Exponential(RangeExponent);
}

Real ResultOfEvaluation() {
  return SlotValue(static_cast<uint8_t>(SlotCounter));
}
