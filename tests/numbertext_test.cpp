// The number text that writes a parameter term into a formula.
#include <gtest/gtest.h>

#include <limits>

#include "NumberText.h"

namespace {

struct Case {
  float stored;
  const char* text;
};

// The expected texts are the float widened and written to fifteen significant digits with trailing
// zeros dropped, so 0.1f shows its stored binary value 0.100000001490116 and not 0.1, and negative
// zero comes out as "0".
TEST(NumberText, StoredSinglePrecisionValues) {
  const Case cases[] = {
      {1.0f, "1"},
      {0.1f, "0.100000001490116"},
      {0.2f, "0.200000002980232"},
      {0.03f, "0.0299999993294477"},
      {0.02f, "0.0199999995529652"},
      {0.01f, "0.00999999977648258"},
      {0.5f, "0.5"},
      {4.0f, "4"},
      {3.33f, "3.32999992370605"},
      {0.0001f, "9.99999974737875E-5"},
      {-0.2f, "-0.200000002980232"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {2.5f, "2.5"},
      {10.0f, "10"},
      {1.1f, "1.10000002384186"},
      {7.5f, "7.5"},
  };
  // The stored value is streamed into the failure message so a failing row names its own case.
  for (const Case& c : cases) EXPECT_EQ(FormulaNumberText(c.stored), c.text) << c.stored;
}

// Every expected value here equals (x - 1) / 2, for example 4 gives 1.5 and 0.5 gives -0.25.
TEST(NumberText, HalfGrowth) {
  const Case cases[] = {
      {4.0f, "1.5"}, {1.0f, "0"}, {2.5f, "0.75"}, {10.0f, "4.5"},
      {1.1f, "0.050000011920929"}, {0.5f, "-0.25"}, {3.33f, "1.16499996185303"},
  };
  // 1.1f gives 0.050000011920929, not 0.05, so the halving works on the float's stored value,
  // 1.10000002384186, and keeps its error.
  for (const Case& c : cases) EXPECT_EQ(FormulaNumberText(HalfGrowth(c.stored)), c.text) << c.stored;
}

// Exponents of 15 and above, or -5 and below, switch to the E form; exponents 14 and -4 still
// print fixed.
TEST(NumberText, ScientificFormAndItsBoundaries) {
  EXPECT_EQ(FormulaNumberText(1e15L), "1E15");
  EXPECT_EQ(FormulaNumberText(1.5e-5L), "1.5E-5");
  EXPECT_EQ(FormulaNumberText(123456789012345.0L), "123456789012345");  // exponent 14 stays fixed
  EXPECT_EQ(FormulaNumberText(0.0001L), "0.0001");                       // exponent -4 stays fixed
  EXPECT_EQ(FormulaNumberText(-2e20L), "-2E20");
}

TEST(NumberText, FifteenDigitsCarryAwayFromZero) {
  // The sixteenth digit 5 rounds the fifteenth up, also when it carries through nines.
  EXPECT_EQ(FormulaNumberText(0.1234567890123455L), "0.123456789012346");
  // Rounding 9.999999999999995 carries through every nine into a new leading digit, and the sign
  // survives the carry in the negative case.
  EXPECT_EQ(FormulaNumberText(9.999999999999995L), "10");
  EXPECT_EQ(FormulaNumberText(-9.999999999999995L), "-10");
  // The carry turns 999999999999999.5 into 1000000000000000, whose exponent of 15 then takes the E
  // form.
  EXPECT_EQ(FormulaNumberText(999999999999999.5L), "1E15");
}

TEST(NumberText, NotFinite) {
  EXPECT_EQ(FormulaNumberText(std::numeric_limits<long double>::infinity()), "INF");
  // Negative infinity prints without a sign, just like positive infinity.
  EXPECT_EQ(FormulaNumberText(-std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(FormulaNumberText(std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

}  // namespace
