// fuzz_entry.cpp - the libFuzzer entry of every fuzzer here: each links the
// input function of its own (fuzz_input.h).
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOneInput(data, size);
  return 0;
}
