// engine.h - the expression engine: registers, slots, error codes, preparation,
// reduction and the function step.
//
// All state is global and exists once. An entered line goes through
// EvaluateLine: PrepareExpression, then (with ErrorCode still 0)
// ReduceExpression; the result is the value of the slot SlotCounter names, and
// StoreResult puts it into its registers.
#pragma once

#include <cstdint>

#include "engine/fixed_string.h"
#include "engine/language.h"
#include "engine/real.h"

constexpr int LineCapacity = 50; // InputLine, PreviousLine, ExpressionText
// The coded string has room for the longest coded form of a line of the field:
// an implicit "*" between every two characters, and the wrapping parentheses.
constexpr int WorkCapacity = 80;
static_assert(FieldCapacity + (FieldCapacity - 1) + 2 <= WorkCapacity,
              "the coded form of a full field does not fit WorkString");
constexpr int RegisterCount = 26;
constexpr uint8_t FirstSlotCode = 124;
constexpr uint8_t LastSlotCode = 254;
constexpr int SlotCount = LastSlotCode - FirstSlotCode + 1; // 131

using LineString = FixedString<LineCapacity>;
using WorkText = FixedString<WorkCapacity>;

extern Real RegisterFile[RegisterCount]; // 'A' .. 'Z'
extern Real SlotTable[SlotCount];        // slot code k lives at SlotTable[k - 124]
extern uint16_t SlotCounter;
extern WorkText WorkString;
extern WorkText GroupText;
extern LineString ExpressionText;
extern char TargetRegister; // ' ' or 'A' .. 'Y'
extern Real AngleFactor;
extern Real RangeLimit;
extern uint16_t ErrorCode;

// Error codes raised by the engine (their messages: ErrorMessage).
enum : uint16_t {
  ErrorParentheses = 1,
  ErrorDivisionByZero = 2,
  ErrorLnDomain = 3,
  ErrorTanDomain = 4,
  ErrorLogDomain = 5,
  ErrorArcSinDomain = 7,
  ErrorArcCosDomain = 8,
  ErrorInvalidDomain = 11,
  ErrorOverflow = 13,
  ErrorOutOfRange = 14,
  ErrorInvalidOperation = 15,
  ErrorUnknownCharacter = 16,
  ErrorOperands = 20,
  ErrorNumericSequence = 21,
};

// The message row of an error code (with its two leading blanks), or null for a
// code without one. The text lies in scratch storage, valid until the next call
// or evaluation.
const char* ErrorMessage(uint16_t code);

Real& RegisterOf(char letter); // 'A' .. 'Z'
void ClearRegisters();
void ResetSlots();
uint8_t NewSlot();
uint8_t NewSlotHolding(const Real& value); // a new slot set to value
Real& SlotValue(uint8_t code);
// The way a rule refuses: code into ErrorCode, and false.
bool Refuse(uint16_t code);

void ComputeRangeLimit(); // RangeLimit := e^80
void PrepareExpression();
void ReduceExpression();
void ApplyFunctionWord(uint16_t position);
bool SumExceedsLimit(const Real& a, const Real& b, const Real& limit);
// SumExceedsLimit(ln|p|, ln|q| or, negate, -ln|q|, limit) for p and q not 0:
// told by their exponents and top bits where they tell it, else computed.
// units: the limit as log2 * 128, rounded down.
bool LogsExceedLimit(const Real& p, const Real& q, bool negate, const Real& limit, int units);
constexpr int RangeExponentUnits = 14773;  // 80 (RangeExponent) / ln 2 * 128
constexpr int RangeExponentLogUnits = 809; // ln 80 (RangeExponentLog) / ln 2 * 128
uint16_t FirstPosition(uint16_t p, uint16_t q);

// The value of the evaluation that has just ended without error.
Real ResultOfEvaluation();

// What ENTER does with a line in the engine, called with ErrorCode 0: the line
// with its trailing blanks cut becomes ExpressionText. A blank line is not
// evaluated: it clears Z, and the result is false. Otherwise TargetRegister :=
// blank, PrepareExpression and, with ErrorCode still 0, ReduceExpression;
// afterwards ErrorCode holds the first error, or is 0 with the result in the
// slot taken last. A run-time error of the arithmetic springs the trap in force.
bool EvaluateLine(const char* line, int length);
// Stores the result of the evaluation that has just ended without error in Z
// and, on an assignment line, in TargetRegister's register; returns it.
Real StoreResult();
