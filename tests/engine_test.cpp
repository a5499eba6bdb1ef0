// engine_test.cpp - the expression engine: lines through preparation and
// reduction as ENTER runs them, the error order, slots, registers and guards.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "engine/fault.h"
#include "engine/language.h"
#include "engine/real_text.h"

namespace {

// Zero is what ErrorCode holds after a line that broke no rule, so table rows use this as their
// expected outcome.
constexpr uint16_t NoError = 0;

// Results are compared through this text, so two values that differ only beyond the printed digits
// count as equal. The buffer is turned into a string by its width, not by a terminator.
std::string Scientific(Real x) {
  char text[ScientificWidth];
  FormatScientific(x, text);
  return std::string(text, ScientificWidth);
}

// "-12.5" and the like: an optional sign and a literal.
Real Value(const char* text) {
  bool negative = text[0] == '-';
  // RealFromDecimal gets the digits alone; the sign is put back by Negate.
  if (negative) ++text;
  Real x = RealFromDecimal(text, static_cast<int>(std::strlen(text)));
  return negative ? Negate(x) : x;
}

// Evaluate leaves its results here and clears ErrorCode again, so no error of one line can reach
// the next. After a failed line OutcomeValue is zero.
uint16_t OutcomeError;
Real OutcomeValue;

// The engine's part of ENTER, with the fault path of the pop-up turning the
// arithmetic's run-time errors 205 to 207 into errors 13 to 15.
void Evaluate(const char* line) {
  // An error left from before would fail the test of ErrorCode below and keep a good result from
  // being stored.
  ErrorCode = 0;
  OutcomeValue = RealZero;
  RunTrapped(
      [line] {
        // StoreResult runs only when EvaluateLine succeeds and no error is set, so a line that
        // fails never gets as far as storing.
        if (EvaluateLine(line, static_cast<int>(std::strlen(line))) && ErrorCode == 0)
          OutcomeValue = StoreResult();
      },
      [] {
        // An overflow, 205, comes out as 13. A run-time error outside the floating-point group
        // keeps its own number, so a malformed expression would show as 204 and fail the row.
        ErrorCode = IsFloatingPointRunError(RunErrorCode) ? ErrorCodeOfRunError(RunErrorCode)
                                                          : RunErrorCode;
        RunErrorCode = 0;
      });
  // Both ways out of RunTrapped meet here, the normal return and the fault path.
  OutcomeError = ErrorCode;
  ErrorCode = 0;
}

class EngineTest : public ::testing::Test {
protected:
  // Registers, range limit, angle factor and error codes are globals that outlive a test, so each
  // test starts by setting them anew. The expected angles in the tables rest on degrees unless a
  // test changes AngleFactor itself.
  void SetUp() override {
    ClearRegisters();
    ComputeRangeLimit();
    AngleFactor = DegreesFactor;
    ErrorCode = 0;
    RunErrorCode = 0;
  }
};

// Expected is converted only when Error is NoError; rows that expect an error leave it empty.
struct LineCase {
  const char* Line;
  uint16_t Error;
  const char* Expected; // the value, compared to 11 significant digits
};

void CheckLines(const LineCase* cases, int count) {
  for (int i = 0; i < count; ++i) {
    const LineCase& c = cases[i];
    Evaluate(c.Line);
    EXPECT_EQ(OutcomeError, c.Error) << "line '" << c.Line << "'";
    // A line with an unexpected error has already failed above; comparing its zero value too would
    // only add a second, misleading message.
    if (c.Error == NoError && OutcomeError == NoError) {
      EXPECT_EQ(Scientific(OutcomeValue), Scientific(Value(c.Expected)))
          << "line '" << c.Line << "'";
    }
  }
}

// The count comes from the array's type, so rows can be added to a table without a number to keep
// in step.
template <int N> void CheckLines(const LineCase (&cases)[N]) {
  CheckLines(cases, N);
}

// Blanks vanish before numbers are read, so "1 2" is 12. Letters that form no function name
// multiply as registers: "1E5" is 1*E*5, which is 0 with E cleared. A function name without its
// parenthesis, as in "SIN5", is error 16. A minus may follow "*" or "-" but not "/", and Z cannot
// be assigned to.
TEST_F(EngineTest, PreparationOfNumbersBlanksAndPrefixes) {
  const LineCase cases[] = {
      {"  2 + 3 ", NoError, "5"},
      {"1 2", NoError, "12"},
      {".5", NoError, "0.5"},
      {"007", NoError, "7"},
      {"5.", 21, ""},
      {".", 21, ""},
      {"1.2.3", 21, ""},
      {"1..5", 21, ""},
      {"Z=5", 16, ""},
      {"A=", 16, ""},
      {"5=3", 16, ""},
      {"A==5", 16, ""},
      {"1E5", NoError, "0"},
      {"2(3)", NoError, "6"},
      {"(2)(3)", NoError, "6"},
      {"(2)3", NoError, "6"},
      {"-5", NoError, "-5"},
      {"5--3", NoError, "8"},
      {"5*-3", NoError, "-15"},
      {"-(2+3)", NoError, "-5"},
      {"-SIN(X)", NoError, "0"},
      {"5/-3", 20, ""},
      {"--5", 20, ""},
      {"+5", 20, ""},
      {"5+", 20, ""},
      {"5*/3", 20, ""},
      {"(+5)", 20, ""},
      {"(5+)", 20, ""},
      {"()", 20, ""},
      {"SIN()", 20, ""},
      {"5*-", 20, ""},
      {"(5*-)", 20, ""},
      {"(5", 1, ""},
      {"5)", 1, ""},
      {")(", 1, ""},
      {"(5))", 1, ""},
      {"SIN(5", 1, ""},
      {"SIN5", 16, ""},
      {"SIN", 16, ""},
      {"LOG10(5)", 16, ""},
      {"LN(1)", NoError, "0"},
      {"ARCTAN(1)", NoError, "45"},
      {"5,3", 16, ""},
      {"5!", 16, ""},
      {"5%", 16, ""},
      {"$5", 16, ""},
      {"PI", NoError, "0"},
      {"ARCSINH(1)", NoError, "0"},
  };
  CheckLines(cases);
}

// The steps run in their order, so a line shows the first rule it breaks.
TEST_F(EngineTest, FirstBrokenRuleDecidesTheError) {
  // The rows pair up rules to show their order: number format (21), then parentheses (1), then
  // unknown characters and words (16), then operands and operators (20). "(5+=" breaks the last
  // three and reports 1; "5+=" reports 16.
  const LineCase cases[] = {
      {"1..2+(", 21, ""},  {"(5+", 1, ""},          {"5+=", 16, ""},    {"5+", 20, ""},
      {"(5+=", 1, ""},     {"=+5", 16, ""},         {"SIN+5", 16, ""},  {"(SIN+5", 1, ""},
      {"SIN(5)+", 20, ""}, {"LN(", 1, ""},          {"((1..2", 21, ""}, {"5..1{", 21, ""},
      {"({", 1, ""},       {"1+{+SINE(2)", 16, ""},
  };
  CheckLines(cases);
}

// Typed characters with the codes of slots never stand for a slot.
TEST_F(EngineTest, TypedCharactersOutsideTheAlphabetAreUnknown) {
  // Slot codes begin at 7Ch, which is also the character "|". If a typed "|" got through, the
  // reducer would take it for the first slot. "(\x82" still gives 1, because parentheses are
  // checked earlier.
  const LineCase cases[] = {
      {"{", 16, ""},      {"|", 16, ""},      {"~", 16, ""},     {"}", 16, ""},
      {"\x82", 16, ""},   {"\t", 16, ""},     {"5\t+1", 16, ""}, {"2|", 16, ""},
      {"\x7c+1", 16, ""}, {"\xfe", 16, ""},   {"\xff", 16, ""},  {"\x01", 16, ""},
      {"2*{", 16, ""},    {"SIN({)", 16, ""}, {"\x7b", 16, ""},  {"(\x82", 1, ""},
  };
  CheckLines(cases);
}

TEST_F(EngineTest, RegistersInALine) {
  // The values make each reading tell itself apart: "SINX" is S*I*N*X = 2*3*5*30 = 900, while
  // "SIN(X)" is the sine of 30 degrees, 0.5. "SQR(4)" is S*Q*R*4 = 2*7*11*4 = 616, as SQR is no
  // function name.
  RegisterOf('A') = Value("3");
  RegisterOf('S') = Value("2");
  RegisterOf('I') = Value("3");
  RegisterOf('N') = Value("5");
  RegisterOf('X') = Value("30");
  RegisterOf('Q') = Value("7");
  RegisterOf('R') = Value("11");
  const LineCase cases[] = {
      {"2A", NoError, "6"},       {"AA", NoError, "9"},         {"A.5", NoError, "1.5"},
      {"SINX", NoError, "900"},   {"SIN X", NoError, "900"},    {"SIN(X)", NoError, "0.5"},
      {"2SIN(X)", NoError, "1"},  {"N5", NoError, "25"},        {"-N", NoError, "-5"},
      {"SQR(4)", NoError, "616"}, {"-SIN(X)", NoError, "-0.5"}, {"A(2)", NoError, "6"},
      {"LOGX", NoError, "0"},
  };
  CheckLines(cases);
}

// Lines that the field can hold are evaluated whole, however long their coded
// form becomes.
TEST_F(EngineTest, LongLinesAreEvaluatedInFull) {
  // Eighteen pairs "2A" and one "3B" make 38 characters in which every character is an operand of
  // its own, so the coded form gains a "*" between each two.
  std::string alternating;
  for (int i = 0; i < 18; ++i)
    alternating += "2A";
  alternating += "3B";
  ASSERT_EQ(alternating.size(), 38u);
  const LineCase cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWX", NoError, "30"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", NoError, "210"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJK", NoError, "6300"},
      {alternating.c_str(), NoError, "1030792151040"}, // 4^18 * 3 * 5
      {"C=ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ", NoError, "2100"},
  };
  // Registers are set again for each line because every good result also goes to Z. The second
  // line leaves 210 there, and the third has Z among its factors.
  for (const LineCase& c : cases) {
    for (char r = 'A'; r <= 'Z'; ++r)
      RegisterOf(r) = RealOne;
    // With all other registers at 1, the product shows which letters were read: A to X gives 2*5*3
    // = 30, Y makes it 210, and going on through Z and A to K again gives 210*30 = 6300. A line
    // cut short would give a smaller product.
    RegisterOf('A') = Value("2");
    RegisterOf('B') = Value("5");
    RegisterOf('K') = Value("3");
    RegisterOf('Y') = Value("7");
    CheckLines(&c, 1);
  }
  // The line multiplies by C's old value, 1, before it stores the product there.
  EXPECT_EQ(Scientific(RegisterOf('C')), Scientific(Value("2100")));
}

