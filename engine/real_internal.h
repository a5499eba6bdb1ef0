// real_internal.h - the pieces of Real that its conversions and functions share.
#pragma once

#include <cstdint>

#include "engine/real.h"
#include "engine/wide_integer.h"

// Writes the 40-bit significand of x (not zero) into three limbs (the top one
// from 80h to FFh) and returns the power of two of its last bit.
int SignificandOf(const Real& x, Limb* limbs);

// The Real nearest to the significand (n limbs, n >= 3, least significant
// first) * 2^exponent (ties to even), where a set bit 0 may stand for more bits
// below it. Below the smallest magnitude gives 0; above the largest raises
// run-time error 205. The limbs are spent.
Real RoundToReal(bool negative, Limb* significand, int n, int exponent);
