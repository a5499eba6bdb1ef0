// real_internal.h - the pieces of Real that its conversions and functions share.
#pragma once

#include <cstdint>

#include "engine/real.h"

// A non-zero Real as sign, 40-bit significand (top bit set) and the power of two
// of the significand's last bit.
struct RealParts {
  bool Negative;
  int Exponent;
  uint64_t Significand;
};

RealParts UnpackReal(const Real& x); // x not zero

// The Real nearest to significand * 2^exponent (ties to even), where a set bit
// 0 of the significand may stand for more bits below it. Below the smallest
// magnitude gives 0; above the largest raises run-time error 205.
Real RoundToReal(bool negative, uint64_t significand, int exponent);