TEST_F(EngineTest, CodedFormOfTheLongestLineFitsWithItsParentheses) {
  // The 38 operands take 38 slots, with 37 implied "*" between them and 2 outer parentheses: 77
  // characters. Position 76 holds the last slot, whose code lies 37 above the first.
  std::string line;
  for (int i = 0; i < 19; ++i)
    line += "1A";
  ExpressionText.Assign(line.c_str(), static_cast<int>(line.size()));
  // PrepareExpression is called directly here, so the test has to set the text and the target
  // register itself.
  TargetRegister = ' ';
  PrepareExpression();
  ASSERT_EQ(ErrorCode, NoError);
  ASSERT_EQ(WorkString.Length, 77);
  EXPECT_EQ(WorkString.At(1), '(');
  EXPECT_EQ(WorkString.At(77), ')');
  EXPECT_EQ(static_cast<uint8_t>(WorkString.At(76)), FirstSlotCode + 37);
}

// A small letter names the same register as its capital. An assignment writes both its target and
// Z; "A+1" without a prefix leaves A at 5.
TEST_F(EngineTest, AssignmentPrefix) {
  Evaluate("a=5");
  EXPECT_EQ(OutcomeError, NoError);
  EXPECT_EQ(Scientific(RegisterOf('A')), Scientific(Value("5")));
  EXPECT_EQ(Scientific(RegisterOf('Z')), Scientific(Value("5")));
  Evaluate("A+1");
  EXPECT_EQ(Scientific(OutcomeValue), Scientific(Value("6")));
  EXPECT_EQ(Scientific(RegisterOf('A')), Scientific(Value("5")));
  Evaluate("y=2");
  EXPECT_EQ(Scientific(RegisterOf('Y')), Scientific(Value("2")));
  EXPECT_EQ(Scientific(RegisterOf('Z')), Scientific(Value("2")));
}

