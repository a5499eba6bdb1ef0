// real_test.cpp - Real: layout, rounding, range, literals and the functions.
#include "engine/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "engine/fault.h"
#include "engine/real_text.h"

namespace {

using Wide = unsigned __int128;

// Gives the six bytes in storage order, exponent byte first. Comparing these strings is stricter
// than ==, which also holds between zeros whose bytes differ (see ZeroHasNoSign).
std::string Hex(Real x) {
  char text[40];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", x.Bytes[0], x.Bytes[1],
                x.Bytes[2], x.Bytes[3], x.Bytes[4], x.Bytes[5]);
  return text;
}

// Bytes 1 to 5 hold the fraction, least significant byte first, so the loop starts at byte 5. The
// top bit of byte 5 is the sign; it is masked off, and the leading one, which is not stored, goes
// in its place. The result therefore lies in [2^39, 2^40). For 5, stored as 83 00 00 00 00 20, it
// is A000000000h. For a zero it means nothing.
uint64_t SignificandOf(Real x) {
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i)
    fraction = fraction << 8 | x.Bytes[i];
  return (fraction & ((uint64_t(1) << 39) - 1)) | (uint64_t(1) << 39);
}
// The exponent byte of 1 is 129 and its significand is 2^39, hence 129 - 168 = -39. For 5 the byte
// is 131, which gives A000000000h * 2^-37 = 5.
int ExponentOf(Real x) {
  return x.Bytes[0] - 168;
} // of the significand's last bit

// Every Real is exact as a long double.
long double ValueOf(Real x) {
  // Zero must leave first: SignificandOf would give it a leading one and the result would be 2^39
  // * 2^-168.
  if (IsZero(x)) return 0;
  long double v = std::ldexp(static_cast<long double>(SignificandOf(x)), ExponentOf(x));
  return (x.Bytes[5] & 0x80) ? -v : v;
}

// Only the low 39 bits of the significand reach the result, since the sign replaces bit 39.
// Callers may therefore pass a random 64-bit number, or leave out the leading one as Make(false,
// 1, 1) does. The exponent is cut to a byte, so it must be at most 255.
Real Make(bool negative, uint64_t significand, int biasedExponent) {
  Real r;
  r.Bytes[0] = uint8_t(biasedExponent);
  for (int i = 1; i <= 5; ++i)
    r.Bytes[i] = uint8_t(significand >> (8 * (i - 1)));
  r.Bytes[5] = (r.Bytes[5] & 0x7F) | (negative ? 0x80 : 0);
  return r;
}

// The reference rounding, independent of the engine: the Real nearest to
// value * 2^exponent (sticky: something non-zero lies below value's last bit).
Real Nearest(bool negative, Wide value, int exponent, bool sticky = false) {
  if (value == 0) return RealZero;
  int length = 0;
  for (Wide v = value; v != 0; v >>= 1)
    ++length;
  // A short value is shifted up until its leading one is bit 39, which loses nothing. Sticky has
  // no effect on this path, so a caller that sets it must pass more than 40 bits.
  if (length < 40) {
    value <<= 40 - length;
    exponent -= 40 - length;
  } else if (length > 40) {
    int shift = length - 40;
    Wide rest = value & ((Wide(1) << shift) - 1);
    Wide half = Wide(1) << (shift - 1);
    value >>= shift;
    exponent += shift;
    // Exactly half goes to the even neighbour, unless sticky says that the true value is a little
    // more. For 2^41 - 1 the shift is 1, rest and half are both 1 and the kept 2^40 - 1 is odd, so
    // it becomes 2^40.
    if (rest > half || (rest == half && (sticky || (value & 1)))) ++value;
    // Rounding up forty ones carries into bit 40. The low bits are then all zero, so halving
    // restores 40 bits without loss.
    if (value >> 40) {
      value >>= 1;
      ++exponent;
    }
  }
  int biased = exponent + 168;
  // There are no denormals: exponent byte 0 means zero, so a result below 2^-128 becomes zero. The
  // upper end is not checked here; callers must keep the result at 255 or less.
  if (biased < 1) return RealZero;
  return Make(negative, uint64_t(value), biased);
}

