// real_text.h - decimal text to Real and Real to the calculator's two number forms.
#pragma once

#include "engine/real.h"

// Converts a well-formed literal (one or more digits, optionally "." and one or
// more digits; the caller checks the form) of at most MaxLiteralLength
// characters to the nearest Real. A value above the largest magnitude raises
// run-time error 205.
constexpr int MaxLiteralLength = 50;
Real RealFromDecimal(const char* text, int length);

constexpr int ScientificWidth = 17;
constexpr int SignificantDigits = 11;
constexpr int MaxFixedWidth = 60; // room for any fixed form of any Real

// The 17-character scientific form: sign or blank, d.dddddddddd, "E", sign, two
// exponent digits. Rounded from the exact decimal expansion, ties away from zero.
void FormatScientific(const Real& x, char out[ScientificWidth]);

// The fixed form with the given decimals (above 11 taken as 11), rounded at that
// decimal or at the 11th significant digit, whichever comes first. Returns the
// number of characters written (no terminator).
int FormatFixed(const Real& x, int decimals, char* out);

// The decimals rule of the result row: -1 means "none" (scientific form), else
// the number of decimals for FormatFixed.
int ResultDecimals(const Real& x);

// The result row's first form of x: the fixed form with ResultDecimals'
// decimals, or the scientific form (a blank first for a value of 0 or more) when
// the rule gives none. Returns the number of characters written, at most
// MaxResultWidth: the fixed form the rule allows is shorter.
constexpr int MaxResultWidth = ScientificWidth;
int FormatResultForm(const Real& x, char out[MaxResultWidth]);
