// trig_reduction.cpp - sine and cosine of any Real by exact reduction to |y| <= pi/4.
//
// x * 2/pi is formed from a window of 192 bits of 2/pi, chosen so that the
// bits it leaves out change neither the quadrant nor the first 150 bits behind
// the binary point. x * 2/pi of a Real never comes nearer than 2^-46 to a whole
// number, so at least 100 correct bits follow the fraction's leading one: the
// 80 taken on give a reduced argument with 64 correct bits.
#include "engine/real.h"
#include "engine/real_internal.h"
#include "engine/wide_integer.h"
#include "platform/portability.h"

namespace {

// 2/pi to 288 bits, the first byte holding the first bits behind the point.
constexpr uint8_t TwoOverPi[36] = {0xA2, 0xF9, 0x83, 0x6E, 0x4E, 0x44, 0x15, 0x29, 0xFC,
                                   0x27, 0x57, 0xD1, 0xF5, 0x34, 0xDD, 0xC0, 0xDB, 0x62,
                                   0x95, 0x99, 0x3C, 0x43, 0x90, 0x41, 0xFE, 0x51, 0x63,
                                   0xAB, 0xDE, 0xBB, 0xC5, 0x61, 0xB7, 0x24, 0x6E, 0x3A};
// pi/2 * 2^79, rounded.
constexpr Limb HalfPi[5] = {0xC4C6, 0xC234, 0x2168, 0xDAA2, 0xC90F};

constexpr int WindowBits = 192;
constexpr int WindowLimbs = WindowBits / 16;
constexpr int ProductLimbs = WindowLimbs + 3;
constexpr int ExtendedBias = 16383;

ScratchStorage Limb Window[WindowLimbs];
ScratchStorage Limb Product[ProductLimbs];
ScratchStorage Limb Complement[ProductLimbs];
ScratchStorage Limb Reduced[10];

// Bit i of 2/pi, counted from 1 behind the binary point.
unsigned TwoOverPiBit(int i) {
  return (TwoOverPi[(i - 1) >> 3] >> (7 - ((i - 1) & 7))) & 1;
}

// |x| (at least 1/2) as quadrant + y / (pi/2) with |y| <= pi/4; returns the
// quadrant modulo 4 and y as an Extended.
int ReduceQuarterTurns(const Real& x, Extended& y) {
  RealParts p = UnpackReal(x);
  // Bits of 2/pi before `first` add multiples of 4 to x * 2/pi.
  int first = p.Exponent - 1 > 1 ? p.Exponent - 1 : 1;
  ClearLimbs(Window, WindowLimbs);
  for (int j = 0; j < WindowBits; ++j) {
    int position = WindowBits - 1 - j;
    Window[position >> 4] |= Limb(TwoOverPiBit(first + j) << (position & 15));
  }
  ClearLimbs(Product, ProductLimbs);
  for (int k = 0; k < 3; ++k)
    AddScaled(Product, ProductLimbs, Window, WindowLimbs, uint16_t(p.Significand >> (16 * k)), k);
  // Product * 2^-point is x * 2/pi less a multiple of 4.
  int point = first + WindowBits - 1 - p.Exponent;
  int quadrant =
      LimbBit(Product, ProductLimbs, point) + 2 * LimbBit(Product, ProductLimbs, point + 1);
  bool negative = LimbBit(Product, ProductLimbs, point - 1);
  // Keep the fraction alone; from one half up take 1 - fraction in the next quadrant.
  for (int i = point; i < 16 * ProductLimbs; ++i)
    Product[i >> 4] &= Limb(~(1u << (i & 15)));
  if (negative) {
    ClearLimbs(Complement, ProductLimbs);
    Complement[point >> 4] = Limb(1u << (point & 15));
    SubtractIfNotLess(Complement, Product, ProductLimbs);
    for (int i = 0; i < ProductLimbs; ++i)
      Product[i] = Complement[i];
    ++quadrant;
  }
  int length = BitLength(Product, ProductLimbs);
  if (length == 0) {
    y = Extended{0, 0};
    return quadrant & 3;
  }
  // The top 80 bits of the fraction times pi/2, rounded to 64 bits.
  ShiftLeft(Product, ProductLimbs, 16 * ProductLimbs - length);
  ClearLimbs(Reduced, 10);
  for (int k = 0; k < 5; ++k)
    AddScaled(Reduced, 10, Product + ProductLimbs - 5, 5, HalfPi[k], k);
  int top = BitLength(Reduced, 10) - 1;
  uint64_t significand = LeadingBits(Reduced, 10, top);
  int exponent = top - 63; // of the significand's last bit, in Reduced's units
  if (LimbBit(Reduced, 10, top - 64)) {
    if (++significand == 0) {
      significand = uint64_t(1) << 63;
      ++exponent;
    }
  }
  // Reduced's last bit weighs 2^-(79 + 80 + point - length) in all.
  exponent -= 159 + point - length;
  y.Significand = significand;
  y.SignExponent = uint16_t((negative ? 0x8000 : 0) | (exponent + 63 + ExtendedBias));
  return quadrant & 3;
}

// sin(|x| + turns * pi/2), for the sine (turns 0) and the cosine (turns 1).
Real SineOfShifted(const Real& x, int turns) {
  Extended y;
  int quadrant = (ReduceQuarterTurns(Absolute(x), y) + turns) & 3;
  Real r = ExtendedToReal((quadrant & 1) ? ExtendedCos(y) : ExtendedSin(y));
  return quadrant >= 2 ? Negate(r) : r;
}

// Below 1/2 the argument goes to the coprocessor as it is.
constexpr uint8_t ReductionExponent = 128;

} // namespace

Real Sine(const Real& x) {
  if (x.Bytes[0] < ReductionExponent) return ApplyExtended(ExtendedSin, x);
  Real r = SineOfShifted(x, 0);
  return IsNegative(x) ? Negate(r) : r;
}

Real Cosine(const Real& x) {
  if (x.Bytes[0] < ReductionExponent) return ApplyExtended(ExtendedCos, x);
  return SineOfShifted(x, 1);
}
