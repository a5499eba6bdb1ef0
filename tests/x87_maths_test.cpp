// x87_maths_test.cpp - the DOS build's coprocessor maths (platform/dos/x87.h),
// run on the host's own x87 and compared with its long double library.
#if defined(__x86_64__) || defined(__i386__)

#include "platform/dos/x87.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

long double Value(Extended x) {
  long double v = 0;
  std::memcpy(&v, &x, 10);
  return v;
}

Extended Make(long double v) {
  Extended x{};
  std::memcpy(&x, &v, 10);
  return x;
}

// |a - b| within `ulps` units of the 64-bit significand of b.
::testing::AssertionResult Near(long double a, long double b, int ulps) {
  long double allowed = std::fabs(b) * std::ldexp(1.0L, -63) * ulps;
  if (std::fabs(a - b) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " differs from " << b << " by " << (a - b);
}

struct FunctionCase {
  const char* Name;
  Extended (*Dos)(Extended);
  long double (*Host)(long double);
  long double From, To;
  int Ulps;
};

long double HostSqrt(long double x) {
  return sqrtl(x);
}
long double HostSin(long double x) {
  return sinl(x);
}
long double HostCos(long double x) {
  return cosl(x);
}
long double HostAtan(long double x) {
  return atanl(x);
}
long double HostExp(long double x) {
  return expl(x);
}
long double HostLn(long double x) {
  return logl(x);
}

// The ranges the engine calls them with. The exponential's argument is rounded
// once in x * log2 e: up to 2^-57 of the result at |x| = 100.
const FunctionCase Functions[] = {
    {"sqrt", x87::Sqrt, HostSqrt, 1e-38L, 1e38L, 0},
    {"sin", x87::Sin, HostSin, -0.7853981633974483L, 0.7853981633974483L, 2},
    {"cos", x87::Cos, HostCos, -0.7853981633974483L, 0.7853981633974483L, 2},
    {"arctan", x87::ArcTan, HostAtan, -1e12L, 1e12L, 2},
    {"exp", x87::Exp, HostExp, -100.0L, 100.0L, 128},
    {"ln", x87::Ln, HostLn, 1e-38L, 1e38L, 2},
};

TEST(X87Maths, FunctionsAgreeWithTheHostLibraryOverTheirRanges) {
  constexpr int Steps = 997;
  for (const FunctionCase& f : Functions) {
    bool geometric = f.From > 0;
    for (int i = 0; i <= Steps; ++i) {
      long double t = static_cast<long double>(i) / Steps;
      long double x = geometric ? f.From * powl(f.To / f.From, t) : f.From + (f.To - f.From) * t;
      EXPECT_TRUE(Near(Value(f.Dos(Make(x))), f.Host(x), f.Ulps)) << f.Name << "(" << x << ")";
    }
  }
}

TEST(X87Maths, SquareRootIsCorrectlyRounded) {
  for (long double x : {2.0L, 3.0L, 0.1L, 1e-30L, 12345678901234.5L})
    EXPECT_EQ(Value(x87::Sqrt(Make(x))), sqrtl(x)) << x;
}

TEST(X87Maths, ExactValuesComeOutExact) {
  EXPECT_EQ(Value(x87::Exp(Make(0))), 1.0L);
  EXPECT_EQ(Value(x87::Ln(Make(1))), 0.0L);
  EXPECT_EQ(Value(x87::Sin(Make(0))), 0.0L);
  EXPECT_EQ(Value(x87::Cos(Make(0))), 1.0L);
  EXPECT_EQ(Value(x87::ArcTan(Make(0))), 0.0L);
  EXPECT_EQ(Value(x87::Exp(Make(10 * logl(2.0L)))), 1024.0L);
}

// FSIN and FCOS refuse |x| >= 2^63 and leave the argument in place; the
// reduction first must give a sine or a cosine, a number from -1 to 1.
TEST(X87Maths, HugeArgumentsAreReducedFirst) {
  for (int exponent : {62, 63, 64, 100, 1000, 16000}) {
    long double x = ldexpl(1.3L, exponent);
    for (long double sign : {1.0L, -1.0L}) {
      long double s = Value(x87::Sin(Make(sign * x)));
      long double c = Value(x87::Cos(Make(sign * x)));
      EXPECT_LE(std::fabs(s), 1.0L) << exponent;
      EXPECT_LE(std::fabs(c), 1.0L) << exponent;
      EXPECT_NEAR(static_cast<double>(s * s + c * c), 1.0, 1e-15) << exponent;
    }
  }
}

TEST(X87Maths, ReductionStartsAt2To62AndLeavesInfinityAlone) {
  EXPECT_FALSE(x87::NeedsReduction(Make(ldexpl(1.9L, 61))));
  EXPECT_TRUE(x87::NeedsReduction(Make(ldexpl(1.0L, 62))));
  EXPECT_TRUE(x87::NeedsReduction(Make(-ldexpl(1.0L, 62))));
  // No remainder loop on an infinity: the coprocessor's own answer, not a number.
  EXPECT_FALSE(x87::NeedsReduction(Make(HUGE_VALL)));
  EXPECT_TRUE(std::isnan(Value(x87::Sin(Make(HUGE_VALL)))));
}

} // namespace

#endif
