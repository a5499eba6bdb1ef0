// trig_reduction.cpp - the exact reduction of a Real to quarter turns for the
// sine and the cosine.
//
// x * 2/pi is formed from a window of 288 bits of 2/pi, chosen so that the bits
// it leaves out change neither the quadrant nor the first 246 bits behind the
// binary point. x * 2/pi of a Real never comes nearer than 2^-46 to a whole
// number, so at least 200 correct bits follow the fraction's leading one: more
// than the most precise evaluation takes on.
#include "engine/fixed_point.h"

namespace {

// 2/pi to 384 bits, the first byte holding the first bits behind the point.
constexpr uint8_t TwoOverPi[48] = {
    0xA2, 0xF9, 0x83, 0x6E, 0x4E, 0x44, 0x15, 0x29, 0xFC, 0x27, 0x57, 0xD1, 0xF5, 0x34, 0xDD, 0xC0,
    0xDB, 0x62, 0x95, 0x99, 0x3C, 0x43, 0x90, 0x41, 0xFE, 0x51, 0x63, 0xAB, 0xDE, 0xBB, 0xC5, 0x61,
    0xB7, 0x24, 0x6E, 0x3A, 0x42, 0x4D, 0xD2, 0xE0, 0x06, 0x49, 0x2E, 0xEA, 0x09, 0xD1, 0x92, 0x1C};

constexpr int WindowBits = 288;
constexpr int WindowLimbs = WindowBits / 16;
constexpr int ProductLimbs = WindowLimbs + 3;

Limb* const Window = Scratch;
Limb* const Product = Scratch + WindowLimbs;
static_assert(WindowLimbs + ProductLimbs <= ScratchLimbs);

// Bit i of 2/pi, counted from 1 behind the binary point.
unsigned TwoOverPiBit(int i) {
  return (TwoOverPi[(i - 1) >> 3] >> (7 - ((i - 1) & 7))) & 1;
}

// Clears the bits of Product from position up.
void ClearFrom(int position) {
  for (int i = position; i < 16 * ProductLimbs; ++i)
    Product[i >> 4] &= Limb(~(1u << (i & 15)));
}

} // namespace

int ReduceQuarterTurns(const Real& x, Limb* fraction, int& shift, bool& negative) {
  // x = significand * 2^exponent; the significand's three limbs in fraction.
  int exponent = x.Bytes[0] - 168;
  LoadSignificand(fraction, x, 0);
  // Bits of 2/pi before `first` add multiples of 4 to x * 2/pi.
  int first = exponent - 1 > 1 ? exponent - 1 : 1;
  ClearLimbs(Window, WindowLimbs);
  for (int j = 0; j < WindowBits; ++j) {
    int position = WindowBits - 1 - j;
    Window[position >> 4] |= Limb(TwoOverPiBit(first + j) << (position & 15));
  }
  ClearLimbs(Product, ProductLimbs);
  for (int k = 0; k < 3; ++k)
    AddScaled(Product, ProductLimbs, Window, WindowLimbs, fraction[k], k);
  // Product * 2^-point is x * 2/pi less a multiple of 4.
  int point = first + WindowBits - 1 - exponent;
  int quadrant =
      LimbBit(Product, ProductLimbs, point) + 2 * LimbBit(Product, ProductLimbs, point + 1);
  negative = LimbBit(Product, ProductLimbs, point - 1);
  // Keep the fraction alone; from one half up take 1 - fraction in the next quadrant.
  ClearFrom(point);
  if (negative) {
    NegateLimbs(Product, ProductLimbs);
    ClearFrom(point);
    ++quadrant;
  }
  int length = BitLength(Product, ProductLimbs);
  ShiftLeft(Product, ProductLimbs, 16 * ProductLimbs - length);
  ClearLimbs(fraction, FixedLimbs());
  for (int i = 0; i < FractionLimbs; ++i)
    fraction[i] = Product[ProductLimbs - FractionLimbs + i];
  shift = point - length;
  return quadrant & 3;
}
