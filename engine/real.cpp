// real.cpp - the arithmetic of Real on integer significands, rounded to nearest even.
#include "engine/real.h"

#include "engine/fault.h"
#include "engine/real_internal.h"
#include "engine/wide_integer.h"
#include "platform/portability.h"

namespace {

constexpr int ExponentBias = 129;
constexpr int FractionBits = 39;
// The fraction's bytes are read and written as the bytes of limbs.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

} // namespace

// The fraction's bytes are the limbs' bytes, the lower first.
int SignificandOf(const Real& x, Limb* limbs) {
  uint8_t* bytes = reinterpret_cast<uint8_t*>(limbs);
  for (int i = 0; i < 5; ++i)
    bytes[i] = x.Bytes[i + 1];
  bytes[5] = 0;
  limbs[2] |= 0x80;
  return int(x.Bytes[0]) - ExponentBias - FractionBits;
}

// Moved up until its top bit is the top bit of the limbs, the significand keeps
// those limbs' top 40 bits, rounded by adding just below half of their last
// bit, or half when they are odd (any bit below the top three limbs joins the
// bits below the rounding bit).
Real RoundToReal(bool negative, Limb* significand, int n, int exponent) {
  int length = BitLength(significand, n);
  if (length == 0) return RealZero;
  ShiftLeft(significand, n, 16 * n - length);
  Limb* top = significand + n - 3; // the kept bits: top[2], top[1], top[0] >> 8
  if (BitLength(significand, n - 3) != 0) top[0] |= 1;
  int biased = exponent + length - 1 + ExponentBias;
  uint32_t carry = uint32_t(top[0]) + 0x7F + (top[0] >> 8 & 1);
  top[0] = Limb(carry);
  for (int i = 1; i < 3 && carry > 0xFFFF; ++i)
    top[i] = Limb(carry = top[i] + 1u);
  if (carry > 0xFFFF) { // up to the next power of two
    top[2] = 0x8000;
    ++biased;
  }
  if (biased < 1) return RealZero;
  if (biased > 255) RaiseRunError(RunErrorOverflow);
  Real r;
  r.Bytes[0] = uint8_t(biased);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(top);
  for (int i = 1; i <= 5; ++i)
    r.Bytes[i] = bytes[i];
  r.Bytes[5] = uint8_t((r.Bytes[5] & 0x7F) | (negative ? 0x80 : 0));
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

// Both significands in the top three of six limbs: the smaller, moved down,
// keeps 48 bits below its last in them, and what it loses beyond, only when it
// is moved down by 48 bits or more (it lies then 8 bits below the rounding bit
// or further), stands as a set bit 0. The top limb holds 8 bits of the
// significand: the carry has room above them.
Real Add(const Real& a, const Real& b) {
  if (IsZero(a)) return b;
  if (IsZero(b)) return a;
  bool swap = CompareMagnitude(a, b) < 0;
  const Real& x = swap ? b : a;
  const Real& y = swap ? a : b;
  Limb big[6] = {};
  Limb small[6] = {};
  int exponent = SignificandOf(x, big + 3);
  int shift = exponent - SignificandOf(y, small + 3);
  if (shift >= 48) {
    ClearLimbs(small, 6);
    small[0] = 1;
  } else {
    ShiftRight(small, 6, shift);
  }
  bool negative = IsNegative(x);
  AddLimbs(big, small, 6, negative != IsNegative(y));
  return RoundToReal(negative, big, 6, exponent - 48);
}

Real Subtract(const Real& a, const Real& b) {
  return Add(a, Negate(b));
}

// With x = xh 2^32 + xl and y = yh 2^32 + yl (xh, yh of 8 bits), the 80-bit
// product is (xh yh 2^32 + xh yl + xl yh) 2^32 + xl yl: four multiplications
// of the 386.
Real Multiply(const Real& a, const Real& b) {
  if (IsZero(a) || IsZero(b)) return RealZero;
  Limb x[3], y[3];
  int exponent = SignificandOf(a, x) + SignificandOf(b, y);
  uint32_t xl = uint32_t(x[1]) << 16 | x[0], yl = uint32_t(y[1]) << 16 | y[0];
  uint64_t lowProduct = uint64_t(xl) * yl;
  uint64_t high = (uint64_t(uint32_t(x[2]) * y[2]) << 32) + uint64_t(xl) * y[2] +
                  uint64_t(yl) * x[2] + (lowProduct >> 32);
  uint32_t low = uint32_t(lowProduct);
  if ((high >> 47) == 0) { // moved up here, so that the rounding need not move it
    high += high + (low >> 31);
    low += low;
    --exponent;
  }
  Limb product[5] = {Limb(low), Limb(low >> 16), Limb(high), Limb(high >> 16), Limb(high >> 32)};
  return RoundToReal(IsNegative(a) != IsNegative(b), product, 5, exponent);
}

// x * 2^48 / y: a quotient of 48 or 49 bits (four limbs), and bit 0 set when
// anything remains.
Real Divide(const Real& a, const Real& b) {
  if (IsZero(b)) RaiseRunError(RunErrorDivisionByZero);
  if (IsZero(a)) return RealZero;
  Limb u[7] = {};
  Limb v[4] = {};
  int exponent = SignificandOf(a, u + 3) - SignificandOf(b, v) - 48;
  DivideLimbs(u, 6, v, 3);
  if ((u[0] | u[1] | u[2]) != 0) u[3] |= 1;
  return RoundToReal(IsNegative(a) != IsNegative(b), u + 3, 4, exponent);
}

// Not inlined into the reduction: its frame lies on the deepest chain of
// frames on the calculator's stack.
NotInlined Real RealFromInteger(int32_t n) {
  uint32_t magnitude = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
  Limb limbs[3] = {Limb(magnitude), Limb(magnitude >> 16), 0};
  return RoundToReal(n < 0, limbs, 3, 0);
}

int32_t TruncateToInteger(const Real& x) {
  if (IsZero(x)) return 0;
  Limb limbs[5] = {};
  int exponent = SignificandOf(x, limbs);
  // 0 from 2^64 up (only magnitudes below 2^31 mean anything), and below 1/2.
  if (exponent > 24 || exponent < -40) return 0;
  // The significand moved to the units: the low 32 bits of it.
  if (exponent >= 0)
    ShiftLeft(limbs, 5, exponent);
  else
    ShiftRight(limbs, 5, -exponent);
  uint32_t magnitude = uint32_t(limbs[1]) << 16 | limbs[0];
  return int32_t(IsNegative(x) ? 0u - magnitude : magnitude); // -2^31 has no positive counterpart
}
