// maths.cpp - the maths of platform.h on the x87 of the real machine.
#include "platform/dos/x87.h"

Extended ExtendedSqrt(Extended x) {
  return x87::Sqrt(x);
}
Extended ExtendedSin(Extended x) {
  return x87::Sin(x);
}
Extended ExtendedCos(Extended x) {
  return x87::Cos(x);
}
Extended ExtendedArcTan(Extended x) {
  return x87::ArcTan(x);
}
Extended ExtendedExp(Extended x) {
  return x87::Exp(x);
}
Extended ExtendedLn(Extended x) {
  return x87::Ln(x);
}
