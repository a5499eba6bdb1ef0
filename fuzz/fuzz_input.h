// fuzz_input.h - one input of a fuzzer, shared by its libFuzzer target and the
// replay of its corpus. Each fuzzer defines it once: fuzz_input.cpp (the engine)
// and number_forms_input.cpp (the number forms).
#pragma once

#include <cstddef>
#include <cstdint>

// Runs one input; ends the program (a finding) when the code under test breaks
// one of its guarantees.
void FuzzOneInput(const uint8_t* data, size_t size);
