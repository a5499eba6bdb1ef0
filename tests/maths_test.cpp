// maths_test.cpp - the primitive functions of Real against GNU MPFR: each must
// give the correctly rounded Real (nearest, ties to even) of the exact value of
// its argument, overflow and underflow included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/real_text.h"
#include "tests/mpfr_oracle.h"

namespace {

using oracle::Primitive;

std::string Hex(const Real& x) {
  char text[20];
  std::snprintf(text, sizeof text, "%02X %02X%02X%02X%02X%02X", x.Bytes[0], x.Bytes[5], x.Bytes[4],
                x.Bytes[3], x.Bytes[2], x.Bytes[1]);
  return text;
}

std::string Outcome(bool inRange, const Real& r) {
  return inRange ? Hex(r) : "overflow";
}

// Compares f(x) with MPFR's; returns the failure text, empty when they agree.
std::string Check(Primitive f, const Real& x) {
  Real want = RealZero, got = RealZero;
  bool wantInRange = oracle::Expected(f, x, want);
  bool gotInRange = oracle::Computed(f, x, got);
  if (wantInRange == gotInRange && (!wantInRange || SameBits(want, got))) return "";
  return std::string(oracle::Name(f)) + "(" + Hex(x) + ") = " + Outcome(gotInRange, got) +
         ", MPFR " + Outcome(wantInRange, want);
}

Real Next(Real x, int steps) {
  uint64_t s = oracle::Significand(x) + uint64_t(int64_t(steps));
  int e = x.Bytes[0];
  if (s >> 40) {
    s >>= 1;
    ++e;
  } else if (!(s >> 39)) {
    s = s << 1 | 1;
    --e;
  }
  return oracle::Make(IsNegative(x), s, e);
}

Real FromDouble(double v) {
  mpfr_t m;
  mpfr_init2(m, 40);
  mpfr_set_d(m, v, MPFR_RNDN);
  Real r = RealZero;
  oracle::FromMpfr(m, r);
  mpfr_clear(m);
  return r;
}

// The Real nearest to k pi/2, and its neighbours.
void AddNearQuarterTurns(std::vector<Real>& args, double k) {
  mpfr_t m;
  mpfr_init2(m, 40);
  mpfr_const_pi(m, MPFR_RNDN);
  mpfr_t p;
  mpfr_init2(p, 400);
  mpfr_const_pi(p, MPFR_RNDN);
  mpfr_mul_d(p, p, k / 2, MPFR_RNDN);
  mpfr_set(m, p, MPFR_RNDN);
  Real r = RealZero;
  if (oracle::FromMpfr(m, r)) {
    for (int d = -2; d <= 2; ++d)
      args.push_back(Next(r, d));
  }
  mpfr_clears(m, p, static_cast<mpfr_ptr>(nullptr));
}

std::vector<Real> HardCases() {
  std::vector<Real> args;
  const Real largest = {{255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
  const Real smallest = {{1, 0, 0, 0, 0, 0}};
  for (int d = 0; d < 4; ++d) {
    args.push_back(Next(largest, -d));
    args.push_back(Next(smallest, d));
  }
  // Next to 1, 2, 1/2.
  for (Real centre : {RealOne, RealFromInteger(2), FromDouble(0.5)})
    for (int d = -6; d <= 6; ++d)
      args.push_back(Next(centre, d));
  // Tiny and huge powers of two and their neighbours.
  for (int e : {1, 2, 20, 60, 100, 108, 109, 110, 128, 129, 130, 150, 200, 240, 254, 255})
    for (int d = -1; d <= 1; ++d)
      args.push_back(Next(oracle::Make(false, uint64_t(1) << 39, e), d));
  // Near multiples of pi/2 over the whole range, and the Reals known to come
  // nearest to one.
  for (double k = 1; k < 1e38; k = k * 3 + 1)
    AddNearQuarterTurns(args, k);
  for (Real r :
       {Real{{0x98, 0x42, 0x90, 0xBA, 0xD8, 0x6F}}, Real{{0xAF, 0xCE, 0x10, 0x0B, 0x8D, 0x17}},
        Real{{0x99, 0x42, 0x90, 0xBA, 0xD8, 0x6F}}})
    for (int d = -1; d <= 1; ++d)
      args.push_back(Next(r, d));
  // Exact squares, and squares of the Reals in the middle between two.
  for (uint64_t root : {uint64_t(3), uint64_t(12345), uint64_t(999999), uint64_t(0xFFFFF)}) {
    Real r = RealFromInteger(int32_t(root * root > 0x7FFFFFFF ? root : root * root));
    args.push_back(r);
    args.push_back(Next(r, 1));
    args.push_back(Next(r, -1));
  }
  // The exponential's edges: ln of the largest and of the smallest Real.
  for (double v : {88.72283905206835, 88.7228391, -88.72283905206835, -89.4159862922329,
                   -88.0296919311, 80.0, -80.0, 127.99999999, -127.99999999})
    for (int d = -3; d <= 3; ++d)
      args.push_back(Next(FromDouble(v), d));
  // The arc tangent's reductions change at 1/32 and at the eighths (the quarter
  // taken), and at their inverses.
  for (double v : {1.0 / 32, 0.125, 0.375, 0.625, 0.875, 32.0, 8.0, 8.0 / 3, 1.6, 8.0 / 7})
    for (int d = -3; d <= 3; ++d)
      args.push_back(Next(FromDouble(v), d));
  // Decimal values of the kind typed in.
  for (double v : {1.0000000001, 0.999999999999, 0.1, 0.3, 0.7, 1.5, 2.5, 10.0, 100.0, 1e-10, 3.0})
    args.push_back(FromDouble(v));
  size_t count = args.size();
  for (size_t i = 0; i < count; ++i)
    args.push_back(Negate(args[i]));
  return args;
}

bool InDomain(Primitive f, const Real& x) {
  if (f == Primitive::SquareRoot) return !IsNegative(x);
  if (f == Primitive::NaturalLog) return !IsNegative(x) && !IsZero(x);
  return true;
}

TEST(Maths, HardCasesAreCorrectlyRounded) {
  std::vector<Real> args = HardCases();
  args.push_back(RealZero);
  for (Primitive f : oracle::Primitives)
    for (const Real& x : args) {
      if (InDomain(f, x)) {
        EXPECT_EQ(Check(f, x), "");
      }
    }
}

TEST(Maths, RandomArgumentsAreCorrectlyRounded) {
  std::mt19937_64 random(20261223);
  for (Primitive f : oracle::Primitives) {
    int failures = 0;
    for (int i = 0; i < 20000 && failures < 10; ++i) {
      std::string failure = Check(f, oracle::RandomArgument(f, random));
      if (!failure.empty()) ++failures;
      EXPECT_EQ(failure, "");
    }
  }
}

TEST(Maths, DerivedValuesTheLinesShow) {
  // 1.0000000001 is 1 + 55 units of the last place, just below 27.5 units above
  // 1; 0.999999999999 lies 2 units below 1.
  EXPECT_EQ(Hex(SquareRoot(RealFromDecimal("1.0000000001", 12))), "81 000000001B");
  EXPECT_EQ(Hex(SquareRoot(RealFromDecimal("0.999999999999", 14)) - RealOne), "59 8000000000");
  EXPECT_EQ(Hex(Pi()), "82 490FDAA221");
  EXPECT_TRUE(SameBits(NaturalLog(RealOne), RealZero));
  EXPECT_TRUE(SameBits(Exponential(RealZero), RealOne));
  EXPECT_TRUE(SameBits(Cosine(RealZero), RealOne));
  EXPECT_TRUE(SameBits(Sine(RealZero), RealZero));
  EXPECT_TRUE(SameBits(ArcTangent(RealZero), RealZero));
}

} // namespace