// A is stored only after the right side has been worked out: 5 is read, and 6 goes to both A and
// Z.
TEST_F(EngineTest, AssignmentReadsTheOldValue) {
  Evaluate("A=5");
  Evaluate("A=A+1");
  EXPECT_EQ(OutcomeError, NoError);
  EXPECT_EQ(Scientific(RegisterOf('A')), Scientific(Value("6")));
  EXPECT_EQ(Scientific(RegisterOf('Z')), Scientific(Value("6")));
}

// The target keeps its value whether the line fails while it is reduced, as "B=1/0" does, or
// already in preparation, as "A==5" does.
TEST_F(EngineTest, AnErrorLeavesTheRegisters) {
  Evaluate("B=3");
  Evaluate("B=1/0");
  EXPECT_EQ(OutcomeError, ErrorDivisionByZero);
  EXPECT_EQ(Scientific(RegisterOf('B')), Scientific(Value("3")));
  EXPECT_EQ(Scientific(RegisterOf('Z')), Scientific(Value("3")));
  Evaluate("A==5");
  EXPECT_EQ(OutcomeError, ErrorUnknownCharacter);
  EXPECT_TRUE(IsZero(RegisterOf('A')));
}

TEST_F(EngineTest, StartsWithEveryRegisterZero) {
  // SetUp has cleared the registers already, so they are filled first; otherwise this test would
  // pass even if ClearRegisters did nothing.
  for (char r = 'A'; r <= 'Z'; ++r)
    RegisterOf(r) = RealOne;
  ClearRegisters();
  for (char r = 'A'; r <= 'Z'; ++r)
    EXPECT_TRUE(IsZero(RegisterOf(r))) << r;
  Evaluate("Z");
  EXPECT_EQ(OutcomeError, NoError);
  EXPECT_TRUE(IsZero(OutcomeValue));
}

