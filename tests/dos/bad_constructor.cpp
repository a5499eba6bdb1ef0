// bad_constructor.cpp - a global that needs a constructor at run time: the DOS
// link must refuse it, since no start-up code runs constructors.
#include "platform/platform.h"

struct Counter {
  Counter() : Value(ParameterCount()) {}
  int Value;
};

Counter StartCount;

int ZentroxMain() {
  return StartCount.Value;
}