// A random Real with its exponent byte in [low, high].
Real RandomReal(std::mt19937_64& random, int low, int high) {
  int biased = std::uniform_int_distribution<int>(low, high)(random);
  return Make(random() & 1, random(), biased);
}

Real Literal(const char* text) {
  return RealFromDecimal(text, int(std::strlen(text)));
}

// Runs a statement under an armed trap; the run-time error it raised, or 0.
#define RUN_ERROR(statement)                                                                       \
  [&]() -> int {                                                                                   \
    RunErrorCode = 0;                                                                              \
    int raised = 0;                                                                                \
    RunTrapped([&] { statement; }, [&] { raised = RunErrorCode; });                                \
    return raised;                                                                                 \
  }()

const Real Largest = {{255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
const Real Smallest = {{1, 0, 0, 0, 0, 0}};

TEST(RealLayout, IntegersHaveTheirBytes) {
  EXPECT_EQ(Hex(RealFromInteger(1)), Hex(RealOne));
  EXPECT_EQ(Hex(RealFromInteger(-2)), "82 00 00 00 00 80");
  EXPECT_EQ(Hex(RealFromInteger(5)), "83 00 00 00 00 20");
  EXPECT_EQ(Hex(RealFromInteger(0)), "00 00 00 00 00 00");
  EXPECT_EQ(Hex(Literal(".5")), "80 00 00 00 00 00");
}

TEST(RealLayout, IntegersRoundTrip) {
  // The last entry is a subtraction because 2147483648 does not fit an int. Every int32_t fits in
  // 40 bits, so both directions must be exact.
  const int32_t values[] = {0, 1, -1, 7, 1000, -65536, 123456789, 2147483647, -2147483647 - 1};
  for (int32_t n : values) {
    EXPECT_EQ(ValueOf(RealFromInteger(n)), static_cast<long double>(n)) << n;
    EXPECT_EQ(TruncateToInteger(RealFromInteger(n)), n) << n;
  }
}

TEST(RealLayout, TruncationGoesTowardZero) {
  EXPECT_EQ(TruncateToInteger(Literal("2.75")), 2);
  EXPECT_EQ(TruncateToInteger(Negate(Literal("2.75"))), -2);
  EXPECT_EQ(TruncateToInteger(Literal("0.999")), 0);
  EXPECT_EQ(TruncateToInteger(Literal("1000000.5")), 1000000);
}

TEST(RealLayout, ZeroHasNoSign) {
  // Exponent byte 0 alone makes a Real zero. The other bytes must not show in comparisons, and
  // Negate must return six zero bytes.
  const Real negativeZero = {{0, 1, 2, 3, 4, 0x80}};
  EXPECT_TRUE(IsZero(negativeZero));
  EXPECT_FALSE(IsNegative(negativeZero));
  EXPECT_TRUE(negativeZero == RealZero);
  EXPECT_TRUE(SameBits(Negate(negativeZero), RealZero));
  EXPECT_TRUE(SameBits(Negate(RealZero), RealZero));
  Real five = RealFromInteger(5);
  EXPECT_TRUE(SameBits(five - five, RealZero));
  EXPECT_TRUE(SameBits(Negate(five) + five, RealZero));
  EXPECT_TRUE(SameBits(RealZero * Negate(five), RealZero));
}

// The factors are not the Reals nearest to 180/pi and 200/pi, and correctly rounded ones would
// fail here. For DegreesFactor a unit is 2^-34, about 5.8e-11, and the factor lies about 1.8e-10,
// or 3.1 units, below the exact value.
TEST(RealLayout, AngleFactorsLieAFewUnitsBelowTheirValues) {
  const long double pi = std::acos(-1.0L);
  struct {
    Real factor;
    long double exact;
  } const cases[] = {{DegreesFactor, 180 / pi}, {GradiansFactor, 200 / pi}};
  for (const auto& c : cases) {
    long double unit = std::ldexp(1.0L, ExponentOf(c.factor));
    long double below = (c.exact - ValueOf(c.factor)) / unit;
    EXPECT_GT(below, 2.5L);
    EXPECT_LT(below, 4.0L);
  }
  EXPECT_NEAR(static_cast<double>(ValueOf(DegreesFactor)), 57.29577951290412, 1e-12);
  EXPECT_NEAR(static_cast<double>(ValueOf(GradiansFactor)), 63.6619772365666, 1e-12);
}

TEST(RealCompare, OrdersAcrossSignsAndExponents) {
  // Listed by falling magnitude, so the negated values already ascend. Zero and the same list
  // backwards complete 17 values whose index is their rank, which makes i < j the expected answer
  // for every pair.
  const char* ascending[] = {"1000", "2.5", "2", "1.5", "1", "0.75", "0.5", "0.001"};
  Real values[17];
  int n = 0;
  for (const char* text : ascending)
    values[n++] = Negate(Literal(text));
  values[n++] = RealZero;
  for (int i = 7; i >= 0; --i)
    values[n++] = Literal(ascending[i]);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(values[i] < values[j], i < j) << i << " " << j;
      EXPECT_EQ(values[i] == values[j], i == j) << i << " " << j;
    }
}

TEST(RealArithmetic, MatchesExactRoundingOnRandomOperands) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 200000; ++i) {
    // At most 200, so that a b with exponent byte 255 is too large for a to make the sum carry out
    // of the range. At least 60, so that cancellation cannot underflow.
    Real a = RandomReal(random, 60, 200);
    int near = a.Bytes[0] + std::uniform_int_distribution<int>(-90, 90)(random);
    // Three of four values of b lie within 90 binary places of a, so that alignment, cancellation
    // and complete loss of the smaller operand all occur. Every fourth takes any exponent.
    Real b = i % 4 == 0 ? RandomReal(random, 1, 255)
                        : Make(random() & 1, random(),
                               near < 1     ? 1
                               : near > 255 ? 255
                                            : near);
    bool na = IsNegative(a), nb = IsNegative(b);
    Wide ma = SignificandOf(a), mb = SignificandOf(b);
    int ea = ExponentOf(a), eb = ExponentOf(b);

    // Powers of two of the results, kept within the range.
    int productPower = a.Bytes[0] + b.Bytes[0] - 258, ratioPower = a.Bytes[0] - b.Bytes[0];
    // The product's power of two is this number or one more, since two significands in [1, 2) may
    // multiply to 2 or above. Its exponent byte is 129 plus that, between 10 and 249, so Nearest
    // stays in range.
    if (productPower > -120 && productPower < 120) {
      Real product = Nearest(na != nb, ma * mb, ea + eb);
      ASSERT_EQ(Hex(a * b), Hex(product)) << Hex(a) << " * " << Hex(b);
    }
    if (ratioPower > -120 && ratioPower < 120) {
      // ma / mb lies between 1/2 and 2, so the quotient has 64 or 65 bits. That is more than the
      // 40 Nearest keeps, so a non-zero remainder can go in as sticky.
      Wide quotient = (ma << 64) / mb;
      Real ratio = Nearest(na != nb, quotient, ea - eb - 64, (ma << 64) % mb != 0);
      ASSERT_EQ(Hex(a / b), Hex(ratio)) << Hex(a) << " / " << Hex(b);
    }

    // A 40-bit significand shifted by at most 85 needs 125 bits, and the sum 126, so Wide holds it
    // exactly and no sticky is needed.
    if (ea - eb > 85 || eb - ea > 85) continue;
    int low = ea < eb ? ea : eb;
    Wide sa = ma << (ea - low), sb = mb << (eb - low);
    Real sum;
    if (na == nb) {
      sum = Nearest(na, sa + sb, low);
    } else {
      sum = sa >= sb ? Nearest(na, sa - sb, low) : Nearest(nb, sb - sa, low);
    }
    ASSERT_EQ(Hex(a + b), Hex(sum)) << Hex(a) << " + " << Hex(b);
    ASSERT_EQ(Hex(a - Negate(b)), Hex(sum)) << Hex(a) << " - -" << Hex(b);
  }
}

