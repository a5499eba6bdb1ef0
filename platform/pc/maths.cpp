// maths.cpp - the coprocessor's functions on the host, through long double.
//
// On x86-64 long double is the x87's 80-bit format, so an Extended converts by
// copying its ten bytes.
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/platform.h"

static_assert(sizeof(long double) >= 10 && std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format");

namespace {

long double FromExtended(Extended x) {
  long double v = 0;
  std::memcpy(&v, &x.Significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.SignExponent, 2);
  return v;
}

Extended ToExtended(long double v) {
  Extended x;
  std::memcpy(&x.Significand, &v, 8);
  std::memcpy(&x.SignExponent, reinterpret_cast<const char*>(&v) + 8, 2);
  return x;
}

} // namespace

Extended ExtendedSqrt(Extended x) {
  return ToExtended(sqrtl(FromExtended(x)));
}
Extended ExtendedSin(Extended x) {
  return ToExtended(sinl(FromExtended(x)));
}
Extended ExtendedCos(Extended x) {
  return ToExtended(cosl(FromExtended(x)));
}
Extended ExtendedArcTan(Extended x) {
  return ToExtended(atanl(FromExtended(x)));
}
Extended ExtendedExp(Extended x) {
  return ToExtended(expl(FromExtended(x)));
}
Extended ExtendedLn(Extended x) {
  return ToExtended(logl(FromExtended(x)));
}
