// maths_check.cpp - prints the coprocessor functions of platform.h for a table
// of arguments in the x87's 80-bit form, one line each: function, argument,
// result (sign-exponent and significand in hex). The host build's lines are
// the reference for the DOS build's.
#include "tests/dos/check_output.h"

namespace {

using Function = Extended (*)(Extended);

struct Case {
  char Name[5];
  Function Apply;
  Extended Argument;
};

constexpr uint16_t Negative = 0x8000;
constexpr uint16_t Bias = 0x3FFF;
constexpr uint64_t One = 0x8000000000000000ull;

constexpr Extended Power(int exponent, uint64_t significand = One, uint16_t sign = 0) {
  return Extended{significand, static_cast<uint16_t>(sign | (Bias + exponent))};
}

constexpr uint64_t PiQuarter = 0xC90FDAA22168C235ull; // pi/4 = 0.785..., exponent -1
constexpr uint64_t Third = 0xAAAAAAAAAAAAAAABull;     // 1/3 at exponent -2, 2/3 at -1
constexpr uint64_t Digits = 0xD6BF94D5E57A42BCull;    // 1.6777... at exponent 0
// The same to 53 bits, for arguments outside the reduced range: an emulated x87
// that computes in double precision then still has their exact value.
constexpr uint64_t ShortDigits = 0xD6BF94D5E57A4000ull;

// The arguments each function meets in the calculator, ends of the ranges
// included, and for sine and cosine a few far outside the reduced range.
const Case Cases[] = {
    {"SQRT", ExtendedSqrt, Power(1)},
    {"SQRT", ExtendedSqrt, Power(0, Third + 0x4000000000000000ull)},
    {"SQRT", ExtendedSqrt, Power(-130, Digits)},
    {"SQRT", ExtendedSqrt, Power(127, Digits)},
    {"SIN", ExtendedSin, Power(-1, PiQuarter)},
    {"SIN", ExtendedSin, Power(-1, PiQuarter, Negative)},
    {"SIN", ExtendedSin, Power(-2, Third)},
    {"SIN", ExtendedSin, Power(-40, Digits)},
    {"SIN", ExtendedSin, Power(3, ShortDigits)},
    {"SIN", ExtendedSin, Power(40, ShortDigits)},
    {"COS", ExtendedCos, Power(-1, PiQuarter)},
    {"COS", ExtendedCos, Power(-2, Third, Negative)},
    {"COS", ExtendedCos, Power(-40, Digits)},
    {"COS", ExtendedCos, Power(3, ShortDigits)},
    {"ATAN", ExtendedArcTan, Power(0)},
    {"ATAN", ExtendedArcTan, Power(-2, Third, Negative)},
    {"ATAN", ExtendedArcTan, Power(20, Digits)},
    {"ATAN", ExtendedArcTan, Power(-30, Digits)},
    {"EXP", ExtendedExp, Power(0)},
    {"EXP", ExtendedExp, Power(-2, Third, Negative)},
    {"EXP", ExtendedExp, Power(6, 0xC800000000000000ull)},           // 100
    {"EXP", ExtendedExp, Power(6, 0xC800000000000000ull, Negative)}, // -100
    {"EXP", ExtendedExp, Power(6, 0xA000000000000000ull)},           // 80
    {"EXP", ExtendedExp, Power(-35, Digits)},
    {"LN", ExtendedLn, Power(1)},
    {"LN", ExtendedLn, Power(-1, Third)},
    {"LN", ExtendedLn, Power(-128, Digits)},
    {"LN", ExtendedLn, Power(126, Digits)},
    {"LN", ExtendedLn, Power(0, One | 0x800)}, // 1 + 2^-52
};

// Beyond what FSIN takes directly: the result must still be a number from -1 to 1.
const Case LargeCases[] = {
    {"SIN", ExtendedSin, Power(62, Digits)},
    {"SIN", ExtendedSin, Power(70, Digits, Negative)},
    {"COS", ExtendedCos, Power(100, Digits)},
    {"COS", ExtendedCos, Power(1000, Digits)},
};

void Print(const char* kind, const Case& c) {
  Extended result = c.Apply(c.Argument);
  check::Text(kind);
  check::Text(c.Name);
  check::Text(" ");
  check::Hex(c.Argument.SignExponent, 4);
  check::Hex(c.Argument.Significand, 16);
  check::Text(" ");
  check::Hex(result.SignExponent, 4);
  check::Hex(result.Significand, 16);
  check::LineEnd();
}

} // namespace

int ZentroxMain() {
  for (const Case& c : Cases)
    Print("", c);
  for (const Case& c : LargeCases)
    Print("LARGE ", c);
  return 0;
}