// The longer line comes first on purpose: it uses more slots than "7", so a counter that was not
// reset would end at a higher code.
TEST_F(EngineTest, EachEvaluationNumbersItsSlotsAfresh) {
  Evaluate("1+2+3+4");
  Evaluate("7");
  EXPECT_EQ(SlotCounter, FirstSlotCode + 1); // the literal, then its single-operand group
  EXPECT_EQ(Scientific(OutcomeValue), Scientific(Value("7")));
}

TEST_F(EngineTest, ReductionOrderAndPrecedence) {
  // Equal operators go from left to right, powers too: 2^3^2 is 8^2 = 64. A leading minus belongs
  // to its number, so -2^2 is 4. Parentheses are reduced first, which is why "10^40+(5/0)" reports
  // the division, 2, while "10^40+5" reports the power, 15.
  const LineCase cases[] = {
      {"5", NoError, "5"},
      {"((5))", NoError, "5"},
      {"2^3^2", NoError, "64"},
      {"-2^2", NoError, "4"},
      {"2^-2", NoError, "0.25"},
      {"2+3*4^2", NoError, "50"},
      {"8/2/2", NoError, "2"},
      {"8/2*2", NoError, "8"},
      {"2-3-4", NoError, "-5"},
      {"5/0", 2, ""},
      {"0/0", 2, ""},
      {"0/5", NoError, "0"},
      {"0*2", NoError, "0"},
      {"7^0", NoError, "1"},
      {"0^0", NoError, "0"},
      {"0^3", NoError, "0"},
      {"(-2)^3", NoError, "-8"},
      {"2^0.5", NoError, "1.4142135624"},
      {"0^0.5", 11, ""},
      {"(-8)^0.5", 11, ""},
      {"(-1)^32765", NoError, "-1"},
      {"(-1)^32767", 11, ""},
      {"(-1)^32766", NoError, "1"},
      {"10^40", 15, ""},
      {"1.05^0.1", 15, ""},
      {"0^-1", 2, ""},
      {"0^-3", 2, ""},
      {"2^-1-0^-2", 2, ""},
      {"(-2)^-2", NoError, "0.25"},
      {"1^100000", NoError, "1"},
      {"(1+(5/0))", 2, ""},
      {"10^40+(5/0)", 2, ""},
      {"10^40+5", 15, ""},
      {"2*SQRT(9)-(1+3)^2", NoError, "-10"},
  };
  // Powers are limited at both ends. For 10^40, 40*ln 10 is about 92, above 80. For 1.05^0.1, ln
  // 0.1 + ln(ln 1.05) is about -5.3, which lies below -ln 80, about -4.4, and so it gives 15 as
  // well.
  CheckLines(cases);
}

TEST_F(EngineTest, NegatedZeroIsAPositiveZero) {
  Evaluate("-0");
  EXPECT_EQ(OutcomeError, NoError);
  // Comparing bits rather than digits also catches a zero that carries a sign bit.
  EXPECT_TRUE(SameBits(OutcomeValue, RealZero));
}

