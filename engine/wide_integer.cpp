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

int BitLength(const Limb* a, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (a[i] == 0) continue;
    int bits = 16 * i;
    for (uint16_t v = a[i]; v != 0; v >>= 1)
      ++bits;
    return bits;
  }
  return 0;
}

bool LimbBit(const Limb* a, int n, int position) {
  if (position < 0 || position >= 16 * n) return false;
  return (a[position >> 4] >> (position & 15)) & 1;
}

void ShiftLeft(Limb* a, int n, int bits) {
  int limbs = bits >> 4;
  int rest = bits & 15;
  for (int i = n - 1; i >= 0; --i) {
    uint32_t high = i - limbs >= 0 ? a[i - limbs] : 0;
    uint32_t low = i - limbs - 1 >= 0 ? a[i - limbs - 1] : 0;
    a[i] = Limb(((high << 16 | low) << rest) >> 16);
  }
}

bool SubtractIfNotLess(Limb* a, const Limb* b, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (a[i] != b[i]) {
      if (a[i] < b[i]) return false;
      break;
    }
  }
  AddLimbs(a, b, n, true);
  return true;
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
