// Tests of the millisecond clock, real and virtual.
#include <gtest/gtest.h>

#include "tesk/thread/MsTimer.h"

namespace {

// Checks the clock in real time and in a virtual time that the tests set and advance by hand. The
// clock mode is shared by the whole process, so the fixture restores the real clock after each
// virtual test; otherwise a later real-clock test would find it virtual.
class VirtualClock : public ::testing::Test {
protected:
    void TearDown() override { tesk::MsTimer::UseRealClock(); }
};

TEST(MsTimerTest, RealClockCountsFromProgramStartAndNeverGoesBack)
{
    ASSERT_FALSE(tesk::MsTimer::IsVirtual());
    const uint32_t first = tesk::TimeMs();
    // The test program started moments ago, not at some system epoch.
    EXPECT_LT(first, 60u * 1000u);
    EXPECT_GE(tesk::TimeMs(), first);
}

TEST_F(VirtualClock, MovesOnlyWhenAdvancedAndFeedsTheSceneClock)
{
    tesk::MsTimer::UseVirtualClock(1000);
    EXPECT_TRUE(tesk::MsTimer::IsVirtual());
    EXPECT_EQ(tesk::TimeMs(), 1000u);
    EXPECT_EQ(tesk::TimeMs(), 1000u);
    tesk::MsTimer::AdvanceVirtualClock(20);
    EXPECT_EQ(tesk::TimeMs(), 1020u);
    EXPECT_EQ(Ovek::GetTimeMs(), 1020);
}

TEST_F(VirtualClock, WrapsAt32BitsAndDifferencesStayRight)
{
    const uint32_t beforeWrap = 0xFFFFFFF0u;
    tesk::MsTimer::UseVirtualClock(beforeWrap);
    tesk::MsTimer::AdvanceVirtualClock(0x20);
    const uint32_t afterWrap = tesk::TimeMs();
    // 0xFFFFFFF0 + 0x20 keeps only its low 32 bits, 0x10; the unsigned subtraction wraps back to
    // 0x20.
    EXPECT_EQ(afterWrap, 0x10u);
    EXPECT_EQ(afterWrap - beforeWrap, 0x20u);
}

} // namespace