TEST_F(EngineTest, WorkedExampleTakesTheSlotsInOrder) {
  const char line[] = "2*SQRT(9)-(1+3)^2";
  // The size of the array counts the terminator, which must not become part of the expression.
  ExpressionText.Assign(line, sizeof line - 1);
  TargetRegister = ' ';
  PrepareExpression();
  ASSERT_EQ(ErrorCode, NoError);
  // The literals take slots 7Ch to 80h in reading order, while function names, operators and
  // parentheses stay as characters.
  const char coded[] = "(\x7c*SQRT(\x7d)-(\x7e+\x7f)^\x80)";
  EXPECT_EQ(std::string(WorkString.Chars, WorkString.Length), std::string(coded));
  const char* prepared[] = {"2", "9", "1", "3", "2"};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(Scientific(SlotValue(static_cast<uint8_t>(124 + k))), Scientific(Value(prepared[k])));
  ReduceExpression();
  ASSERT_EQ(ErrorCode, NoError);
  // Five literals take codes 124 to 128 and five results 129 to 133. The counter holds the last
  // code taken, not the next free one.
  EXPECT_EQ(SlotCounter, 133);
  EXPECT_EQ(WorkString.Length, 1);
  // Each operation writes a new slot, so the slots record the order of reduction: SQRT(9) = 3, 1+3
  // = 4, 4^2 = 16, 2*3 = 6, 6-16 = -10.
  const char* reduced[] = {"3", "4", "16", "6", "-10"};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(Scientific(SlotValue(static_cast<uint8_t>(129 + k))), Scientific(Value(reduced[k])));
  EXPECT_EQ(Scientific(ResultOfEvaluation()), Scientific(Value("-10")));
}

// The limit is e^80, about 5.54*10^34, and for products its reciprocal as well. 10^18 squared has
// a logarithm of about 82.9, above 80; 10^-20 squared has about -92, below -80. 3*10^34 added to
// itself gives 6*10^34, also beyond the limit.
TEST_F(EngineTest, RangeGuardsOfProductsAndSums) {
  Evaluate("A=10^18");
  Evaluate("A*A");
  EXPECT_EQ(OutcomeError, ErrorInvalidOperation);
  Evaluate("A=10^-20");
  ASSERT_EQ(OutcomeError, NoError);
  Evaluate("A*A");
  EXPECT_EQ(OutcomeError, ErrorInvalidOperation);
  Evaluate("A=3*10^34");
  ASSERT_EQ(OutcomeError, NoError);
  Evaluate("A+A");
  EXPECT_EQ(OutcomeError, ErrorInvalidOperation);
  Evaluate("-A-A");
  EXPECT_EQ(OutcomeError, ErrorInvalidOperation);
  Evaluate("A-A");
  EXPECT_EQ(OutcomeError, NoError);
  // A literal may lie above the limit; only the sum is guarded. B+1 is refused, but -B-1 passes,
  // since a negative operand already below the negative limit is let through. The 1 is lost in the
  // 11 digits compared.
  Evaluate("B=60000000000000000000000000000000000");
  ASSERT_EQ(OutcomeError, NoError);
  Evaluate("B+1");
  EXPECT_EQ(OutcomeError, ErrorInvalidOperation);
  Evaluate("-B-1");
  EXPECT_EQ(OutcomeError, NoError);
  EXPECT_EQ(Scientific(OutcomeValue), Scientific(Value("-60000000000000000000000000000000000")));
}

// Beyond the guards a sum can leave the range of Real: the arithmetic's
// overflow reaches the trap and becomes error 13, and Z keeps its last value.
TEST_F(EngineTest, RepeatedSumOverflowsToError13) {
  Evaluate("B=60000000000000000000000000000000000");
  // This puts Z at -1.2*10^35, below the negative limit, so the guard lets the sums through and Z
  // doubles each time. Ten doublings give about -1.23*10^38; the eleventh passes the largest Real,
  // about 1.7*10^38.
  Evaluate("-B-B");
  ASSERT_EQ(OutcomeError, NoError);
  Real last = RegisterOf('Z');
  int lines = 0;
  // The bound ends the loop even if no overflow ever comes; the error check below then fails.
  for (; lines < 20; ++lines) {
    Evaluate("Z+Z");
    if (OutcomeError != NoError) break;
    // Saved only after a good sum, so that the last comparison shows the overflowing line stored
    // nothing.
    last = RegisterOf('Z');
  }
  EXPECT_EQ(OutcomeError, ErrorOverflow);
  EXPECT_GT(lines, 5);
  EXPECT_TRUE(SameBits(RegisterOf('Z'), last));
}

