// Tests of the particle ranges and helpers: value, colour and direction draws on the particle
// generator, angles, whole-number wrap, counts and the channel multiply.
#include "tesk/_ovek/ColorizeColorMultiply.h"
#include "tesk/_ovek/ParticleMath.h"
#include "tesk/_ovek/colour_range.h"
#include "tesk/_ovek/direction_spread.h"
#include "tesk/_ovek/value_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

using namespace Ovek;

namespace {

// Checks the random ranges behind particle values, colours and directions, and the small maths
// helpers they stand beside. The ranges draw from one shared generator, so the fixture seeds it
// before each test, and a second generator with the same seed predicts the draws. Each range test
// compares the first draw with that prediction and, where the range has a width, makes many more
// to check the limits. The helper tests need no generator and go through tables of edge cases.
constexpr uint32_t kTestSeed = 12345;
// Enough draws to come within 1% of both ends of a range: the chance that an even spread misses
// one such end is 0.99 to the power 4000, practically nothing. With a fixed seed the outcome is
// the same in each run.
constexpr int kDraws = 4000;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

class ParticleRange : public ::testing::Test {
protected:
    void SetUp() override { ParticleGenerator().Seed(kTestSeed); }
    // A generator in the state the particle generator starts each test from.
    tesk::Random Reference() const { return tesk::Random(kTestSeed); }
};

// low and high are the expected ends of the range after clamping and the minimum spread, that is
// base() and base() + span().
struct RangeCase
{
    bool unit;
    float value, mutation, low, high;
};

TEST_F(ParticleRange, ValueRangesDrawWithinTheirLimitsAndFollowTheGenerator)
{
    const RangeCase cases[] = {
        {false, 5.0f, 0.0f, 4.999f, 5.001f},   // mutation 0 still spreads by 0.001
        {false, 5.0f, 2.0f, 3.0f, 7.0f},
        {false, 5.0f, -3.0f, 4.999f, 5.001f},  // a negative mutation is the minimum too
        {true, 0.95f, 0.1f, 0.85f, 1.0f},      // clamped at 1
        {true, 0.02f, 0.1f, 0.0f, 0.12f},      // clamped at 0
        {true, 0.5f, 0.5f, 0.0f, 1.0f},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " +- " << c.mutation << (c.unit ? " unit" : ""));
        value_range range = c.unit ? value_range::from_unit_interval(c.value, c.mutation)
                                   : value_range(c.value, c.mutation);
        EXPECT_NEAR(range.base(), c.low, 1e-6f);
        EXPECT_NEAR(range.base() + range.span(), c.high, 1e-6f);

        // The earlier cases have moved the shared generator on, so it is set back before a new
        // reference is made. Both must start in the same state for the exact comparison below: one
        // draw is one NextFloat() scaled by the span.
        ParticleGenerator().Seed(kTestSeed);
        tesk::Random reference = Reference();
        EXPECT_EQ(range.draw(), range.base() + reference.NextFloat() * range.span());
        // Each starts at the opposite end, so the first draw replaces both unless it lies exactly
        // on an end.
        float lowest = c.high, highest = c.low;
        for (int i = 0; i < kDraws; ++i) {
            float v = range.draw();
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        EXPECT_GE(lowest, c.low - 1e-6f);
        EXPECT_LE(highest, c.high + 1e-6f);
        // The draws reach close to both ends.
        EXPECT_LT(lowest, c.low + (c.high - c.low) * 0.01f);
        EXPECT_GT(highest, c.high - (c.high - c.low) * 0.01f);
    }
}

// Clamping comes before the minimum spread is applied again, so a unit range can reach slightly
// outside 0 to 1. Here 0 with spread 0.001 is cut to [0, 0.001], and the draws then run from
// -0.0005 to 0.0015.
TEST_F(ParticleRange, UnitRangeAtZeroKeepsTheMinimumSpreadAroundItsMiddle)
{
    // [0, 0.001] becomes the value 0.0005 whose half-width is again raised to 0.001.
    value_range range = value_range::from_unit_interval(0.0f, 0.0f);
    EXPECT_NEAR(range.base(), -0.0005f, 1e-7f);
    EXPECT_NEAR(range.span(), 0.002f, 1e-7f);
}

TEST_F(ParticleRange, ColourRangeClampsEachChannelAndDrawsRedGreenBlueAlphaInOrder)
{
    // Red 250 with 10 to each side would reach 260 and is cut to 255; blue 0 would fall to -10 and
    // is cut to 0. Alpha has no mutation and stays 255.
    colour_range range(Color(250, 10, 0, 255), Color(10, 10, 10, 0));
    EXPECT_EQ(range.low(), Color(240, 0, 0, 255));
    EXPECT_EQ(range.high(), Color(255, 20, 10, 255));

    tesk::Random reference = Reference();
    Color first = range.draw();
    EXPECT_EQ(first.r, reference.NextInt(240, 255));
    EXPECT_EQ(first.g, reference.NextInt(0, 20));
    EXPECT_EQ(first.b, reference.NextInt(0, 10));
    EXPECT_EQ(first.a, reference.NextInt(255, 255));
    // Equal states show that a draw uses nothing beyond these four calls. An extra or missing call
    // would shift each value drawn afterwards.
    EXPECT_EQ(ParticleGenerator().State(), reference.State());

    Color lowest(255, 255, 255, 255), highest(0, 0, 0, 0);
    for (int i = 0; i < kDraws; ++i) {
        Color c = range.draw();
        for (int ch = 0; ch < 4; ++ch) {
            lowest[ch] = std::min(lowest[ch], c[ch]);
            highest[ch] = std::max(highest[ch], c[ch]);
        }
    }
    // Equality, not just closeness: both ends belong to the range, and each channel has so few
    // values that the draws reach them.
    EXPECT_EQ(lowest, range.low());
    EXPECT_EQ(highest, range.high());
}

TEST_F(ParticleRange, DefaultColourRangeIsOpaqueBlack)
{
    EXPECT_EQ(colour_range().draw(), Color(0, 0, 0, 255));
}

// The spread is first brought into one turn and then limited to half a turn. So 4 becomes pi, -1
// becomes about 5.28 and then pi, and a full turn plus 0.5 is just 0.5.
TEST_F(ParticleRange, DirectionSpreadNormalisesAndLimitsItsSpread)
{
    struct Case
    {
        float spread, expected;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {4.0f, kPi}, {-1.0f, kPi}, {kTwoPi + 0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread);
        EXPECT_NEAR(direction_spread({3.0f, 4.0f}, c.spread).spread(), c.expected, 1e-5f);
    }
    direction_spread unit({3.0f, 4.0f}, 0.0f);
    EXPECT_FLOAT_EQ(unit.direction().x, 0.6f);
    EXPECT_FLOAT_EQ(unit.direction().y, 0.8f);
    // A vector of length 0 cannot be normalised. It stays (0, 0) instead of turning into NaN
    // through a division by 0.
    EXPECT_EQ(direction_spread({0.0f, 0.0f}, 1.0f).direction(), TVector2<float>(0.0f, 0.0f));
}

TEST_F(ParticleRange, DirectionDrawsTurnWithinTheSpread)
{
    const float spread = 0.5f;
    direction_spread range({0.0f, -2.0f}, spread);
    tesk::Random reference = Reference();
    // One number between -spread and spread is the angle of the turn. The start (0, -2) is
    // normalised to (0, -1), and an angle of 0.5 gives about (-0.48, -0.88). rotate_vector turns
    // the other way for a positive angle, so swapping it in would mirror the sequence.
    float a = RandomInRange(reference, -spread, spread);
    TVector2<float> first = range.draw();
    EXPECT_FLOAT_EQ(first.x, std::sin(a) * -1.0f);
    EXPECT_FLOAT_EQ(first.y, std::cos(a) * -1.0f);

    for (int i = 0; i < kDraws; ++i) {
        TVector2<float> d = range.draw();
        // The length matters for the next check too: only for a unit vector is -d.y the cosine of
        // the angle from (0, -1). The clamp there stops rounding just past 1 from giving NaN in
        // acos.
        EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
        // The angle from straight up (0, -1) is within the spread.
        EXPECT_LE(std::acos(std::clamp(-d.y, -1.0f, 1.0f)), spread + 1e-4f);
    }
}

TEST(ParticleMath, MinimalAngleTakesTheSmallestEquivalent)
{
    struct Case
    {
        float angle, expected;
    } cases[] = {
        {7.0f, 7.0f - kTwoPi},      {-4.0f, -4.0f + kTwoPi},          {1.0f, 1.0f},
        {-3.0f, -3.0f},             {20.0f, 20.0f - kTwoPi - kTwoPi - kTwoPi},
        {-20.0f, -20.0f + kTwoPi + kTwoPi + kTwoPi},                  {0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_FLOAT_EQ(minimal_angle(c.angle), c.expected);
        EXPECT_LE(std::fabs(minimal_angle(c.angle)), kPi);
    }
    // Turning speeds from a file are not bounded: angles far from 0 still end within a half turn.
    for (const float far : {1e7f, -1e12f, 1e30f}) {
        SCOPED_TRACE(far);
        // The expected value uses the float kTwoPi widened to double, not a more exact 2 pi. Over
        // the vast number of turns in 1e30 even a tiny difference in the length of a turn would
        // change the remainder completely. Taking off one turn at a time would not work either, as
        // at that size the subtraction no longer changes a float.
        EXPECT_NEAR(minimal_angle(far), std::remainder(double(far), double(kTwoPi)), 1e-5);
        EXPECT_LE(std::fabs(minimal_angle(far)), kPi);
    }
}

TEST(ParticleMath, RotateVectorTurnsByTheAngle)
{
    // A quarter turn takes up to right. A zero angle must give the vector back exactly, which the
    // gravity case checks without a tolerance.
    TVector2<float> up = rotate_vector({0.0f, -1.0f}, kPi / 2.0f);
    EXPECT_NEAR(up.x, 1.0f, 1e-6f);
    EXPECT_NEAR(up.y, 0.0f, 1e-6f);
    TVector2<float> gravity = rotate_vector({0.0f, 9.0f}, 0.0f);
    EXPECT_EQ(gravity, TVector2<float>(0.0f, 9.0f));
}

// The upper end is excluded, so 5 in [2, 5) goes back to 2, and -4 in [-3, 3) moves up by the
// width 6 to 2. An empty or reversed range gives lo. In the INT_MIN to INT_MAX cases the width
// does not fit an int, so it has to be worked out in a wider type.
TEST(ParticleMath, WrapIntMovesIntoTheHalfOpenRange)
{
    struct Case
    {
        int lo, v, hi, expected;
    } cases[] = {
        {0, 5, 3, 2},  {0, -1, 3, 2}, {2, 2, 5, 2},  {2, 5, 5, 2},
        {-3, -4, 3, 2}, {5, 7, 5, 5}, {5, 7, 4, 5},  {INT_MIN, INT_MAX, INT_MAX, INT_MIN},
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapInt(c.lo, c.v, c.hi), c.expected) << c.lo << " " << c.v << " " << c.hi;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN and values beyond int need
// handling before the cast, which would be undefined for them; NaN gives 0 and 1e20 gives INT_MAX.
TEST(ParticleMath, CountsRoundToNearestEvenAndNeverGoBelowZero)
{
    struct Case
    {
        float value;
        int expected;
    } cases[] = {
        {2.5f, 2}, {3.5f, 4}, {0.49f, 0}, {-1.0f, 0}, {-0.5f, 0}, {1e20f, INT_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountFromFloat(c.value), c.expected) << c.value;
}

TEST(ParticleMath, ColorizeMultiplyRoundsEachChannelWithoutClamping)
{
    ColorizeColorMultiply multiply{0.5f, 0.5f, 2.0f, 1.0f};
    // 3 * 0.5 = 1.5 and 5 * 0.5 = 2.5 both round to the even 2. Blue becomes 400, so a user of the
    // result must expect channels above 255.
    EXPECT_EQ(multiply(Color(3, 5, 200, 255)), Color(2, 2, 400, 255));
    EXPECT_EQ(ColorizeColorMultiply{}(Color(1, 2, 3, 4)), Color(1, 2, 3, 4));
}

} // namespace
