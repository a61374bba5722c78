// The engine random generator: its sequence, ranges and the global instance.
#include <gtest/gtest.h>

#include "tesk/core/Random.h"

TEST(Random, GlobalGeneratorStartsWithTheKnownSequence)
{
    // No other test draws before this one restarts the global generator.
    tesk::SeedRandom(tesk::Random::kDefaultSeed);
    EXPECT_EQ(tesk::RandomNext(), 41);
    EXPECT_EQ(tesk::RandomNext(), 18467);
    EXPECT_EQ(tesk::RandomNext(), 6334);
}

TEST(Random, SeededGeneratorsRepeatAndOutputsStayIn15Bits)
{
    tesk::Random a(12345), b(12345);
    for (int i = 0; i < 1000; ++i) {
        int x = a.Next();
        EXPECT_EQ(x, b.Next());
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 32767);
    }
}

TEST(Random, FloatReachesExactlyOne)
{
    // The output 32767 scales to 1.0 itself.
    EXPECT_EQ(tesk::Random::OutputToFloat(32767), 1.0f);
    EXPECT_EQ(tesk::Random::OutputToFloat(0), 0.0f);
    // Find a state whose next output is 32767 and check the float and global paths.
    uint32_t state = 0;
    while (tesk::Random::Output(tesk::Random::Step(state)) != 32767)
        ++state;
    tesk::Random r(state);
    EXPECT_EQ(r.NextFloat(), 1.0f);
    tesk::SeedRandom(state);
    EXPECT_EQ(tesk::RandomFloat(0.0f, 1.0f), 1.0f);
    tesk::SeedRandom(state);
    EXPECT_EQ(tesk::RandomFloat(2.0f, 4.0f), 4.0f);
}

TEST(Random, IntRanges)
{
    struct Case { int output, a, b, expected; };
    const Case cases[] = {
        {7, 0, 9, 7},
        {17, 0, 9, 7},
        {5, -3, 3, 2},          // -3 + 5 % 7
        {32767, 4, 4, 4},       // a one-value range
        {123, 5, 4, 5},         // an empty range gives its start instead of dividing by 0
        {123, 10, -10, 10},     // so does any reversed range
        {123, INT32_MIN, INT32_MAX, INT32_MIN + 123},  // the full range, count wraps to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::Random::OutputToRange(c.output, c.a, c.b), c.expected)
            << c.output << " in [" << c.a << ", " << c.b << "]";

    tesk::Random r(99);
    for (int i = 0; i < 500; ++i) {
        int v = r.NextInt(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
    }
    tesk::SeedRandom(1);
    EXPECT_EQ(tesk::RandomInt(0, 9), 1);  // output 41
    EXPECT_EQ(tesk::RandomInt(3, 2), 3);  // empty range: one step, the start
}

TEST(Random, UInt32CombinesThreeSteps)
{
    tesk::Random r;  // outputs 41, 18467, 6334
    uint32_t expected = (((41u << 8) ^ 18467u) << 9) ^ 6334u;
    EXPECT_EQ(r.NextUInt32(), expected);
}

TEST(Random, GeneratorFunctions)
{
    tesk::Random a(7), b(7);
    float f = b.NextFloat();
    EXPECT_EQ(RandomInRange(a, 10.0f, 20.0f), 10.0f + f * 10.0f);
    tesk::Random c(7);
    EXPECT_EQ(tesk::RandomNextFloat(c), f);
}