TEST(RealArithmetic, TiesGoToTheEvenNeighbour) {
  Real half = Literal("0.5");
  // 2^40 - 1 and 2^40 - 2 plus one half: 41 bits, exactly between two Reals.
  EXPECT_EQ(ValueOf(Literal("1099511627775") + half), 1099511627776.0L);
  EXPECT_EQ(ValueOf(Literal("1099511627774") + half), 1099511627774.0L);
  // (2^20 + 1)^2 = 2^40 + 2^21 + 1 rounds down, (2^20 + 3)(2^20 + 1) up.
  Real p = RealFromInteger(1048577), q = RealFromInteger(1048579);
  EXPECT_EQ(ValueOf(p * p), 1099513724928.0L);
  // The exact product is 1099515822083. Counted in units of 2, its neighbours are 549757911041 and
  // 549757911042, so the even one is the upper.
  EXPECT_EQ(ValueOf(q * p), 1099515822084.0L);
  // A little above the tie: the bits shifted out still count.
  EXPECT_EQ(ValueOf(Literal("1099511627774") + Literal("0.50000000001")), 1099511627775.0L);
  // One half plus 2^-40. That last bit lies 79 places below the leading one of the sum; an adder
  // that dropped it would see a tie and answer 1099511627774.
  Real justAboveHalf = Make(false, 1, 128);
  EXPECT_EQ(ValueOf(Literal("1099511627774") + justAboveHalf), 1099511627775.0L);
}