// Domain errors differ by function: LN gives 3, LOG 5, ARCSIN 7, ARCCOS 8 and SQRT 15. Arguments
// are reduced before their function, so LN(1/0) is a division error, and of two bad calls the left
// one is reported. EXP accepts 80 and -80 but neither 80.5 nor -81.
TEST_F(EngineTest, FunctionsInDegrees) {
  const LineCase cases[] = {
      {"SIN(30)", NoError, "0.5"},
      {"COS(60)", NoError, "0.5"},
      {"TAN(45)", NoError, "1"},
      {"ARCSIN(0.5)", NoError, "30"},
      {"ARCSIN(-0.5)", NoError, "-30"},
      {"ARCSIN(1)", NoError, "90"},
      {"ARCSIN(-1)", NoError, "-90"},
      {"ARCCOS(0)", NoError, "90"},
      {"ARCCOS(1)", NoError, "0"},
      {"ARCCOS(-1)", NoError, "180"},
      {"ARCCOS(0.5)", NoError, "60"},
      {"ARCCOS(-0.5)", NoError, "120"},
      {"ARCTAN(1)", NoError, "45"},
      {"TAN(0)", NoError, "0"},
      {"LN(0)", 3, ""},
      {"LN(-1)", 3, ""},
      {"LOG(0)", 5, ""},
      {"LOG(-2)", 5, ""},
      {"LOG(1000)", NoError, "3"},
      {"LN(1)", NoError, "0"},
      {"SQRT(0)", NoError, "0"},
      {"SQRT(-4)", 15, ""},
      {"ARCSIN(1.001)", 7, ""},
      {"ARCCOS(-2)", 8, ""},
      {"EXP(80)", NoError, "55406223843935100525711733958316613"},
      {"EXP(-80)", NoError, "0.00000000000000000000000000000000001804851387845"},
      {"EXP(80.5)", 15, ""},
      {"EXP(-81)", 15, ""},
      {"SQRT(SQRT(16))", NoError, "2"},
      {"LN(EXP(2))", NoError, "2"},
      {"-SIN(30)", NoError, "-0.5"},
      {"ARCTAN(1)+(SIN(30))", NoError, "45.5"},
      {"ARCSIN(1)*-COS(0)", NoError, "-90"},
      {"SIN(30)COS(60)", NoError, "0.25"},
      {"LN(1/0)", 2, ""},
      {"SQRT(-4)+LN(0)", 15, ""},
  };
  CheckLines(cases);
}

// A quarter turn has no exact Real, so the cosine comes out tiny rather than zero and the division
// succeeds. Its sign depends on rounding, hence the absolute value.
TEST_F(EngineTest, TangentNearItsPoleIsLargeNotAnError) {
  Evaluate("TAN(90)");
  ASSERT_EQ(OutcomeError, NoError);
  EXPECT_TRUE(Absolute(OutcomeValue) > Value("10000000000"));
}

TEST_F(EngineTest, FunctionsInGradiansAndRadians) {
  // Only the factor changes between angle modes: a right angle is 100 in gradians, and a factor of
  // one leaves radians as they are.
  AngleFactor = GradiansFactor;
  const LineCase gradians[] = {
      {"SIN(100)", NoError, "1"},
      {"ARCCOS(0)", NoError, "100"},
      {"TAN(0)", NoError, "0"},
      {"ARCTAN(1)", NoError, "50"},
  };
  CheckLines(gradians);
  AngleFactor = RealOne;
  const LineCase radians[] = {
      {"ARCCOS(-1)", NoError, "3.1415926536"},
      {"TAN(0)", NoError, "0"},
      {"ARCSIN(1)*2", NoError, "3.1415926536"},
      {"COS(0)", NoError, "1"},
  };
  CheckLines(radians);
}

// The guards' exponent is written out as the bytes of a Real.
TEST(RangeExponentTest, IsEighty) {
  EXPECT_TRUE(SameBits(RangeExponent, RealFromInteger(80)));
}

