// fuzz_input.h - one input of the engine's fuzzer, shared by the fuzz target and
// the corpus replay.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs one input through the engine with a trap armed; ends the program (a
// finding) when the engine breaks one of its own guarantees.
void FuzzOneInput(const uint8_t* data, size_t size);
