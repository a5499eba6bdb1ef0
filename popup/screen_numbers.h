// screen_numbers.h - the numbers on a saved text screen: where each stands, and
// the text the calculator reads as its value.
//
// A number is a run of digits, with at most one "." between two of its digits;
// a "-" directly before it belongs to it unless a digit, a letter or a "." stands
// directly before that "-"; a "," between groups of exactly three digits, after
// a first run of one to three digits, separates thousands; an exponent part
// directly after it ("E" or "e", "+" or "-", one to three digits) belongs to it.
// Digits that touch letters still make a number; a number never goes on from
// one row to the next.
#pragma once

#include <cstdint>

#include "engine/engine.h"

// Cells of the screen, counted from 0 at the upper left, row by row.
struct ScreenNumber {
  int Start;  // the first cell, its "-" if it has one
  int Length; // in cells; 0: no number
};

// The first number that starts at cell `from` or after it, in reading order, or
// one of Length 0. `from` is the start of a row or the cell behind a number, so
// that numbers are found alike however the screen is walked.
ScreenNumber FindScreenNumber(const uint16_t* cells, int from);

// What the calculator reads as the number's value, appended to text: without an
// exponent, the number as it stands with the separators dropped. The calculator
// has no exponent notation, so a number with one becomes a power of ten in
// parentheses, a negative exponent as a division ("1.5E+03" is "(1.5*10^3)",
// "-2.5e-05" is "(-2.5/10^5)"), without the fraction's trailing zeros and the
// exponent's leading ones: its value wherever the calculator can compute the
// power, an error beyond, never another value.
void AppendNumberText(const uint16_t* cells, ScreenNumber number, LineString& text);