// Products and quotients that lie just above a tie, by less than 64 bits can show.
TEST(RealArithmetic, BitsFarBelowATieStillRoundUp) {
  Real a = Make(false, 0xC13EECF88B, 129), b = Make(false, 0xBC8A79AF23, 129);
  // a * b = 8E52BDCD36 8000000001 * 2^-78
  EXPECT_EQ(Hex(a * b), Hex(Make(false, 0x8E52BDCD37, 130)));
  // 1B5A061F70D is 2 * DAD030FB86 + 1, so its last bit is exactly half a unit. What decides is 1 /
  // d, less than 2^-39: without the remainder the division would see a tie and keep the even
  // DAD030FB86.
  Real c = Make(false, 0x9533D05E6A, 129), d = Make(false, 0xAE8F18503B, 129);
  // c / d = (1B5A061F70D + 1 / d) * 2^-41
  EXPECT_EQ(Hex(c / d), Hex(Make(false, 0xDAD030FB87, 128)));
}

TEST(RealRange, TooSmallBecomesZeroWithoutError) {
  Real half = Literal("0.5");
  EXPECT_EQ(RUN_ERROR(EXPECT_TRUE(SameBits(Smallest * half, RealZero))), 0);
  EXPECT_EQ(RUN_ERROR(EXPECT_TRUE(SameBits(Smallest / RealFromInteger(3), RealZero))), 0);
  EXPECT_EQ(RUN_ERROR(EXPECT_TRUE(SameBits(
                Literal("0.0000000000000000001") * Literal("0.0000000000000000000001"), RealZero))),
            0);
  EXPECT_TRUE(SameBits(Smallest * RealOne, Smallest));
  const Real oddSmall = {{1, 0x55, 0x44, 0x33, 0x22, 0x91}};
  EXPECT_TRUE(SameBits(oddSmall * half, RealZero));
  EXPECT_TRUE(SameBits(Negate(oddSmall) / RealFromInteger(4), RealZero));
  EXPECT_NEAR(static_cast<double>(ValueOf(Smallest)), 2.9387358771e-39, 1e-49);
  // Just above the smallest, the difference of two neighbours underflows.
  Real next = Make(false, 1, 1);
  EXPECT_TRUE(SameBits(next - Smallest, RealZero));
}

