// Clamps, powers of two, wrap-around and the 2D vector.
#include <gtest/gtest.h>

#include <cmath>

#include "tesk/core/TVector2.h"
#include "tesk/core/TeskCommon.h"

TEST(TeskMath, ClampIsTheMedianOfThree)
{
    EXPECT_EQ(ClampInt(0, 7, 2), 2);
    EXPECT_EQ(ClampInt(0, -1, 2), 0);
    EXPECT_EQ(ClampInt(0, 1, 2), 1);
    EXPECT_EQ(ClampInt(2, 1, 0), 1);   // order does not matter
    EXPECT_EQ(ClampInt(7, 0, 2), 2);
    EXPECT_EQ(ClampFloat(0.0f, 1.5f, 1.0f), 1.0f);
    EXPECT_EQ(ClampFloat(1.0f, -3.0f, 0.0f), 0.0f);
    EXPECT_EQ(tesk::Max<int>(3, -4), 3);
    EXPECT_EQ(MaxFloat(-1.0f, -2.0f), -1.0f);
    EXPECT_EQ(tesk::MinInt(3, -4), -4);
    EXPECT_EQ(tesk::Min<float>(0.5f, 0.25f), 0.25f);
}

TEST(TeskMath, NextPowerOfTwo)
{
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {33, 64}, {64, 64},
                                 {65, 128}, {1025, 2048}, {0x80000000u, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(TeskMath, WrapAngleAndWrapFloat)
{
    const float twoPi = 6.2831855f;
    EXPECT_FLOAT_EQ(WrapAngle(-0.5f), twoPi - 0.5f);
    EXPECT_FLOAT_EQ(WrapAngle(7.0f), 7.0f - twoPi);
    EXPECT_EQ(WrapAngle(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(WrapAngle(-7.0f), 2.0f * twoPi - 7.0f);
    EXPECT_EQ(WrapAngle(twoPi), 0.0f);

    EXPECT_FLOAT_EQ(WrapFloat(0.0f, 370.0f, 360.0f), 10.0f);
    EXPECT_FLOAT_EQ(WrapFloat(-180.0f, 190.0f, 180.0f), -170.0f);
    EXPECT_FLOAT_EQ(WrapFloat(-180.0f, -540.0f, 180.0f), -180.0f);
    EXPECT_EQ(WrapFloat(5.0f, 1.0f, 5.0f), 5.0f);   // empty range
    EXPECT_EQ(WrapFloat(5.0f, 1.0f, 2.0f), 5.0f);   // reversed range
    float tiny = WrapFloat(0.0f, -1e-9f, 360.0f);   // never the upper bound itself
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LT(tiny, 360.0f);
}

TEST(TeskMath, Vector2)
{
    TVector2<float> v;
    v.SetFromAngle(float(M_PI) / 2.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_EQ(TVector2<float>(3.0f, 4.0f).Length(), 5.0f);
}
