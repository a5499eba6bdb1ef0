// real.h - Real, the calculator's number type.
//
// A Real is held in its 6-byte layout: the exponent byte (bias 129, 0 means the
// value zero), then 39 fraction bits below an implied leading 1 from the least
// significant byte upwards, the sign being the top bit of the sixth byte. Every
// operation works on the exact value and rounds to nearest (ties to even) into
// 40 significant bits. A result below the smallest non-zero magnitude becomes 0;
// one above the largest magnitude raises run-time error 205 through the fault
// trap (engine/fault.h) and does not return.
#pragma once

#include <cstdint>

struct Real {
  uint8_t Bytes[6];
};

inline constexpr Real RealZero = {{0, 0, 0, 0, 0, 0}};
inline constexpr Real RealOne = {{129, 0, 0, 0, 0, 0}};
// 180/pi and 200/pi as the calculator holds them; the angle mode is found by
// comparing AngleFactor with these very constants.
inline constexpr Real DegreesFactor = {{0x86, 0x1B, 0xD3, 0xE0, 0x2E, 0x65}};
inline constexpr Real GradiansFactor = {{0x86, 0x57, 0x5C, 0xDD, 0xA5, 0x7E}};

// e^80 as the exponential rounds it (a test holds it to Exponential(80)): the
// limit of the range guards, set by every fresh pop-up without the cost of the
// series.
inline constexpr Real RangeLimitValue = {{0xF4, 0x28, 0xCC, 0xCD, 0xBB, 0x2A}};

// Arguments go by reference where the callers are many: in the DOS build a copy
// of a Real costs more code than its address.

// The value with every bit of the layout the same (so +0 and -0 differ only when
// the exponent byte is non-zero; every zero the arithmetic makes is all zeros).
bool SameBits(const Real& a, const Real& b);

inline bool IsZero(const Real& x) {
  return x.Bytes[0] == 0;
}
// False for zero.
inline bool IsNegative(const Real& x) {
  return !IsZero(x) && (x.Bytes[5] & 0x80) != 0;
}
Real Negate(const Real& x); // negating zero gives zero
Real Absolute(const Real& x);

bool RealEqual(const Real& a, const Real& b); // numeric equality
bool RealLess(const Real& a, const Real& b);

Real Add(const Real& a, const Real& b);
Real Subtract(const Real& a, const Real& b);
Real Multiply(const Real& a, const Real& b);
Real Divide(const Real& a, const Real& b); // b = 0 raises run-time error 200

Real RealFromInteger(int32_t n);
// Truncates toward zero; only meaningful for magnitudes below 2^31.
int32_t TruncateToInteger(const Real& x);

// The functions, each the exact value of its argument rounded once to the
// nearest Real (ties to even), with the range rules above (engine/elementary.cpp).
// Outside the domain (x < 0 for SquareRoot, x <= 0 for NaturalLog) they raise
// run-time error 207; callers test the domain first.
Real SquareRoot(const Real& x);
Real Sine(const Real& x);   // radians, any magnitude
Real Cosine(const Real& x); // radians, any magnitude
Real ArcTangent(const Real& x);
Real Exponential(const Real& x);
Real NaturalLog(const Real& x);
// The Real nearest to pi, and its half.
inline constexpr Real RealPi = {{0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}};
inline constexpr Real RealHalfPi = {{0x81, 0x21, 0xA2, 0xDA, 0x0F, 0x49}};
inline Real Pi() {
  return RealPi;
}

inline Real operator+(const Real& a, const Real& b) {
  return Add(a, b);
}
inline Real operator-(const Real& a, const Real& b) {
  return Subtract(a, b);
}
inline Real operator*(const Real& a, const Real& b) {
  return Multiply(a, b);
}
inline Real operator/(const Real& a, const Real& b) {
  return Divide(a, b);
}
inline Real operator-(const Real& a) {
  return Negate(a);
}
inline bool operator==(const Real& a, const Real& b) {
  return RealEqual(a, b);
}
inline bool operator!=(const Real& a, const Real& b) {
  return !RealEqual(a, b);
}
inline bool operator<(const Real& a, const Real& b) {
  return RealLess(a, b);
}
inline bool operator>(const Real& a, const Real& b) {
  return RealLess(b, a);
}
inline bool operator<=(const Real& a, const Real& b) {
  return !RealLess(b, a);
}
inline bool operator>=(const Real& a, const Real& b) {
  return !RealLess(a, b);
}