TEST(RealRange, TooLargeRaisesOverflow) {
  EXPECT_NEAR(static_cast<double>(ValueOf(Largest)), 1.7014118346e38, 1e28);
  EXPECT_EQ(RUN_ERROR(Largest + Largest), RunErrorOverflow);
  EXPECT_EQ(RUN_ERROR(Largest * RealFromInteger(2)), RunErrorOverflow);
  EXPECT_EQ(RUN_ERROR(RealOne / Smallest), RunErrorOverflow);
  EXPECT_EQ(RUN_ERROR(Negate(Largest) - Largest), RunErrorOverflow);
  // Half a unit above the largest is a tie, and the even neighbour is 2^127.
  Real halfUnit = Make(false, 0, 255 - 40);
  // halfUnit is 2^39 * 2^47 = 2^86, half of the last unit of Largest. Only the carry from rounding
  // passes the limit, so the range has to be tested after rounding.
  EXPECT_EQ(RUN_ERROR(Largest + halfUnit), RunErrorOverflow);
  // (2^40 - 1) * 2^46 = 2^86 - 2^46 is just short of the tie, so the sum rounds back to Largest.
  Real less = Make(false, 0xFFFFFFFFFF, 255 - 41);
  EXPECT_EQ(RUN_ERROR(EXPECT_TRUE(SameBits(Largest + less, Largest))), 0);
}

TEST(RealRange, DivisionByZeroRaisesItsError) {
  EXPECT_EQ(RUN_ERROR(RealOne / RealZero), RunErrorDivisionByZero);
  // The divisor has to be examined before a zero dividend is answered with zero, or this case
  // would pass without an error.
  EXPECT_EQ(RUN_ERROR(RealZero / RealZero), RunErrorDivisionByZero);
  EXPECT_EQ(RUN_ERROR(EXPECT_TRUE(SameBits(RealZero / RealOne, RealZero))), 0);
}

// The digits must be gathered exactly and rounded once. In units of its last place 0.1 is
// CCCCCCCCCC.CC...h, which rounds up to a final CD. 10^-38 still has exponent byte 2, while 10^-39
// lies below 2^-128, about 2.94 * 10^-39, and becomes zero.
TEST(RealLiterals, ConvertToTheNearestReal) {
  struct {
    const char* text;
    Real nearest;
  } const cases[] = {
      {"1", {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}}},
      {"0.1", {{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}}},
      {"123.456", {{0x87, 0xFE, 0xD4, 0x78, 0xE9, 0x76}}},
      {".5", {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00}}},
      {"0", {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}},
      {"000.000", {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}},
      {"99999999999999999999999999999999999999", {{0xFF, 0xB5, 0x50, 0x99, 0x76, 0x16}}},
      {"0.00000000000000000000000000000000000001", {{0x02, 0x54, 0xED, 0xDC, 0xC7, 0x59}}},
      {"0.000000000000000000000000000000000000001", {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}},
      {"3.14159265358979323846264338327950288419", {{0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}}},
      // 2^40 + 1 and 2^40 + 3 lie halfway between two Reals.
      {"1099511627777", {{0xA9, 0x00, 0x00, 0x00, 0x00, 0x00}}},
      {"1099511627779", {{0xA9, 0x02, 0x00, 0x00, 0x00, 0x00}}},
      // 1/2 + 2^-41 and 1/2 + 3 * 2^-41 are ties too; then just below and above one.
      {"0.50000000000045474735088646411895751953125", {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00}}},
      {"0.50000000000136424205265939235687255859375", {{0x80, 0x02, 0x00, 0x00, 0x00, 0x00}}},
      {"0.50000000000136424205265939235687255859374", {{0x80, 0x01, 0x00, 0x00, 0x00, 0x00}}},
      {"0.50000000000136424205265939235687255859376", {{0x80, 0x02, 0x00, 0x00, 0x00, 0x00}}},
      // Fifty characters, the most a literal has.
      {"1234567890123456789012345678901234567.890123456789",
       {{0xF8, 0x67, 0x7E, 0xE5, 0xC4, 0x6D}}},
      // The largest Real, written out.
      {"170141183460314489226776631181521715200", {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}},
      {"12345678901234567890.123456789", {{0xC0, 0xEB, 0x8C, 0xA9, 0x54, 0x2B}}},
      {"0000000000000000000000000000000000000002.5", {{0x82, 0x00, 0x00, 0x00, 0x00, 0x20}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(Literal(c.text)), Hex(c.nearest)) << c.text;
}

