// What a new player met on the Shore, played through the real program headless by input
// scripts: the jetty's net brought to the rock pool, the find lists' panel once a list is
// done, a belt item's name while the item is in hand, the way down from the loft, the
// lantern on its hook, and the tips once the cottage has nothing left.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "_fendle/GoldenPicture.h"

namespace {

using goldentest::CapturedPicture;
using programtest::Route;
using programtest::SampleRun;

// The pixels of a rectangle that differ between two frames by more than 40 in a channel.
int Changed(const CapturedPicture& a, const CapturedPicture& b, int x0, int y0, int width, int height)
{
    int count = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int(p >> shift & 255) - int(q >> shift & 255)) > 40) {
                    ++count;
                    break;
                }
        }
    return count;
}

// The net on the jetty carried to the rock pool before the boatman has told of it; the remark
// is passed with a click beside it.
std::string NetScript()
{
    Route route(programtest::kNewGameToTheShore, 44000);
    route.Move(1000, 300, 600).Capture("net_before.png");
    route.Click(620, 560, 800).Click(505, 652, 1500).Capture("net_remark.png", 500);
    route.Click(1000, 300, 2000).Move(1000, 300, 300).Capture("net_after.png");
    return route.Close();
}

class SampleFaultsProgramTest : public programtest::PlayedRunsTest<SampleFaultsProgramTest> {
public:
    static constexpr const char* kRunFolder = "tesk-faults";
    static void AddRuns(programtest::RunSet& runs)
    {
        runs.Add("net", {NetScript()});
    }
};

// The net from the jetty held to the rock pool before the boatman has told of it: one remark,
// that of the pool, and the net back in its place on the jetty, not hanging over the pool.
TEST_F(SampleFaultsProgramTest, TheJettysNetAtTheRockPoolGetsOneAnswerAndGoesBack)
{
    const SampleRun& run = Played("net");
    const std::string profile = run.Profile();
    EXPECT_EQ(profile.find("CapturedObjName=\"Shore.pool"), std::string::npos) << profile;
    const CapturedPicture before(run.Frame("net_before.png")), remark(run.Frame("net_remark.png")),
        after(run.Frame("net_after.png"));
    ASSERT_TRUE(before.FullSize() && remark.FullSize() && after.FullSize()) << run.Log();
    // The pool's remark runs to two lines, its box's teal reaching out to 150 and 880 (above
    // its text) across the darkened scene; the one line of the default wrong-item remark is
    // far narrower and lower.
    for (const int x : {150, 880}) {
        const uint32_t box = remark.At(x, 630);
        EXPECT_GT(int(box & 255), int(box >> 16 & 255) + 8) << x << std::hex << " " << box;
    }
    // The belt, out since the pointer went down to the pool, and the pool's glints change a
    // little; the net over the pool changes about a thousand pixels.
    EXPECT_LT(Changed(before, after, 592, 522, 56, 76), 60) << "the net is back on the jetty";
    EXPECT_LT(Changed(before, after, 450, 600, 110, 60), 400) << "nothing hangs over the pool";
}

} // namespace
