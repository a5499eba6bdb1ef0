// mpfr_oracle.h - the primitive functions of Real against GNU MPFR's correctly
// rounded results (host-only: the maths test and the maths benchmark).
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <random>

#include "engine/fault.h"
#include "engine/real.h"
#include "platform/platform.h"

namespace oracle {

enum class Primitive { SquareRoot, Sine, Cosine, ArcTangent, Exponential, NaturalLog };
inline constexpr Primitive Primitives[] = {Primitive::SquareRoot,  Primitive::Sine,
                                           Primitive::Cosine,      Primitive::ArcTangent,
                                           Primitive::Exponential, Primitive::NaturalLog};

inline const char* Name(Primitive f) {
  static const char* const names[] = {"sqrt", "sin", "cos", "arctan", "exp", "ln"};
  return names[int(f)];
}

inline Real Make(bool negative, uint64_t significand, int exponentByte) {
  Real r = RealZero;
  r.Bytes[0] = uint8_t(exponentByte);
  for (int i = 1; i <= 5; ++i) {
    r.Bytes[i] = uint8_t(significand);
    significand >>= 8;
  }
  r.Bytes[5] = uint8_t((r.Bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return r;
}

inline uint64_t Significand(const Real& x) {
  uint64_t s = 0;
  for (int i = 5; i >= 1; --i)
    s = s << 8 | x.Bytes[i];
  return (s & ((uint64_t(1) << 39) - 1)) | (uint64_t(1) << 39);
}

// x exactly (y has at least 40 bits).
inline void ToMpfr(mpfr_t y, const Real& x) {
  if (IsZero(x)) {
    mpfr_set_zero(y, 1);
    return;
  }
  mpfr_set_uj(y, Significand(x), MPFR_RNDN);
  mpfr_mul_2si(y, y, int(x.Bytes[0]) - 129 - 39, MPFR_RNDN);
  if (IsNegative(x)) mpfr_neg(y, y, MPFR_RNDN);
}

// The Real of y (40 bits), with Real's range: false when it overflows.
inline bool FromMpfr(const mpfr_t y, Real& r) {
  if (mpfr_inf_p(y)) return false;
  if (mpfr_zero_p(y)) {
    r = RealZero;
    return true;
  }
  long e = mpfr_get_exp(y); // y = m 2^e, 1/2 <= |m| < 1
  long biased = e + 128;
  if (biased < 1) {
    r = RealZero;
    return true;
  }
  if (biased > 255) return false;
  mpfr_t m;
  mpfr_init2(m, 40);
  mpfr_mul_2si(m, y, 40 - e, MPFR_RNDN);
  mpfr_abs(m, m, MPFR_RNDN);
  r = Make(mpfr_sgn(y) < 0, mpfr_get_uj(m, MPFR_RNDN), int(biased));
  mpfr_clear(m);
  return true;
}

inline void Exact(Primitive f, mpfr_t y, const mpfr_t x) {
  switch (f) {
  case Primitive::SquareRoot:
    mpfr_sqrt(y, x, MPFR_RNDN);
    break;
  case Primitive::Sine:
    mpfr_sin(y, x, MPFR_RNDN);
    break;
  case Primitive::Cosine:
    mpfr_cos(y, x, MPFR_RNDN);
    break;
  case Primitive::ArcTangent:
    mpfr_atan(y, x, MPFR_RNDN);
    break;
  case Primitive::Exponential:
    mpfr_exp(y, x, MPFR_RNDN);
    break;
  case Primitive::NaturalLog:
    mpfr_log(y, x, MPFR_RNDN);
    break;
  }
}

// MPFR's correctly rounded Real of f(x); false when it overflows.
inline bool Expected(Primitive f, const Real& x, Real& r) {
  mpfr_t a, y;
  mpfr_init2(a, 40);
  mpfr_init2(y, 40);
  ToMpfr(a, x);
  Exact(f, y, a);
  bool inRange = FromMpfr(y, r);
  mpfr_clear(a);
  mpfr_clear(y);
  return inRange;
}

inline Real Apply(Primitive f, const Real& x) {
  switch (f) {
  case Primitive::SquareRoot:
    return SquareRoot(x);
  case Primitive::Sine:
    return Sine(x);
  case Primitive::Cosine:
    return Cosine(x);
  case Primitive::ArcTangent:
    return ArcTangent(x);
  case Primitive::Exponential:
    return Exponential(x);
  case Primitive::NaturalLog:
    return NaturalLog(x);
  }
  return RealZero;
}

// The engine's f(x); false when it raised run-time error 205.
inline bool Computed(Primitive f, const Real& x, Real& r) {
  bool inRange = true;
  RunErrorCode = 0;
  RunTrapped([&] { r = Apply(f, x); }, [&] { inRange = false; });
  return inRange;
}

// |got - f(x)| in units in the last place of the Real nearest to f(x).
inline double UlpError(Primitive f, const Real& x, const Real& got) {
  mpfr_t a, y, g;
  mpfr_inits2(200, a, y, g, static_cast<mpfr_ptr>(nullptr));
  ToMpfr(a, x);
  Exact(f, y, a);
  ToMpfr(g, got);
  double error = 0;
  if (!mpfr_zero_p(y)) {
    long e = mpfr_get_exp(y);
    mpfr_sub(g, g, y, MPFR_RNDN);
    mpfr_mul_2si(g, g, 40 - e, MPFR_RNDN);
    error = std::fabs(mpfr_get_d(g, MPFR_RNDN));
  }
  mpfr_clears(a, y, g, static_cast<mpfr_ptr>(nullptr));
  return error;
}

// A random argument from the domain of f: every exponent byte the function
// takes (up to overflow for the exponential), uniform fraction bits.
inline Real RandomArgument(Primitive f, std::mt19937_64& random) {
  uint64_t bits = random();
  uint64_t fraction = bits & ((uint64_t(1) << 39) - 1);
  bool negative = (bits >> 63) != 0;
  int lowest = 1, highest = 255;
  if (f == Primitive::SquareRoot || f == Primitive::NaturalLog) negative = false;
  if (f == Primitive::Exponential) highest = 136; // |x| below 256
  int exponentByte = lowest + int((bits >> 40) % unsigned(highest - lowest + 1));
  return Make(negative, fraction, exponentByte);
}

} // namespace oracle
