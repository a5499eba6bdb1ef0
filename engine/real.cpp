// real.cpp - the arithmetic of Real on integer significands, rounded to nearest even.
#include "engine/real.h"

#include "engine/fault.h"
#include "engine/real_internal.h"

namespace {

constexpr int ExponentBias = 129;
constexpr int FractionBits = 39;
constexpr uint64_t HiddenBit = uint64_t(1) << FractionBits;

} // namespace

RealParts UnpackReal(const Real& x) {
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i)
    fraction = fraction << 8 | x.Bytes[i];
  RealParts p;
  p.Negative = (x.Bytes[5] & 0x80) != 0;
  p.Exponent = int(x.Bytes[0]) - ExponentBias - FractionBits;
  p.Significand = (fraction & (HiddenBit - 1)) | HiddenBit;
  return p;
}

Real RoundToReal(bool negative, uint64_t significand, int exponent) {
  if (significand == 0) return RealZero;
  while ((significand >> 63) == 0) {
    significand <<= 1;
    --exponent;
  }
  // Keep the top 40 bits; the 24 below decide the rounding (bit 0 may carry a
  // sticky bit from the caller).
  uint64_t kept = significand >> 24;
  uint32_t rest = uint32_t(significand & 0xFFFFFF);
  constexpr uint32_t Half = 0x800000;
  if (rest > Half || (rest == Half && (kept & 1) != 0)) ++kept;
  exponent += 24;
  if (kept >> 40) {
    kept >>= 1;
    ++exponent;
  }
  int biased = exponent + FractionBits + ExponentBias;
  if (biased < 1) return RealZero;
  if (biased > 255) RaiseRunError(RunErrorOverflow);
  Real r;
  r.Bytes[0] = uint8_t(biased);
  for (int i = 1; i <= 5; ++i) {
    r.Bytes[i] = uint8_t(kept);
    kept >>= 8;
  }
  r.Bytes[5] = (r.Bytes[5] & 0x7F) | (negative ? 0x80 : 0);
  return r;
}

bool SameBits(const Real& a, const Real& b) {
  for (int i = 0; i < 6; ++i)
    if (a.Bytes[i] != b.Bytes[i]) return false;
  return true;
}

Real Negate(const Real& x) {
  if (IsZero(x)) return RealZero;
  Real r = x;
  r.Bytes[5] ^= 0x80;
  return r;
}

Real Absolute(const Real& x) {
  return IsNegative(x) ? Negate(x) : x;
}

bool RealEqual(const Real& a, const Real& b) {
  return (IsZero(a) && IsZero(b)) || SameBits(a, b);
}

namespace {

// Orders magnitudes: exponent byte first, then the fraction from the top.
int CompareMagnitude(const Real& a, const Real& b) {
  if (a.Bytes[0] != b.Bytes[0]) return a.Bytes[0] < b.Bytes[0] ? -1 : 1;
  if (IsZero(a)) return 0;
  for (int i = 5; i >= 1; --i) {
    int x = a.Bytes[i] & (i == 5 ? 0x7F : 0xFF);
    int y = b.Bytes[i] & (i == 5 ? 0x7F : 0xFF);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

} // namespace

bool RealLess(const Real& a, const Real& b) {
  bool na = IsNegative(a), nb = IsNegative(b);
  if (na != nb) return na;
  int c = CompareMagnitude(a, b);
  return na ? c > 0 : c < 0;
}

Real Add(const Real& a, const Real& b) {
  if (IsZero(a)) return b;
  if (IsZero(b)) return a;
  RealParts x = UnpackReal(a), y = UnpackReal(b);
  if (CompareMagnitude(a, b) < 0) {
    RealParts t = x;
    x = y;
    y = t;
  }
  // Room above for a carry and 23 guard bits below; what is shifted out of the
  // smaller operand is kept as a sticky bit in bit 0.
  uint64_t big = x.Significand << 23;
  uint64_t small = y.Significand << 23;
  int shift = x.Exponent - y.Exponent;
  if (shift > 0) {
    if (shift > 62) {
      small = 1;
    } else {
      bool lost = (small & ((uint64_t(1) << shift) - 1)) != 0;
      small = (small >> shift) | (lost ? 1 : 0);
    }
  }
  uint64_t sum = x.Negative == y.Negative ? big + small : big - small;
  return RoundToReal(x.Negative, sum, x.Exponent - 23);
}

Real Subtract(const Real& a, const Real& b) {
  return Add(a, Negate(b));
}

Real Multiply(const Real& a, const Real& b) {
  if (IsZero(a) || IsZero(b)) return RealZero;
  RealParts x = UnpackReal(a), y = UnpackReal(b);
  // The 80-bit product as x * yHigh * 2^20 + x * yLow, each part 60 bits wide;
  // the top 64 bits of it go on, the lowest 16 as a sticky bit.
  uint64_t high = x.Significand * (y.Significand >> 20);
  uint64_t low = x.Significand * (y.Significand & 0xFFFFF);
  uint64_t top = (high << 4) + (low >> 16);
  if ((low & 0xFFFF) != 0) top |= 1;
  return RoundToReal(x.Negative != y.Negative, top, x.Exponent + y.Exponent + 16);
}

Real Divide(const Real& a, const Real& b) {
  if (IsZero(b)) RaiseRunError(RunErrorDivisionByZero);
  if (IsZero(a)) return RealZero;
  RealParts x = UnpackReal(a), y = UnpackReal(b);
  // Long division, one quotient bit a step: 64 bits of x / y * 2^63.
  uint64_t remainder = x.Significand;
  uint64_t quotient = 0;
  for (int i = 0; i < 64; ++i) {
    quotient <<= 1;
    if (remainder >= y.Significand) {
      remainder -= y.Significand;
      quotient |= 1;
    }
    remainder <<= 1;
  }
  if (remainder != 0) quotient |= 1;
  return RoundToReal(x.Negative != y.Negative, quotient, x.Exponent - y.Exponent - 63);
}

Real RealFromInteger(int32_t n) {
  uint64_t magnitude = n < 0 ? uint64_t(-int64_t(n)) : uint64_t(n);
  return RoundToReal(n < 0, magnitude, 0);
}

int32_t TruncateToInteger(const Real& x) {
  if (IsZero(x)) return 0;
  RealParts p = UnpackReal(x);
  uint64_t magnitude;
  if (p.Exponent >= 0) {
    magnitude = p.Exponent > 24 ? 0 : p.Significand << p.Exponent;
  } else {
    magnitude = p.Exponent < -40 ? 0 : p.Significand >> -p.Exponent;
  }
  uint32_t low = uint32_t(magnitude);
  return int32_t(p.Negative ? 0u - low : low); // -2^31 has no positive counterpart
}
