// wide_integer.h - unsigned integers of many 16-bit limbs for exact number conversions.
//
// Limbs are stored least significant first. Every step works through 32-bit
// intermediates, so nothing here needs 64-bit division.
#pragma once

#include <cstdint>

using Limb = uint16_t;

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
// a := a - b when a >= b; says whether it did.
bool SubtractIfNotLess(Limb* a, const Limb* b, int n);
// The 64 bits from bit position top-63 up to top.
uint64_t LeadingBits(const Limb* a, int n, int top);
// a := a + b, a := a - b, modulo 2^(16 n).
void AddLimbs(Limb* a, const Limb* b, int n);
void SubtractLimbs(Limb* a, const Limb* b, int n);
void ShiftRight(Limb* a, int n, int bits);
// a := bits * 2^position, the bits outside a's n limbs dropped.
void SetBits(Limb* a, int n, uint64_t bits, int position);
// root := the integer square root of value (2 m limbs) in m limbs; says whether
// a remainder is left. m at most MaxRootLimbs.
constexpr int MaxRootLimbs = 13;
bool SquareRootLimbs(Limb* root, const Limb* value, int m);
// The 64 leading bits of a, bit 0 also set when any bit below them is; exponent
// receives the position of their last bit. 0 for zero.
uint64_t LeadingBitsSticky(const Limb* a, int n, int& exponent);
