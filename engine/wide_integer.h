// wide_integer.h - unsigned integers of many 16-bit limbs for exact number conversions
// and the functions of Real.
//
// Limbs are stored least significant first. Every step works through 32-bit
// intermediates, so nothing here needs 64-bit division.
#pragma once

#include <cstdint>

using Limb = uint16_t;

// The storage of the wide-integer work of one operation at a time, shared by
// the conversions between text and Real and the functions of Real: neither
// calls the other, and each writes what it reads before reading it. Each lays
// its numbers and digits out in it with constant offsets.
constexpr int WorkLimbs = 119;
union WorkSpace {
  Limb Limbs[WorkLimbs];
  uint8_t Bytes[2 * WorkLimbs];
};
extern WorkSpace Work;

void ClearLimbs(Limb* a, int n);
// a := a * factor + addend; the carry out of the top limb is lost.
void MultiplySmall(Limb* a, int n, uint16_t factor, uint16_t addend);
// a := a / divisor; returns the remainder.
uint16_t DivideSmall(Limb* a, int n, uint16_t divisor);
// acc := acc + b * factor * 2^(16 * offset), within acc's n limbs.
void AddScaled(Limb* acc, int n, const Limb* b, int bLength, uint16_t factor, int offset);
// Number of significant bits (0 for zero).
int BitLength(const Limb* a, int n);
bool LimbBit(const Limb* a, int n, int position); // false beyond the top
void ShiftLeft(Limb* a, int n, int bits);
// Long division of u (n limbs, and a limb of room above them that is 0) by v (m
// limbs, m <= n, the top one not 0, and a limb of room above them): afterwards
// u[m .. n] is the quotient and u[0 .. m - 1] is 0 exactly when nothing
// remains. v is spent.
void DivideLimbs(Limb* u, int n, Limb* v, int m);
// a := a + b (a - b when subtract) and -a, modulo 2^(16 n).
void AddLimbs(Limb* a, const Limb* b, int n, bool subtract = false);
void NegateLimbs(Limb* a, int n);
void ShiftRight(Limb* a, int n, int bits);
