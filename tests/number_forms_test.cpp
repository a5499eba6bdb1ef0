// number_forms_test.cpp - the result row's decimals, the fixed form and the scientific form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/real.h"
#include "engine/real_text.h"

namespace {

// "-a/b": an optional minus, a literal and an optional divisor, computed as
// the calculator would.
Real ValueOf(const char* text) {
  // The minus is set aside here and applied last, to the finished quotient, so "-1/3" is computed
  // as 1/3 and then negated. The literals handed to RealFromDecimal thus carry no leading minus.
  bool negative = *text == '-';
  if (negative) ++text;
  const char* slash = std::strchr(text, '/');
  // Without a slash the whole text is the literal. With one, as in "1/3", the length is 1, and the
  // divisor is everything behind the slash.
  int length = slash ? int(slash - text) : int(std::strlen(text));
  Real value = RealFromDecimal(text, length);
  if (slash) value = value / RealFromDecimal(slash + 1, int(std::strlen(slash + 1)));
  return negative ? Negate(value) : value;
}

// The form is taken as exactly ScientificWidth characters with no terminator, hence the explicit
// length. A positive number has a blank where the minus would stand, as in " 5.0000000000E+00".
std::string Scientific(Real x) {
  char out[ScientificWidth];
  FormatScientific(x, out);
  return std::string(out, ScientificWidth);
}

// FormatFixed returns the length it wrote, which varies with the value. The longest text in these
// tests has 39 digits, a point and 11 decimals, 51 characters in all.
std::string Fixed(Real x, int decimals) {
  char out[MaxFixedWidth];
  int length = FormatFixed(x, decimals, out);
  return std::string(out, length);
}

// What the result row shows (and Alt-P types, its blanks cut): the fixed form
// with the computed decimals, or the scientific form when there are none.
std::string RowText(Real x) {
  char out[MaxResultWidth];
  return std::string(out, FormatResultForm(x, out));
}

// ResultDecimals is expected to return this when no fixed form suits the value; the row must then
// equal the scientific text.
constexpr int None = -1;

struct RowCase {
  const char* value;
  int decimals;
  const char* row;
  const char* scientific;
};

TEST(NumberForms, ResultRowsOfTheEdgeCases) {
  // The computed decimals may exceed what the row shows: 0.012345678901 gives 12, yet its row
  // stops at 11 decimals. Large values keep eleven significant digits and are filled up with
  // zeros, so 123456789012.5 becomes 123456789010.
  const RowCase cases[] = {
      {"5", 0, "5", " 5.0000000000E+00"},
      {"123.456", 3, "123.456", " 1.2345600000E+02"},
      {"-2.5", 1, "-2.5", "-2.5000000000E+00"},
      {"1/3", 11, "0.33333333333", " 3.3333333333E-01"},
      {"2/3", 11, "0.66666666667", " 6.6666666667E-01"},
      {"0", 0, "0", " 0.0000000000E+00"},
      {"100000000000000", 0, "100000000000000", " 1.0000000000E+14"},
      {"1000000000000000", None, " 1.0000000000E+15", " 1.0000000000E+15"},
      {"0.012345678901", 12, "0.01234567890", " 1.2345678901E-02"},
      {"0.0000000000000123", 16, "0.00000000000", " 1.2300000000E-14"},
      {"-0.0000000000000123", 16, "-0.00000000000", "-1.2300000000E-14"},
      {"123456789012.5", 0, "123456789010", " 1.2345678901E+11"},
      // A tie at the eleventh digit rounds up, and a carry can add a digit.
      {"100000000005", 0, "100000000010", " 1.0000000001E+11"},
      {"9.99999999999", 0, "10", " 1.0000000000E+01"},
      {"99999999999.5", 0, "100000000000", " 1.0000000000E+11"},
      {"99999999999.4", 0, "99999999999", " 9.9999999999E+10"},
      {"0.999999999995", 0, "1", " 1.0000000000E+00"},
      // The Reals nearest to these lie just below the decimal value: the exact
      // expansion decides, so nothing rounds up.
      {"1.00000000005", 0, "1", " 1.0000000000E+00"},
      {"0.000000000005", 12, "0.00000000000", " 5.0000000000E-12"},
      {"1234567.891234", 4, "1234567.8912", " 1.2345678912E+06"},
      {"0.00001", 5, "0.00001", " 1.0000000000E-05"},
      {"-0.5", 1, "-0.5", "-5.0000000000E-01"},
      {"0.000000000000001", None, " 1.0000000000E-15", " 1.0000000000E-15"},
      {"0.00000000000001", 14, "0.00000000000", " 1.0000000000E-14"},
      {"99999999999999.9", 0, "100000000000000", " 1.0000000000E+14"},
  };
  for (const RowCase& c : cases) {
    Real x = ValueOf(c.value);
    EXPECT_EQ(ResultDecimals(x), c.decimals) << c.value;
    EXPECT_EQ(RowText(x), c.row) << c.value;
    EXPECT_EQ(Scientific(x), c.scientific) << c.value;
  }
}

struct FixedCase {
  const char* value;
  int decimals;
  const char* fixed;
};

TEST(NumberForms, FixedFormRoundsAtTheDecimalOrTheEleventhDigit) {
  // Ties round away from zero: 0.125 to two decimals is 0.13 and -2.5 to none is -3. The eleventh
  // significant digit limits the rounding too, so 9.99999999999 becomes 10 even with 11 decimals
  // asked for. A request for 20 decimals still prints 11.
  const FixedCase cases[] = {
      {"0.125", 2, "0.13"},
      {"-0.125", 2, "-0.13"},
      {"0.125", 0, "0"},
      {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},
      {"0", 3, "0.000"},
      {"9.99999999999", 11, "10.00000000000"},
      {"9.99999999999", 10, "10.0000000000"},
      {"9.99999999999", 3, "10.000"},
      {"0.9999999999999", 11, "1.00000000000"},
      {"123456789012.5", 11, "123456789010.00000000000"},
      {"1/3", 20, "0.33333333333"},
      {"-0.0000000000000123", 3, "-0.000"},
      {"170141183460314489226776631181521715200", 0, "170141183460000000000000000000000000000"},
      {"170141183460314489226776631181521715200", 11,
       "170141183460000000000000000000000000000.00000000000"},
  };
  for (const FixedCase& c : cases)
    EXPECT_EQ(Fixed(ValueOf(c.value), c.decimals), c.fixed) << c.value;
}

TEST(NumberForms, ScientificFormSpansTheWholeRange) {
  // The first byte is the exponent and the top bit of the last byte the sign. All other bits set
  // give just under 2 to the 127th; exponent 1 with an empty mantissa gives 2 to the power -128.
  const Real largest = {{255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}};
  const Real smallest = {{1, 0, 0, 0, 0, 0}};
  EXPECT_EQ(Scientific(largest), " 1.7014118346E+38");
  EXPECT_EQ(Scientific(smallest), " 2.9387358771E-39");
  EXPECT_EQ(Scientific(Negate(smallest)), "-2.9387358771E-39");
  EXPECT_EQ(RowText(largest), " 1.7014118346E+38");
  EXPECT_EQ(RowText(Negate(smallest)), "-2.9387358771E-39");
  // A negative value too small for the decimals keeps its minus in front of the zeros.
  EXPECT_EQ(Fixed(Negate(smallest), 11), "-0.00000000000");
  // The factors are 180/pi and 200/pi, the degrees and gradians in one radian.
  EXPECT_EQ(Scientific(DegreesFactor), " 5.7295779513E+01");
  EXPECT_EQ(Scientific(GradiansFactor), " 6.3661977237E+01");
}

} // namespace
