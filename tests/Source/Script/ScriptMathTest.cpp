// The scripts' math functions: degrees, single precision, the standard library's functions
// of the same names replaced, strict argument checks, and random ranges that hold one value
// or none.
#include "ScriptTestSupport.h"

#include "tesk/core/Random.h"

#include <cmath>

namespace {

using scripttest::GameScript;

TEST(ScriptMathTest, FunctionsTakeAndGiveDegreesInSinglePrecision)
{
    GameScript script;
    struct Case {
        const char* expression;
        float expected;
    };
    const Case cases[] = {
        {"sin(90)", 1.0f},    {"cos(180)", -1.0f},   {"tan(45)", 1.0f},       {"sin(30.0)", 0.5f},
        {"atan(1)", 45.0f},   {"asin(1)", 90.0f},    {"acos(-1)", 180.0f},    {"fabs(-2.5)", 2.5f},
        {"exp(0)", 1.0f},     {"log(1)", 0.0f},      {"log10(1000)", 3.0f},   {"pow(2, 10)", 1024.0f},
        {"pow(2.0, 0.5)", std::sqrt(2.0f)},          {"sqrt(16)", 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(script.Float(c.expression), c.expected) << c.expression;
    // Int insists on a script integer, so abs must keep an integer argument an integer; Float
    // would accept either kind of number.
    EXPECT_EQ(script.Int("abs(-5)"), 5);
    EXPECT_EQ(script.Int("castf2i(-2.7)"), -2);
    EXPECT_EQ(script.Int("castf2i(2.7)"), 2);
    EXPECT_EQ(script.Int("castf2i(1e30)"), 2147483647) << "beyond the int range: its end";
    EXPECT_EQ(script.Int("castf2i(sqrt(-1))"), 0) << "not a number";
    // NaN equals nothing, itself included, so it needs isnan and cannot be a row of the table
    // above.
    EXPECT_TRUE(std::isnan(script.Float("asin(2)"))) << "domain errors as the math library gives them";
    EXPECT_TRUE(std::isinf(script.Float("log(0)")));
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
}

TEST(ScriptMathTest, ArgumentsAreCheckedExactly)
{
    GameScript script;
    // Wrong types, too few and too many arguments: a float is not cut to an integer for abs or
    // rand, nor an integer widened for randf.
    for (const char* call : {"abs(2.5)", "abs(\"5\")", "abs()", "abs(1, 2)", "sin(\"90\")", "sin(null)", "sin()",
                             "pow(2)", "rand(1.5, 3)", "rand(1)", "randf(0, 1.0)", "castf2i(true)"}) {
        const std::string error = script.Error(std::string("return ") + call + ";");
        EXPECT_NE(error.find("parameter"), std::string::npos) << call << ": " << error;
    }
}

TEST(ScriptMathTest, RandomRangesFollowTheEngineGenerator)
{
    GameScript script;
    tesk::SeedRandom(7);
    tesk::Random twin(7);
    // The twin has the same seed, so it foretells the script's numbers as long as both draw
    // equally often and in the same order.
    const int r = twin.Next();
    // Both ends can come up: r % 10 is 0 to 9, so r = 27 gives 17.
    EXPECT_EQ(script.Int("rand(10, 19)"), 10 + r % 10) << "a + r mod (b - a + 1)";
    const int r1 = twin.Next();
    const int r2 = twin.Next();
    // Two draws, the whole part first and then the hundredths: r1 = 7 and r2 = 250 give 2 + 1 +
    // 0.50 = 3.5. The upper end is never reached; the most is 4.99.
    EXPECT_FLOAT_EQ(script.Float("randf(2, 5)"), 2.0f + float(r1 % 3) + float(r2 % 100) / 100.0f);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(script.Int("rand(3, 3)"), 3);
        const float f = script.Float("randf(0, 1)");
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    // Empty ranges: the lower end, never a division by zero.
    EXPECT_EQ(script.Int("rand(5, 1)"), 5);
    EXPECT_FLOAT_EQ(script.Float("randf(4, 4)"), 4.0f);
    EXPECT_FLOAT_EQ(script.Float("randf(4, -9)"), 4.0f);
    // The width of the full range, b - a + 1, is 2^64, which wraps to 0 in 64 bits and must not
    // become the divisor.
    EXPECT_GE(script.Int("rand(-9223372036854775807 - 1, 9223372036854775807)"), -9223372036854775807LL - 1);
    EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
}

} // namespace
