// prepare_reduce_fuzz.cpp - the libFuzzer entry of the engine's fuzzer.
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOneInput(data, size);
  return 0;
}
