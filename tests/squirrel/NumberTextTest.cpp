// Decimal text of numbers: the same characters as the C library's printf for every value the
// formatter takes on, and a refusal (so that the caller uses printf) for the rest.
#include "../../squirrel/sqnumtext.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// printf's text for the conversion, or "" when the formatter leaves it to printf.
std::string Ours(double v, char conversion, int precision) {
  char buf[64];
  int n = sqnum::Format(v, conversion, precision, buf);
  return n < 0 ? std::string() : std::string(buf, (size_t)n);
}

std::string Printf(double v, char conversion, int precision) {
  char format[16], buf[512];
  snprintf(format, sizeof format, "%%.%d%c", precision < 0 ? 6 : precision, conversion);
  snprintf(buf, sizeof buf, format, v);
  return buf;
}

void ExpectLikePrintf(double v, char conversion, int precision, int *refused = nullptr) {
  std::string ours = Ours(v, conversion, precision);
  if (ours.empty()) {
    if (refused) ++*refused;
    return;
  }
  ASSERT_EQ(ours, Printf(v, conversion, precision)) << "value " << std::hexfloat << v << " %." << precision << conversion;
}

}  // namespace

TEST(NumberText, MatchesPrintfOnTiesCarriesAndSigns) {
  // Exact halves round to even; 9.5 and 999999.5 carry into one more place; negative zero
  // keeps its sign; values that print in both %g forms on either side of the switch.
  const double values[] = {0.0,      -0.0,   0.5,     1.5,    2.5,       0.125,    0.375,   1.0 / 3,   9.5,
                           99.5,     999999.5, 9999995.0, 0.00001, 0.0001, 0.000123456, 123456.0, 1234567.0,
                           1e15,     1e16,   1e17,    9.2e18, 123.456f,  3.4798f, -0.331797f, 1e-5f,  0.1f};
  for (double v : values)
    for (int precision = -1; precision < 16; precision++)
      for (char conversion : {'g', 'e', 'f'}) {
        ExpectLikePrintf(v, conversion, precision);
        ExpectLikePrintf(-v, conversion, precision);
      }
  EXPECT_EQ(Ours(2.5, 'f', 0), "2");
  EXPECT_EQ(Ours(999999.5, 'g', -1), "1e+06");
  EXPECT_EQ(Ours(-0.0, 'g', -1), "-0");
  EXPECT_EQ(Ours(0.0001, 'g', -1), "0.0001");
  EXPECT_EQ(Ours(3.4798f, 'g', -1), "3.4798");
}

TEST(NumberText, MatchesPrintfOnEveryKindOfFloat) {
  // Script floats are single precision: random bit patterns cover every exponent, and values
  // built from decimal fractions lie on or next to the ties.
  std::mt19937_64 random(20261216);
  int refused = 0, tried = 0;
  for (int i = 0; i < 100000; i++) {
    uint32_t bits = (uint32_t)random();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    double near = (double)(random() % 2000000) / (double)(1u << (random() % 24));
    for (double v : {(double)f, near, (double)(float)near}) {
      tried += 3;
      ExpectLikePrintf(v, 'g', -1, &refused);
      ExpectLikePrintf(v, 'f', (int)(random() % 8), &refused);
      ExpectLikePrintf(v, 'e', (int)(random() % 10), &refused);
    }
  }
  // What is left to printf is the far ends of the range and NaN, not the common values.
  EXPECT_LT(refused, tried / 4);
}

TEST(NumberText, LeavesWhatItCannotDoExactlyToPrintf) {
  EXPECT_EQ(Ours(std::numeric_limits<double>::infinity(), 'g', -1), "");
  EXPECT_EQ(Ours(std::nan(""), 'f', 2), "");
  EXPECT_EQ(Ours(1e-30, 'g', -1), "");       // too small to scale exactly
  EXPECT_EQ(Ours(1e30, 'f', 0), "");         // too large
  EXPECT_EQ(Ours(1.5, 'g', 20), "");         // more digits than a double holds
  EXPECT_EQ(Ours(1.5, 'x', 2), "");          // not a float conversion
}
