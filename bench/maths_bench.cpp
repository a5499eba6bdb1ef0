// maths_bench.cpp - the primitive functions of Real against GNU MPFR on random
// arguments from each domain: per function the arguments tried, how many came
// out correctly rounded, the worst error in units in the last place, and the
// host time per call. Results below the smallest Real (0) count as correct
// and are left out of the worst error.
//
//   maths-bench [arguments per function, default 1000000] [seed]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/mpfr_oracle.h"

int main(int argc, char** argv) {
  long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
  std::printf("%-8s %10s %10s %12s %14s\n", "function", "tried", "correct", "worst ulps",
              "ns per call");
  for (oracle::Primitive f : oracle::Primitives) {
    std::mt19937_64 random(seed);
    std::vector<Real> args(static_cast<size_t>(count));
    for (Real& x : args)
      x = oracle::RandomArgument(f, random);
    // The time of the engine alone, overflows included.
    auto start = std::chrono::steady_clock::now();
    volatile uint8_t sink = 0;
    for (const Real& x : args) {
      Real r = RealZero;
      if (oracle::Computed(f, x, r)) sink = sink ^ r.Bytes[1];
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long correct = 0;
    double worst = 0;
    for (const Real& x : args) {
      Real want = RealZero, got = RealZero;
      bool wantInRange = oracle::Expected(f, x, want);
      bool gotInRange = oracle::Computed(f, x, got);
      if (wantInRange != gotInRange) continue;
      if (!wantInRange || SameBits(want, got)) ++correct;
      if (gotInRange && !IsZero(want)) { // not below the smallest Real
        double error = oracle::UlpError(f, x, got);
        if (error > worst) worst = error;
      }
    }
    std::printf("%-8s %10ld %10ld %12.4f %14.0f\n", oracle::Name(f), count, correct, worst,
                seconds * 1e9 / double(count));
  }
  return 0;
}