TEST(SumExceedsLimitTest, DecidesWithoutTheSumWhileBothLieWithin) {
  struct Case {
    const char* A;
    const char* B;
    bool Expected;
  };
  // With a limit of 10, 6+5 exceeds it and 5+5, exactly 10, does not. Operands of unlike sign
  // never exceed it here. Once one operand lies outside, the answer is no longer symmetric: 12+1
  // counts as exceeding, -12-5 does not.
  const Case cases[] = {
      {"6", "5", true},  {"-6", "-5", true},   {"6", "-5", false},   {"-6", "5", false},
      {"5", "5", false}, {"0", "9", false},    {"9", "0", false},    {"12", "-5", false},
      {"12", "1", true}, {"-12", "-5", false}, {"-5", "-12", false}, {"10", "0", false},
      {"0", "11", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SumExceedsLimit(Value(c.A), Value(c.B), Value("10")), c.Expected)
        << c.A << " + " << c.B;
}

// The logarithms the guards and LOG take as constants are those NaturalLog
// gives: ln 80, ln 10, and ln RangeLimit, which is 80 itself; the range limit a
// fresh pop-up sets is e^80 as Exponential gives it.
TEST(GuardConstantsTest, AreTheLogarithmsNaturalLogGives) {
  EXPECT_TRUE(SameBits(RangeLimitValue, Exponential(RangeExponent)));
  // This test has no fixture, so RangeLimit must be computed here before it is read.
  ComputeRangeLimit();
  EXPECT_TRUE(SameBits(RangeLimit, Exponential(RangeExponent)));
  EXPECT_TRUE(SameBits(RangeExponentLog, NaturalLog(RangeExponent)));
  EXPECT_TRUE(SameBits(Ln10, NaturalLog(RealFromInteger(10))));
  EXPECT_TRUE(SameBits(NaturalLog(Exponential(RangeExponent)), RangeExponent));
}

// The guards of logarithms, told from the operands' exponents where they can
// be and computed where not, are what the logarithms give: for products and
// quotients (limit 80) and for powers (limit ln 80), over random operands, half
// of them with their logarithms' sum near the limit.
TEST(LogsExceedLimitTest, AgreesWithTheLogarithms) {
  // Units states the same limit in steps of 1/128 of a power of two, a scale that fits the
  // exponent bytes of the operands.
  struct Limit {
    Real Value;
    int Units;
  };
  const Limit limits[] = {{RangeExponent, RangeExponentUnits},
                          {RangeExponentLog, RangeExponentLogUnits}};
  // A fixed seed gives the same operands on every run, so a failure can be repeated.
  std::mt19937 random(17);
  auto real = [&](int exponentByte) {
    Real x;
    // An exponent byte of 0 would make the number zero, which has no logarithm, so sums outside 1
    // to 255 are pulled to the nearer end.
    x.Bytes[0] = static_cast<uint8_t>(std::clamp(exponentByte, 1, 255));
    for (int i = 1; i <= 5; ++i)
      x.Bytes[i] = static_cast<uint8_t>(random());
    return x;
  };
  for (const Limit& limit : limits) {
    int edge = limit.Units / 128; // the limit in exponents: 115 for 80, 6 for ln 80
    for (bool negate : {false, true})
      for (int i = 0; i < 3000; ++i) {
        int e = int(random() % 260) - 130;
        // Odd rounds aim e+f within 3 of plus or minus the edge, where exponents alone may not
        // decide. For edge 115 and e = 40, f falls between 72 and 78. Even rounds spread over the
        // whole range.
        int f = i % 2 == 0 ? int(random() % 260) - 130
                           : edge * (random() % 2 == 0 ? 1 : -1) - e + int(random() % 7) - 3;
        // For a quotient the exponent of q is turned round, so that the difference of the
        // logarithms lands near the limit just as the sum does for a product.
        Real p = real(129 + e), q = real(129 + (negate ? -f : f));
        Real lnQ = NaturalLog(Absolute(q));
        // The reference answer always computes both logarithms. The random bytes include the sign,
        // hence the absolute values.
        bool exact = SumExceedsLimit(NaturalLog(Absolute(p)), negate ? -lnQ : lnQ, limit.Value);
        EXPECT_EQ(LogsExceedLimit(p, q, negate, limit.Value, limit.Units), exact)
            << Scientific(p) << (negate ? " / " : " * ") << Scientific(q);
      }
  }
}

// Zero means not found, so it must lose against any real position; a plain minimum of 0 and 5
// would wrongly give 0.
TEST(FirstPositionTest, LeftmostFoundPosition) {
  EXPECT_EQ(FirstPosition(0, 0), 0);
  EXPECT_EQ(FirstPosition(0, 5), 5);
  EXPECT_EQ(FirstPosition(3, 0), 3);
  EXPECT_EQ(FirstPosition(3, 5), 3);
  EXPECT_EQ(FirstPosition(7, 2), 2);
}

TEST(ErrorMessageTest, MessagesOfTheTable) {
  EXPECT_STREQ(ErrorMessage(1), "  PARENTHESES DO NOT MATCH");
  EXPECT_STREQ(ErrorMessage(3), "  LN OUT OF DOMAIN");
  EXPECT_STREQ(ErrorMessage(10), "  ARCTANH OUT OF DOMAIN");
  EXPECT_STREQ(ErrorMessage(11), "  INVALID DOMAIN VALUE");
  EXPECT_STREQ(ErrorMessage(13), "  FLOATING POINT OVERFLOW");
  EXPECT_STREQ(ErrorMessage(15), "  INVALID FLOATING POINT OPERATION");
  EXPECT_STREQ(ErrorMessage(16), "  UNKNOWN CHARACTER OR WORD");
  EXPECT_STREQ(ErrorMessage(20), "  OPERANDS AND OPERATORS DO NOT MATCH");
  EXPECT_STREQ(ErrorMessage(21), "  NUMERIC SEQUENCE UNFORMATTED");
  EXPECT_EQ(ErrorMessage(0), nullptr);
  EXPECT_EQ(ErrorMessage(18), nullptr);
  EXPECT_EQ(ErrorMessage(19), nullptr);
  EXPECT_EQ(ErrorMessage(22), nullptr);
}

// Coded strings that preparation never makes: the reducer ends them with
// run-time error 204 instead of reading outside the slot table.
uint16_t ReduceCoded(const std::string& coded, uint16_t slotsTaken) {
  // The number of slots taken decides which codes are valid: with 2, 7Ch and 7Dh can be read and
  // 7Eh cannot.
  ResetSlots();
  for (uint16_t k = 0; k < slotsTaken; ++k)
    SlotValue(NewSlot()) = RealOne;
  WorkString.Assign(coded.data(), static_cast<int>(coded.size()));
  ErrorCode = 0;
  RunErrorCode = 0;
  uint16_t outcome = 0;
  RunTrapped(
      [&] {
        ReduceExpression();
        outcome = ErrorCode;
      },
      [&] { outcome = RunErrorCode; });
  // The tests that call this have no fixture, so the codes are cleared here for whatever runs
  // next.
  RunErrorCode = 0;
  ErrorCode = 0;
  return outcome;
}

TEST(MalformedCodedStringTest, EndsWithRunError204) {
  ComputeRangeLimit();
  AngleFactor = DegreesFactor;
  // The rows cover operators without operands, operands without an operator, unpaired parentheses,
  // a register letter left uncoded, a function without parentheses, the empty string, and codes
  // just below the first slot or above the last one taken.
  const char* cases[] = {
      "(\x7c+)",  "(+\x7c)",      "(\x7c\x7d)", "()",       "(N)",       "(\x7cN)",
      "(\x7e)",   "(\x7c*\x7e)",  "(\x7c",      "\x7c)",    "",          "(X)",
      "(\x7c^)",  "(\x01)",       "(\xff)",     "((\x7c)",  "(\x7c))",   "SIN\x7c",
      "(N^\x7c)", "(\x7c/\x7d*)", "(SIN(\x7c)", "\x7c\x7d", "(\x7c-)-)", "(\x7b)",
  };
  for (const char* c : cases)
    EXPECT_EQ(ReduceCoded(c, 2), RunErrorMalformedExpression) << c;
  EXPECT_EQ(ReduceCoded("(\x7c)", 0), RunErrorMalformedExpression);
  EXPECT_EQ(ReduceCoded("\x7b", 0), RunErrorMalformedExpression); // no slot taken at all
  // A well-formed string as the counterpart, to show that the reducer does not simply refuse
  // everything.
  EXPECT_EQ(ReduceCoded("(\x7c+\x7d)", 2), NoError);
}

TEST(MalformedCodedStringTest, NoSlotBeyondTheLast) {
  ComputeRangeLimit();
  // One slot is still free, and the single-operand group takes it. With every slot taken the same
  // string has nowhere to put its result: it ends in 204 and the counter stays at the last code.
  EXPECT_EQ(ReduceCoded("(\x7c)", SlotCount - 1), NoError);
  EXPECT_EQ(SlotCounter, LastSlotCode);
  EXPECT_EQ(ReduceCoded("(\x7c)", SlotCount), RunErrorMalformedExpression);
  EXPECT_EQ(SlotCounter, LastSlotCode);
}

} // namespace
