// x87.h - the coprocessor's functions on Extended values, as inline assembly
// that builds for the DOS program (gcc -m16) and for x86-64 hosts alike, so
// the host can test it against its own long double maths.
#pragma once

#include "platform/platform.h"

namespace x87 {

constexpr uint16_t ExponentMask = 0x7FFF;
constexpr uint16_t ExponentBias = 0x3FFF;
// FSIN and FCOS take |x| < 2^63 only; larger arguments are reduced first.
constexpr uint16_t ReductionExponent = ExponentBias + 62;

// x modulo 2 pi, to within the rounding of 2 pi (FPREM1 reduces in steps).
inline Extended RemainderTwoPi(Extended x) {
  Extended r;
  asm("fldpi\n\t"
      "fadd %%st(0), %%st\n\t"
      "fldt %1\n"
      "1:\n\t"
      "fprem1\n\t"
      "fnstsw %%ax\n\t"
      "testw $0x0400, %%ax\n\t" // C2: reduction incomplete
      "jnz 1b\n\t"
      "fstp %%st(1)\n\t"
      "fstpt %0"
      : "=m"(r)
      : "m"(x)
      : "ax", "st", "st(1)", "cc");
  return r;
}

inline bool NeedsReduction(Extended x) {
  uint16_t exponent = x.SignExponent & ExponentMask;
  return exponent >= ReductionExponent && exponent != ExponentMask;
}

inline Extended Sqrt(Extended x) {
  Extended r;
  asm("fldt %1\n\tfsqrt\n\tfstpt %0" : "=m"(r) : "m"(x) : "st");
  return r;
}

inline Extended Sin(Extended x) {
  if (NeedsReduction(x)) x = RemainderTwoPi(x);
  Extended r;
  asm("fldt %1\n\tfsin\n\tfstpt %0" : "=m"(r) : "m"(x) : "st");
  return r;
}

inline Extended Cos(Extended x) {
  if (NeedsReduction(x)) x = RemainderTwoPi(x);
  Extended r;
  asm("fldt %1\n\tfcos\n\tfstpt %0" : "=m"(r) : "m"(x) : "st");
  return r;
}

inline Extended ArcTan(Extended x) {
  Extended r;
  asm("fldt %1\n\tfld1\n\tfpatan\n\tfstpt %0" : "=m"(r) : "m"(x) : "st", "st(1)");
  return r;
}

// e^x = 2^t with t = x log2 e: 2^(t - n) by F2XM1 on |t - n| <= 1/2, n = the
// nearest integer, scaled by 2^n.
inline Extended Exp(Extended x) {
  Extended r;
  asm("fldt %1\n\t"
      "fldl2e\n\t"
      "fmulp\n\t" // t
      "fld %%st(0)\n\t"
      "frndint\n\t"            // n, t
      "fxch\n\t"               // t, n
      "fsub %%st(1), %%st\n\t" // t - n, n
      "f2xm1\n\t"
      "fld1\n\t"
      "faddp\n\t" // 2^(t - n), n
      "fscale\n\t"
      "fstp %%st(1)\n\t"
      "fstpt %0"
      : "=m"(r)
      : "m"(x)
      : "st", "st(1)");
  return r;
}

// ln x = ln 2 * log2 x.
inline Extended Ln(Extended x) {
  Extended r;
  asm("fldln2\n\tfldt %1\n\tfyl2x\n\tfstpt %0" : "=m"(r) : "m"(x) : "st", "st(1)");
  return r;
}

} // namespace x87