TEST(RealLiterals, BeyondTheLargestRaisesOverflow) {
  EXPECT_EQ(RUN_ERROR(Literal("999999999999999999999999999999999999999")), RunErrorOverflow);
  // 2^127 - 1 rounds up to 2^127, one unit past the largest.
  EXPECT_EQ(RUN_ERROR(Literal("170141183460469231731687303715884105727")), RunErrorOverflow);
  EXPECT_EQ(RUN_ERROR(Literal("170141183460469231731687303715884105727.5")), RunErrorOverflow);
}

using Function = Real (*)(const Real&);

TEST(RealFunctions, RoundTheExactValueOnce) {
  struct {
    Function function;
    Real argument, nearest;
  } const cases[] = {
      {SquareRoot, {{0x82, 0x00, 0x00, 0x00, 0x00, 0x00}}, {{0x81, 0xFA, 0x33, 0xF3, 0x04, 0x35}}},
      {SquareRoot, {{0x1D, 0x5E, 0xF7, 0x5F, 0x42, 0x22}}, {{0x4F, 0x3B, 0xF7, 0x7C, 0x1D, 0x10}}},
      {Exponential, {{0x87, 0x00, 0x00, 0x00, 0x00, 0x20}}, {{0xF4, 0x28, 0xCC, 0xCD, 0xBB, 0x2A}}},
      {Exponential, {{0x87, 0x00, 0x00, 0x00, 0x00, 0xA0}}, {{0x0D, 0xB9, 0x69, 0xBA, 0xEC, 0x3F}}},
      {Exponential, {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}}, {{0x82, 0xA3, 0x58, 0x54, 0xF8, 0x2D}}},
      {NaturalLog, {{0x84, 0x00, 0x00, 0x00, 0x00, 0x20}}, {{0x82, 0xAB, 0xDD, 0x8D, 0x5D, 0x13}}},
      {NaturalLog, {{0xFF, 0xB5, 0x50, 0x99, 0x76, 0x16}}, {{0x87, 0x3B, 0x77, 0x18, 0xFF, 0x2E}}},
      {NaturalLog, {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00}}, {{0x80, 0xD2, 0xF7, 0x17, 0x72, 0xB1}}},
      {ArcTangent, {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}}, {{0x80, 0x21, 0xA2, 0xDA, 0x0F, 0x49}}},
      {ArcTangent, {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}}, {{0x81, 0x21, 0xA2, 0xDA, 0x0F, 0x49}}},
      {ArcTangent, {{0x7F, 0x9A, 0x99, 0x99, 0x99, 0x99}}, {{0x7F, 0xF6, 0x30, 0xD3, 0x39, 0x95}}},
  };
  // Some rows can be checked against Pi(): the arctangent of 1 is pi/4 and that of a huge argument
  // rounds to pi/2, so both have its fraction bytes, with exponent bytes 80h and 81h instead of
  // 82h.
  for (const auto& c : cases)
    EXPECT_EQ(Hex(c.function(c.argument)), Hex(c.nearest)) << Hex(c.argument);
  EXPECT_EQ(Hex(SquareRoot(RealFromInteger(144))), Hex(RealFromInteger(12)));
  EXPECT_EQ(Hex(NaturalLog(RealOne)), Hex(RealZero));
  EXPECT_EQ(Hex(Exponential(RealZero)), Hex(RealOne));
  EXPECT_EQ(Hex(Pi()), "82 21 A2 DA 0F 49");
}

