// number_forms_input.cpp - one input of the number forms' fuzzer: six bytes of a
// Real in its layout and one byte for the decimals of a fixed form. The formatter's
// scientific form, its fixed form with those decimals and the result row's decimals
// rule are each checked against the exact decimal value, worked out here in GMP
// integers straight from the bytes.
//
// The exact value of a non-zero Real is m * 2^e with m the 40-bit significand,
// that is N / 10^S with N = m * 2^e, S = 0 (e >= 0) or N = m * 5^-e, S = -e.
// Rounding at the power of ten p (ties away from zero) is then the integer
// floor((2N + 10^k) / (2 * 10^k)) with k = S + p, or N * 10^-k for k < 0.
#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/fault.h"
#include "engine/real_text.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr int MaxDecimalsTried = 20; // above 11 are taken as 11
// The result row's first form with its leading blank ends left of the
// scientific form at column 23; it needs at most 18 characters.
constexpr int MaxRowWidth = 18;

struct ExactValue {
  bool Zero;
  bool Negative;
  mpz_t N;
  long Scale;   // the value is N / 10^Scale
  long Leading; // the power of ten of the leading digit
};

ExactValue Value;
mpz_t Scratch, Power;
bool Ready = false;

void Prepare() {
  if (Ready) return;
  mpz_inits(Value.N, Scratch, Power, nullptr);
  Ready = true;
}

std::string DecimalString(const mpz_t x) {
  char* text = mpz_get_str(nullptr, 10, x);
  std::string s(text);
  void (*release)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, std::strlen(text) + 1);
  return s;
}

// The layout: exponent byte (bias 129, 0 for the value zero), 39 fraction bits
// from the second byte upwards below an implied 1, the sign in the sixth byte's top bit.
void Decode(const uint8_t bytes[6]) {
  Value.Zero = bytes[0] == 0;
  Value.Negative = !Value.Zero && (bytes[5] & 0x80) != 0;
  if (Value.Zero) return;
  uint64_t m = uint64_t(1) << 39 | uint64_t(bytes[5] & 0x7F) << 32 | uint64_t(bytes[4]) << 24 |
               uint64_t(bytes[3]) << 16 | uint64_t(bytes[2]) << 8 | bytes[1];
  long e = long(bytes[0]) - 129 - 39;
  mpz_import(Value.N, 1, 1, sizeof m, 0, 0, &m);
  if (e >= 0) {
    mpz_mul_2exp(Value.N, Value.N, e);
    Value.Scale = 0;
  } else {
    mpz_ui_pow_ui(Power, 5, -e);
    mpz_mul(Value.N, Value.N, Power);
    Value.Scale = -e;
  }
  Value.Leading = long(DecimalString(Value.N).size()) - 1 - Value.Scale;
}

// |value| rounded at 10^p, in units of 10^p.
void RoundAt(long p, mpz_t q) {
  long k = Value.Scale + p;
  if (k < 0) {
    mpz_ui_pow_ui(Power, 10, -k);
    mpz_mul(q, Value.N, Power);
    return;
  }
  mpz_ui_pow_ui(Power, 10, k);
  mpz_mul_2exp(Scratch, Value.N, 1);
  mpz_add(Scratch, Scratch, Power);
  mpz_mul_2exp(Power, Power, 1);
  mpz_fdiv_q(q, Scratch, Power);
}

[[noreturn]] void Finding(const uint8_t bytes[6], const char* what, const std::string& want,
                          const std::string& got) {
  std::fprintf(stderr,
               "number forms finding: %s\n  Real %02X %02X %02X %02X %02X %02X\n"
               "  exact   %s%s / 10^%ld\n  want    [%s]\n  got     [%s]\n",
               what, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5],
               Value.Negative ? "-" : "", Value.Zero ? "0" : DecimalString(Value.N).c_str(),
               Value.Zero ? 0L : Value.Scale, want.c_str(), got.c_str());
  std::abort();
}

// The scientific form, and its exponent.
std::string ExpectedScientific(long& exponent) {
  exponent = 0;
  if (Value.Zero) return " 0.0000000000E+00";
  mpz_t q;
  mpz_init(q);
  RoundAt(Value.Leading - (SignificantDigits - 1), q);
  exponent = Value.Leading;
  std::string digits = DecimalString(q);
  if (digits.size() == size_t(SignificantDigits) + 1) { // 9.99... carried into 10.00...
    digits.pop_back();
    ++exponent;
  }
  mpz_clear(q);
  long magnitude = exponent < 0 ? -exponent : exponent;
  std::string s;
  s += Value.Negative ? '-' : ' ';
  s += digits[0];
  s += '.';
  s += digits.substr(1);
  s += 'E';
  s += exponent < 0 ? '-' : '+';
  s += char('0' + magnitude / 10);
  s += char('0' + magnitude % 10);
  return s;
}

