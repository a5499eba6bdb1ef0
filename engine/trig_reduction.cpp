// trig_reduction.cpp - the exact reduction of a Real to quarter turns for the
// sine and the cosine.
//
// x * 2/pi is formed from 2/pi to 384 bits: for the largest Real the bits left
// out are worth less than 2^-257, and x * 2/pi of a Real never comes nearer
// than 2^-46 to a whole number, so at least 210 correct bits follow the
// fraction's leading one: more than the most precise evaluation takes on.
#include "engine/fixed_point.h"

namespace {

// 2/pi * 2^384 truncated, least significant limb first.
constexpr Limb TwoOverPi[24] = {0x921C, 0x09D1, 0x2EEA, 0x0649, 0xD2E0, 0x424D, 0x6E3A, 0xB724,
                                0xC561, 0xDEBB, 0x63AB, 0xFE51, 0x9041, 0x3C43, 0x9599, 0xDB62,
                                0xDDC0, 0xF534, 0x57D1, 0xFC27, 0x1529, 0x4E44, 0x836E, 0xA2F9};
constexpr int ConstantLimbs = 24;
// One limb more than the product takes: moved up until its binary point lies
// below the top limb, it keeps the fraction whole in the limbs beneath.
constexpr int ProductLimbs = ConstantLimbs + 4;
constexpr int FractionBits = 16 * (ProductLimbs - 1);

Limb* const Product = Scratch;
static_assert(ProductLimbs <= ScratchLimbs);

} // namespace

int ReduceQuarterTurns(const Real& x, Limb* fraction, int& shift, bool& negative) {
  // x = significand * 2^exponent; the significand's three limbs in fraction.
  int exponent = x.Bytes[0] - 168;
  LoadSignificand(fraction, x, 0);
  ClearLimbs(Product, ProductLimbs);
  for (int k = 0; k < 3; ++k)
    AddScaled(Product, ProductLimbs, TwoOverPi, ConstantLimbs, fraction[k], k);
  // Product * 2^-point is x * 2/pi; from point + 2 up its bits count whole turns.
  int point = 16 * ConstantLimbs - exponent;
  ShiftLeft(Product, ProductLimbs, FractionBits - point);
  int quadrant = Product[ProductLimbs - 1];
  Product[ProductLimbs - 1] = 0;
  // From one half up take 1 - fraction in the next quadrant.
  negative = (Product[ProductLimbs - 2] & 0x8000) != 0;
  if (negative) {
    NegateLimbs(Product, ProductLimbs - 1);
    ++quadrant;
  }
  // The fraction moved up until its leading one is the top bit below the point.
  shift = FractionBits - BitLength(Product, ProductLimbs);
  ShiftLeft(Product, ProductLimbs, shift);
  CopyFixed(fraction, Product + ProductLimbs - 1 - FractionLimbs);
  return quadrant & 3;
}
