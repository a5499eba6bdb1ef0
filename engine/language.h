// language.h - the facts of the expression language that more than one place
// uses: the length of a line, the function words, the negation mark, the range
// exponent and the angle modes, each defined here once.
#pragma once

#include <cstdint>

#include "engine/real.h"

// The columns of the editor's input field, and the most characters a line typed
// into it can have: its last column is never typed into. The longest line the
// engine is given comes from the field.
constexpr int FieldCapacity = 38;
constexpr int TypedCapacity = FieldCapacity - 1;

// Stands in the work string for a "-" that negates the operand after it.
constexpr char NegationMark = 'N';

// The exponent of the range guards: RangeLimit is e^80, EXP takes arguments up to
// 80 in magnitude, products and quotients stop where their logarithms reach 80.
inline constexpr Real RangeExponent = {{0x87, 0, 0, 0, 0, 0x20}}; // 1.25 * 2^6
// The logarithms the guards and LOG take, as NaturalLog gives them: ln 80, the
// limit of the power guard, and ln 10. (ln RangeLimit is RangeExponent itself.)
inline constexpr Real RangeExponentLog = {{0x83, 0xC4, 0xEB, 0x8F, 0x39, 0x0C}};
inline constexpr Real Ln10 = {{0x82, 0xAB, 0xDD, 0x8D, 0x5D, 0x13}};

enum class Function : uint8_t { Ln, Sqrt, ArcSin, ArcCos, ArcTan, Sin, Cos, Tan, Exp, Log };

// The word's letters stand in the table itself (a pointer is as long as most).
struct FunctionWord {
  char Word[7];
  uint8_t Length;
  Function Kind;
};

// The ten function words, in the order in which a reduced group tests them: the
// inverse functions come before the words they end with, so the longer word wins.
inline constexpr FunctionWord FunctionTable[] = {
    {"LN", 2, Function::Ln},         {"SQRT", 4, Function::Sqrt},
    {"ARCSIN", 6, Function::ArcSin}, {"ARCCOS", 6, Function::ArcCos},
    {"ARCTAN", 6, Function::ArcTan}, {"SIN", 3, Function::Sin},
    {"COS", 3, Function::Cos},       {"TAN", 3, Function::Tan},
    {"EXP", 3, Function::Exp},       {"LOG", 3, Function::Log},
};

constexpr uint32_t LetterBit(char letter) {
  return uint32_t{1} << (letter - 'A');
}

// The function letters, one bit a letter from 'A': every letter of the function
// words, and the negation mark.
inline constexpr uint32_t FunctionLetters = [] {
  uint32_t letters = LetterBit(NegationMark);
  for (const FunctionWord& word : FunctionTable)
    for (int i = 0; i < word.Length; ++i)
      letters |= LetterBit(word.Word[i]);
  return letters;
}();

// An angle mode: its name as the status row shows it, and the AngleFactor that
// converts radians into its unit.
constexpr int AngleModeNameLength = 8;
struct AngleMode {
  char Name[AngleModeNameLength + 1];
  Real Factor;
};

// In the order Alt-M steps through them, from the last back to the first.
inline constexpr AngleMode AngleModes[] = {
    {"DEGREES ", DegreesFactor},
    {"RADIANS ", RealOne},
    {"GRADIANS", GradiansFactor},
};
constexpr int AngleModeCount = sizeof AngleModes / sizeof AngleModes[0];