// The fixed form with the given decimals.
std::string ExpectedFixed(int decimals) {
  if (decimals > SignificantDigits) decimals = SignificantDigits;
  if (decimals < 0) decimals = 0;
  std::string whole = "0", fraction;
  if (!Value.Zero) {
    long p = Value.Leading - (SignificantDigits - 1);
    if (p < -decimals) p = -decimals;
    mpz_t rounded, integer, rest;
    mpz_inits(rounded, integer, rest, nullptr);
    RoundAt(p, rounded);
    if (p >= 0) {
      mpz_ui_pow_ui(Power, 10, p);
      mpz_mul(integer, rounded, Power);
    } else {
      mpz_ui_pow_ui(Power, 10, -p);
      mpz_fdiv_qr(integer, rest, rounded, Power);
      fraction = DecimalString(rest);
      fraction.insert(0, size_t(-p) - fraction.size(), '0');
    }
    whole = DecimalString(integer);
    mpz_clears(rounded, integer, rest, nullptr);
  }
  fraction.resize(size_t(decimals), '0'); // every place behind the rounding is 0
  return (Value.Negative ? "-" : "") + whole + (decimals > 0 ? "." + fraction : "");
}

// The result row's decimals, read off the scientific form: none (-1) for an
// exponent of 15 or more in magnitude, else 10 - (zeros before the "E") - exponent,
// at least 0. `unclipped` gets that difference before the clipping.
int ExpectedDecimals(const std::string& scientific, long exponent, long& unclipped) {
  int zeros = 0;
  for (int i = 12; scientific[size_t(i)] == '0'; --i)
    ++zeros;
  unclipped = 10 - zeros - exponent;
  if (exponent >= 15 || exponent <= -15) return -1;
  return unclipped < 0 ? 0 : int(unclipped);
}

// A number's text (either form) as its significant digits, without leading and
// trailing zeros, and the power of ten of the first of them; "" for 0.
std::string Normalised(const std::string& text, long& leading) {
  std::string digits;
  long point = -1, exponent = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') digits += c;
    if (c == '.') point = long(digits.size());
    if (c == 'E') {
      exponent = std::atol(text.c_str() + i + 1);
      break;
    }
  }
  if (point < 0) point = long(digits.size());
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    leading = 0;
    return "";
  }
  point -= long(first);
  digits.erase(0, first);
  digits.erase(digits.find_last_not_of('0') + 1);
  leading = point - 1 + exponent;
  return digits;
}

} // namespace

void FuzzOneInput(const uint8_t* data, size_t size) {
  uint8_t bytes[6] = {};
  std::memcpy(bytes, data, size < 6 ? size : 6);
  int decimals = size > 6 ? data[6] % (MaxDecimalsTried + 1) : SignificantDigits;
  Prepare();
  Decode(bytes);
  Real x;
  std::memcpy(x.Bytes, bytes, 6);

  // Buffers of exactly the promised size, so that a write beyond them is caught.
  char* scientificOut = static_cast<char*>(std::malloc(ScientificWidth));
  char* fixedOut = static_cast<char*>(std::malloc(MaxFixedWidth));

  long exponent;
  std::string scientific = ExpectedScientific(exponent);
  if (exponent < -39 || exponent > 38)
    Finding(bytes, "exponent outside the range of Real", "-39..38", std::to_string(exponent));
  FormatScientific(x, scientificOut);
  std::string got(scientificOut, ScientificWidth);
  if (got != scientific) Finding(bytes, "scientific form", scientific, got);

  std::string fixed = ExpectedFixed(decimals);
  int length = FormatFixed(x, decimals, fixedOut);
  if (length < 1 || length > MaxFixedWidth)
    Finding(bytes, "fixed form length", fixed, std::to_string(length));
  got.assign(fixedOut, size_t(length));
  if (got != fixed)
    Finding(bytes, ("fixed form, decimals " + std::to_string(decimals)).c_str(), fixed, got);

  long unclipped;
  int rowDecimals = ExpectedDecimals(scientific, exponent, unclipped);
  int gotDecimals = ResultDecimals(x);
  if (gotDecimals != rowDecimals)
    Finding(bytes, "decimals of the result row", std::to_string(rowDecimals),
            std::to_string(gotDecimals));
  std::string row = scientific;
  if (rowDecimals >= 0) {
    row = ExpectedFixed(rowDecimals);
    length = FormatFixed(x, rowDecimals, fixedOut);
    got.assign(fixedOut, size_t(length));
    if (got != row) Finding(bytes, "result row", row, got);
    // Unless the decimals were clipped, the row shows the very number of the
    // scientific form: rounding the value at a coarser place gives the same
    // number where the eleven digits end in zeros.
    long rowLeading, scientificLeading;
    if (unclipped >= 0 && unclipped <= SignificantDigits &&
        (Normalised(row, rowLeading) != Normalised(scientific, scientificLeading) ||
         rowLeading != scientificLeading))
      Finding(bytes, "result row and scientific form disagree", scientific, row);
  }
  if (1 + int(row.size()) > MaxRowWidth)
    Finding(bytes, "result row too wide", std::to_string(MaxRowWidth - 1), row);
  // The row's first form as the pop-up writes it, into a buffer of the size promised.
  char* formOut = static_cast<char*>(std::malloc(MaxResultWidth));
  got.assign(formOut, size_t(FormatResultForm(x, formOut)));
  if (got != row) Finding(bytes, "result row's first form", row, got);
  std::free(formOut);

  std::free(scientificOut);
  std::free(fixedOut);
}

// Formatting never raises a run-time error; no trap is armed, so one would end here.
void FatalRunError(uint16_t code) {
  std::fprintf(stderr, "number forms finding: run-time error %u while formatting\n", code);
  std::abort();
}
