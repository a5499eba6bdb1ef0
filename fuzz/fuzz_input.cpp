// fuzz_input.cpp - one fuzz input through the engine, as a typed line or as a
// coded string handed straight to the reducer.
//
// The first byte chooses: bit 0 the mode (0 a line, 1 a coded string), bits 1-2
// the angle mode, bit 3 registers preset to awkward values (else all 0). A line
// is cut to the 38 characters of the input field. A coded string gets its slots
// first: the second byte says how many (0 to 131).
#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/fault.h"
#include "engine/language.h"
#include "engine/real_text.h"

namespace {

const char* const AwkwardValues[] = {
    "0",
    "1",
    "-1",
    "0.5",
    "2",
    "100000000000000000000000000000000000000",
    "-60000000000000000000000000000000000",
    "30000000000000000000000000000000000",
    "0.000000000000000000000000000001",
    "80",
    "81",
    "32767",
    "-32765",
    "90",
    "180",
    "-0.5",
    "10",
    "3.14159265358979",
    "1.05",
    "0.1",
    "-80",
    "55406223843935100525711733958316613",
    "45",
    "-2",
    "1000",
};
constexpr int AwkwardCount = sizeof AwkwardValues / sizeof AwkwardValues[0];

Real ValueOf(const char* text) {
  bool negative = text[0] == '-';
  if (negative) ++text;
  int length = 0;
  while (text[length] != 0)
    ++length;
  Real x = RealFromDecimal(text, length);
  return negative ? Negate(x) : x;
}

Real Awkward[AwkwardCount];
Real Limit;
bool Prepared = false;

// The values and e^80 once, so the inputs run at the speed of the engine.
void PrepareValues() {
  if (Prepared) return;
  for (int i = 0; i < AwkwardCount; ++i)
    Awkward[i] = ValueOf(AwkwardValues[i]);
  ComputeRangeLimit();
  Limit = RangeLimit;
  Prepared = true;
}

void PresetRegisters(bool awkward) {
  ClearRegisters();
  if (!awkward) return;
  for (int i = 0; i < RegisterCount; ++i)
    RegisterFile[i] = Awkward[i % AwkwardCount];
}

void SetAngleMode(uint8_t mode) {
  AngleFactor = mode == 0 ? RealOne : mode == 2 ? GradiansFactor : DegreesFactor;
}

[[noreturn]] void Finding(const char* what, uint16_t code) {
  std::fprintf(stderr, "engine fuzz finding: %s (code %u)\n", what, code);
  std::abort();
}

// Which run-time errors may end an evaluation. A line ends only through an
// overflow of a sum (the guards leave it to the arithmetic); a coded string from
// nowhere may also be malformed.
void CheckRunError(bool coded) {
  uint16_t code = RunErrorCode;
  if (code == RunErrorOverflow) return;
  if (coded && code == RunErrorMalformedExpression) return;
  Finding(coded ? "run-time error on a coded string" : "run-time error on a line", code);
}

void CheckSuccess() {
  if (WorkString.Length != 1 || static_cast<uint8_t>(WorkString.At(1)) != SlotCounter)
    Finding("result is not the last slot", SlotCounter);
  if (SlotCounter < FirstSlotCode || SlotCounter > LastSlotCode)
    Finding("slot counter out of range", SlotCounter);
}

bool Evaluating = false;
bool Coded = false;

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return;
  uint8_t flags = data[0];
  ++data;
  --size;
  Coded = (flags & 1) != 0;
  PrepareValues();
  RangeLimit = Limit;
  PresetRegisters((flags & 8) != 0);
  SetAngleMode(static_cast<uint8_t>((flags >> 1) & 3));
  ErrorCode = 0;
  RunErrorCode = 0;
  TargetRegister = ' ';

  const char* line = reinterpret_cast<const char*>(data);
  int length = size < static_cast<size_t>(FieldCapacity) ? static_cast<int>(size) : FieldCapacity;
  if (Coded) {
    ResetSlots();
    int slots = size > 0 ? data[0] % (SlotCount + 1) : 0;
    if (size > 0) {
      ++data;
      --size;
    }
    for (int k = 0; k < slots; ++k)
      SlotValue(NewSlot()) = Awkward[k % AwkwardCount];
    WorkString.Assign(reinterpret_cast<const char*>(data),
                      static_cast<int>(size < WorkCapacity ? size : WorkCapacity));
  }

  bool evaluated = true; // false for a blank line, where the pop-up clears Z instead
  bool finished = true;
  RunTrapped(
      [&] {
        Evaluating = true;
        if (Coded) {
          ReduceExpression();
        } else {
          evaluated = EvaluateLine(line, length);
        }
        Evaluating = false;
      },
      [&] {
        if (!Evaluating) Finding("trap sprung outside the evaluation", RunErrorCode);
        Evaluating = false;
        CheckRunError(Coded);
        RunErrorCode = 0;
        finished = false;
      });
  if (finished && evaluated && ErrorCode == 0) {
    CheckSuccess();
    StoreResult();
  }
}

// No trap is ever missing while the engine runs; should one be, that is a finding.
void FatalRunError(uint16_t code) {
  Finding("run-time error without a trap", code);
}
