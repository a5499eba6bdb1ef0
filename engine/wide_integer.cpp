// wide_integer.cpp - the limb arithmetic behind decimal conversion and the functions
// of Real.
#include "engine/wide_integer.h"

#include "platform/portability.h"

ScratchStorage WorkSpace Work;

void ClearLimbs(Limb* a, int n) {
  for (int i = 0; i < n; ++i)
    a[i] = 0;
}

void MultiplySmall(Limb* a, int n, uint16_t factor, uint16_t addend) {
  uint32_t carry = addend;
  for (int i = 0; i < n; ++i) {
    uint32_t t = uint32_t(a[i]) * factor + carry;
    a[i] = Limb(t);
    carry = t >> 16;
  }
}

uint16_t DivideSmall(Limb* a, int n, uint16_t divisor) {
  uint32_t remainder = 0;
  for (int i = n - 1; i >= 0; --i) {
    uint32_t t = (remainder << 16) | a[i];
    a[i] = Limb(t / divisor);
    remainder = t % divisor;
  }
  return uint16_t(remainder);
}

void AddScaled(Limb* acc, int n, const Limb* b, int bLength, uint16_t factor, int offset) {
  uint32_t carry = 0;
  for (int i = offset; i < n; ++i) {
    int j = i - offset;
    if (j >= bLength && carry == 0) break;
    uint32_t t = uint32_t(acc[i]) + carry;
    if (j < bLength) t += uint32_t(b[j]) * factor; // at most 2^32 - 1 in all
    acc[i] = Limb(t);
    carry = t >> 16;
  }
}

// The top bit of the top limb not 0 as the 386's BSR finds it.
int BitLength(const Limb* a, int n) {
  for (int i = n - 1; i >= 0; --i)
    if (a[i] != 0) return 16 * i + 32 - __builtin_clz(a[i]);
  return 0;
}

bool LimbBit(const Limb* a, int n, int position) {
  if (position < 0 || position >= 16 * n) return false;
  return (a[position >> 4] >> (position & 15)) & 1;
}

void ShiftLeft(Limb* a, int n, int bits) {
  if (bits == 0) return;
  int limbs = bits >> 4;
  int rest = bits & 15;
  for (int i = n - 1; i >= 0; --i) {
    uint32_t high = i - limbs >= 0 ? a[i - limbs] : 0;
    uint32_t low = i - limbs - 1 >= 0 ? a[i - limbs - 1] : 0;
    a[i] = Limb(((high << 16 | low) << rest) >> 16);
  }
}

// A quotient limb a step (Knuth's algorithm D in base 2^16): both moved up
// until the divisor's top limb has its top bit set, each quotient limb
// estimated from the remainder's two top limbs and the divisor's top limb (then
// at most two too large), the divisor times it subtracted (its negative added),
// and added back while the remainder is negative.
void DivideLimbs(Limb* u, int n, Limb* v, int m) {
  int shift = 16 - BitLength(v + m - 1, 1);
  ShiftLeft(v, m, shift);
  uint32_t top = v[m - 1];
  v[m] = 0;
  NegateLimbs(v, ++m);
  ShiftLeft(u, n + 1, shift);
  for (Limb* w = u + n - m + 1; w >= u; --w) { // the remainder's window: w[0 .. m - 1]
    Limb* high = w + m - 1;
    uint32_t q = (uint32_t(*high) << 16 | high[-1]) / top;
    if (q > 0xFFFF) q = 0xFFFF;
    AddScaled(w, m, v, m, uint16_t(q), 0);
    for (; *high != 0; --q) // negative: q was too large
      AddLimbs(w, v, m, true);
    *high = Limb(q);
  }
}

// a - b = a + ~b + 1.
void AddLimbs(Limb* a, const Limb* b, int n, bool subtract) {
  Limb flip = subtract ? 0xFFFF : 0;
  uint32_t carry = subtract;
  for (int i = 0; i < n; ++i) {
    uint32_t t = uint32_t(a[i]) + Limb(b[i] ^ flip) + carry;
    a[i] = Limb(t);
    carry = t >> 16;
  }
}

void NegateLimbs(Limb* a, int n) {
  for (int i = 0; i < n; ++i)
    a[i] = Limb(~a[i]);
  MultiplySmall(a, n, 1, 1);
}

void ShiftRight(Limb* a, int n, int bits) {
  int limbs = bits >> 4;
  int rest = bits & 15;
  for (int i = 0; i < n; ++i) {
    uint32_t low = i + limbs < n ? a[i + limbs] : 0;
    uint32_t high = i + limbs + 1 < n ? a[i + limbs + 1] : 0;
    a[i] = Limb((high << 16 | low) >> rest);
  }
}