TEST(RealFunctions, InvalidResultsRaiseError207) {
  EXPECT_EQ(RUN_ERROR(SquareRoot(RealFromInteger(-1))), RunErrorInvalidOperation);
  EXPECT_EQ(RUN_ERROR(NaturalLog(RealZero)), RunErrorInvalidOperation);
  EXPECT_EQ(RUN_ERROR(NaturalLog(RealFromInteger(-3))), RunErrorInvalidOperation);
}

// e^90 is about 1.2 * 10^39, above the largest Real at 1.7 * 10^38. e^-100 is about 3.7 * 10^-44,
// below the smallest, and gives zero without an error.
TEST(RealFunctions, ExponentialBeyondTheRangeOverflows) {
  EXPECT_EQ(RUN_ERROR(Exponential(RealFromInteger(90))), RunErrorOverflow);
  EXPECT_EQ(RUN_ERROR(EXPECT_TRUE(SameBits(Exponential(RealFromInteger(-100)), RealZero))), 0);
}

// Exact values (rounded once) for arguments of every size, among them the
// three Reals nearest to a multiple of pi/2 that exist.
TEST(RealSineCosine, ReduceLargeArgumentsExactly) {
  struct {
    Real x, sine, cosine;
  } const cases[] = {
      {{{0x98, 0x42, 0x90, 0xBA, 0xD8, 0x6F}},
       {{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
       {{0x53, 0x38, 0x2C, 0xE2, 0xE0, 0xD8}}},
      {{{0xAF, 0xCE, 0x10, 0x0B, 0x8D, 0x17}},
       {{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
       {{0x54, 0xB1, 0xC3, 0x28, 0x9D, 0x84}}},
      {{{0x99, 0x42, 0x90, 0xBA, 0xD8, 0x6F}},
       {{0x54, 0x38, 0x2C, 0xE2, 0xE0, 0x58}},
       {{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}}},
      {{{0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
       {{0x7F, 0x58, 0xA2, 0x43, 0x77, 0x75}},
       {{0x80, 0xDC, 0x32, 0x40, 0xA9, 0x60}}},
      {{{0x80, 0xB6, 0xA1, 0xDA, 0x0F, 0x49}},
       {{0x80, 0xAE, 0x33, 0xF3, 0x04, 0x35}},
       {{0x80, 0x46, 0x34, 0xF3, 0x04, 0x35}}},
      {{{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
       {{0x80, 0x48, 0x78, 0xA4, 0x6A, 0x57}},
       {{0x80, 0xA8, 0x7D, 0x40, 0x51, 0x0A}}},
      {{{0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}},
       {{0x59, 0x8D, 0x89, 0x69, 0x84, 0x51}},
       {{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}}},
      {{{0x87, 0x00, 0x00, 0x00, 0x00, 0x48}},
       {{0x80, 0x62, 0xBC, 0x2D, 0xA1, 0x81}},
       {{0x80, 0x33, 0xFB, 0xED, 0xC0, 0x5C}}},
      {{{0x94, 0x00, 0x00, 0x00, 0x24, 0x74}},
       {{0x7F, 0x47, 0x2B, 0x59, 0x32, 0xB3}},
       {{0x80, 0x37, 0xC8, 0xFC, 0xCE, 0x6F}}},
      {{{0x8E, 0xA2, 0x45, 0xB6, 0xE6, 0x40}},
       {{0x80, 0xD8, 0x3E, 0xAC, 0x3E, 0xB4}},
       {{0x80, 0x51, 0xE7, 0x61, 0xCA, 0x35}}},
      {{{0xB2, 0xA0, 0x31, 0xA9, 0x5F, 0x63}},
       {{0x80, 0xB6, 0x09, 0xC4, 0xB7, 0x5B}},
       {{0x80, 0x4F, 0x30, 0xAA, 0x60, 0x83}}},
      {{{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}},
       {{0x80, 0xA5, 0x04, 0xC8, 0x51, 0x7F}},
       {{0x7D, 0xFA, 0x8E, 0x87, 0x3B, 0x95}}},
      {{{0xEB, 0x2B, 0xA8, 0xAD, 0xC5, 0x1D}},
       {{0x7F, 0x69, 0x31, 0xCB, 0x4D, 0xBE}},
       {{0x80, 0x1E, 0xAC, 0xDE, 0xA8, 0x6D}}},
      {{{0xFF, 0xB5, 0x50, 0x99, 0x76, 0x16}},
       {{0x80, 0x7F, 0x35, 0x53, 0xFA, 0xFE}},
       {{0x7D, 0xD8, 0x81, 0xFB, 0xD4, 0xB6}}},
      {{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
       {{0x80, 0xBF, 0x36, 0xAD, 0x2D, 0x3A}},
       {{0x80, 0x70, 0x24, 0x76, 0xB5, 0x2F}}},
      {{{0xE6, 0x21, 0xA2, 0xDA, 0x0F, 0x49}},
       {{0x80, 0xD2, 0x19, 0xE1, 0xEF, 0xB5}},
       {{0x80, 0x73, 0xDA, 0xD2, 0x18, 0xB4}}},
      {{{0xA2, 0x00, 0x00, 0xF9, 0x02, 0x95}},
       {{0x7F, 0xB5, 0xC4, 0x63, 0x9A, 0x79}},
       {{0x80, 0xE5, 0x80, 0xC4, 0x84, 0x5F}}},
  };
  for (const auto& c : cases) {
    // For x = Pi() the sine is pi minus Pi(), about 1.49 * 10^-12. Nearly all of x cancels, yet 40
    // correct bits are expected, so the reduction needs many more digits of pi than a Real holds,
    // and more again for larger exponents.
    EXPECT_EQ(Hex(Sine(c.x)), Hex(c.sine)) << Hex(c.x);
    EXPECT_EQ(Hex(Cosine(c.x)), Hex(c.cosine)) << Hex(c.x);
    // Sine is odd and cosine is even, so negative arguments need no rows of their own.
    EXPECT_EQ(Hex(Sine(Negate(c.x))), Hex(Negate(c.sine))) << Hex(c.x);
    EXPECT_EQ(Hex(Cosine(Negate(c.x))), Hex(c.cosine)) << Hex(c.x);
  }
  EXPECT_EQ(Hex(Sine(RealZero)), Hex(RealZero));
  EXPECT_EQ(Hex(Cosine(RealZero)), Hex(RealOne));
}

// Against the host library's own reduction, within a unit of the last place.
TEST(RealSineCosine, AgreeWithTheHostOverTheWholeRange) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 20000; ++i) {
    Real x = RandomReal(random, 100, 255);
    long double v = ValueOf(x);
    const struct {
      Real got;
      long double want;
    } pairs[] = {{Sine(x), std::sin(v)}, {Cosine(x), std::cos(v)}};
    for (const auto& p : pairs) {
      // ilogb gives the power of two of the wanted value, and a Real of that size has its last bit
      // 39 places lower. For 0.75 it is -1, so the unit is 2^-40.
      long double unit = std::ldexp(1.0L, std::ilogb(p.want) - 39);
      ASSERT_LE(std::fabs(ValueOf(p.got) - p.want), unit) << Hex(x);
    }
  }
}

} // namespace
