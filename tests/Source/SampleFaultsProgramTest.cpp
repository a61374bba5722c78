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

// The pixels of a rectangle of near-white text.
int White(const CapturedPicture& frame, int x0, int y0, int width, int height)
{
    int count = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const uint32_t p = frame.At(x, y);
            count += (p >> 16 & 255) > 200 && (p >> 8 & 255) > 200 && (p & 255) > 200 ? 1 : 0;
        }
    return count;
}

// The light fill of the go-there arrow in the pointer.
bool ArrowFill(uint32_t p)
{
    return (p >> 16 & 255) > 200 && (p >> 8 & 255) > 170 && (p & 255) > 110;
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

// The Shore's story from a new game through the cottage, its loft with its list, the drawer,
// the shore with the cottage done, the rock pool and the boathouse, up to the lantern hung.
std::string StoryScript()
{
    Route route(programtest::kNewGameToTheShore, 44000);
    // The boatman's greeting, the anchor's finds, the lock's dials, in through the door.
    route.Click(556, 400, 1300);
    for (int i = 0; i < 3; ++i)
        route.Click(556, 400, 1800);
    route.Click(760, 636).Click(960, 640).Click(470, 545).Click(960, 640, 600).Wait(7000);
    route.Click(690, 276, 2500).Click(652, 394, 400).Click(652, 394, 400).Click(512, 394, 600);
    route.Click(512, 394, 400).Click(512, 394, 400);
    for (int i = 0; i < 5; ++i)
        route.Click(372, 394, 400);
    route.Wait(4000).Click(690, 276, 5000).Move(1000, 300, 300);
    const int cottage[][2] = {{236, 238}, {318, 362}, {568, 530}, {640, 410}, {123, 192}, {632, 408}, {90, 640},
                              {250, 300}, {228, 334}, {924, 614}, {568, 94},  {676, 326}, {880, 318}, {806, 236}};
    route.ClickEach(cottage, 1300).Wait(1500).Move(1000, 300, 9200);
    // Up the ladder: the loft's list, the cloth, the watch and the little key; its remark
    // passed; the pointer over the open hatch in the floor, then down.
    route.Click(650, 150, 4000);
    const int loft[][2] = {{60, 232},  {232, 300}, {176, 118}, {804, 288}, {382, 300}, {112, 368},
                           {646, 340}, {398, 596}, {262, 512}, {700, 526}, {560, 400}, {960, 420}};
    route.ClickEach(loft, 1500).Click(520, 498, 2000).Click(600, 548, 2500).Click(456, 552, 2500);
    route.Click(1000, 300, 5000).Capture("loft_done.png");
    route.Move(940, 662, 600).Capture("loft_down.png").Click(940, 662, 4000);
    // The drawer: the journal, then the lighthouse key, which flies into the belt.
    route.Click(630, 484, 1800).Click(422, 424, 2000).Click(592, 400, 2500).Capture("drawer_key.png");
    // Out to the shore; the key taken from the belt and held over the beach, then put back.
    route.Click(420, 474, 6000).Move(300, 720, 600).Click(246, 722, 1000).Move(600, 300, 800);
    route.Capture("key_held.png").Line("click 500 500 right", 600);
    // Left alone on the shore for a minute, while the tips come and go.
    for (int i = 0; i < 30; ++i)
        route.Move(1000 - i, 300, 0).Capture("idle_" + std::to_string(i) + ".png", 2000);
    // The journal's answer, the rock pool's crabs, the rope, the iron key, the lantern, the
    // toolbox and its wick, the oil can in the dark; the lit lantern hung on its hook.
    route.Click(556, 400, 2500).Click(560, 679, 2500).Click(556, 400, 2000).Click(556, 400, 2000);
    route.Click(505, 652, 2500).Click(682, 484, 1000).Click(422, 404, 2000).Click(422, 404, 1000);
    route.Click(602, 419, 2000).Click(602, 419, 1000).Click(522, 314, 2500).Click(512, 404, 4000);
    route.Drag(340, 640, 460, 640).Wait(1000).Move(300, 720).Click(322, 722, 1000).Click(66, 370, 3000);
    route.Click(200, 600, 2500).Click(120, 610, 2500).Move(300, 720).Click(398, 722, 2500);
    route.Click(512, 454, 2500).Move(300, 720, 2500).Click(66, 370, 4000).Click(700, 560, 5000);
    route.Move(300, 720).Click(322, 722, 1000).Click(490, 590, 3000).Move(300, 230).Capture("hung.png");
    return route.Close();
}

class SampleFaultsProgramTest : public programtest::PlayedRunsTest<SampleFaultsProgramTest> {
public:
    static constexpr const char* kRunFolder = "tesk-faults";
    static void AddRuns(programtest::RunSet& runs)
    {
        runs.Add("net", {NetScript()});
        runs.Add("story", {StoryScript()});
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
    EXPECT_LT(programtest::ChangedPixels(before, after, 592, 522, 56, 76), 60) << "the net is back on the jetty";
    EXPECT_LT(programtest::ChangedPixels(before, after, 450, 600, 110, 60), 400) << "nothing hangs over the pool";
}

// A done list's panel slides away: in the loft and in the cottage the belt shows, with the
// lighthouse key from the drawer in its first slot.
TEST_F(SampleFaultsProgramTest, ADoneFindListLeavesTheBeltInSight)
{
    const SampleRun& run = Played("story");
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<Obj id=\"watch\" state=\"-1\""), std::string::npos) << "the loft's list is done\n"
                                                                                  << profile;
    const CapturedPicture loft(run.Frame("loft_done.png")), cottage(run.Frame("drawer_key.png"));
    ASSERT_TRUE(loft.FullSize() && cottage.FullSize()) << run.Log();
    // The panel's parchment is light where the belt's slots are dark wood.
    for (const CapturedPicture* frame : {&loft, &cottage})
        EXPECT_LT(frame->Mean(300, 690, 420, 40), 150.0) << "the panel covers the belt";
    const uint32_t key = cottage.At(246, 722);
    EXPECT_TRUE((key >> 16 & 255) > 180 && int(key >> 16 & 255) - int(key & 255) > 100) << std::hex << key;
}

// Taken out of the belt, the lighthouse key carries no name by the belt.
TEST_F(SampleFaultsProgramTest, AnItemInHandLeavesItsNameOffTheBelt)
{
    const SampleRun& run = Played("story");
    const CapturedPicture held(run.Frame("key_held.png"));
    ASSERT_TRUE(held.FullSize()) << run.Log();
    EXPECT_LT(White(held, 200, 726, 260, 30), 10) << "\"Lighthouse key\" by the belt";
}

// The open hatch in the loft's floor shows the pointer's arrow turned down: its fill below
// the hot spot, none above it beside the shaft.
TEST_F(SampleFaultsProgramTest, TheLoftsWayDownPointsDown)
{
    const SampleRun& run = Played("story");
    const CapturedPicture frame(run.Frame("loft_down.png"));
    ASSERT_TRUE(frame.FullSize()) << run.Log();
    EXPECT_TRUE(ArrowFill(frame.At(944, 665))) << std::hex << frame.At(944, 665);
    EXPECT_FALSE(ArrowFill(frame.At(944, 659))) << std::hex << frame.At(944, 659);
}

// The lantern hangs by its handle from the boathouse hook: its red top just under the hook's
// bend, where the dark shed showed before.
TEST_F(SampleFaultsProgramTest, TheLanternHangsOnItsHook)
{
    const SampleRun& run = Played("story");
    const CapturedPicture frame(run.Frame("hung.png"));
    ASSERT_TRUE(frame.FullSize()) << run.Log();
    const uint32_t top = frame.At(509, 563);
    EXPECT_TRUE(int(top >> 16 & 255) > 150 && int(top >> 16 & 255) - int(top >> 8 & 255) > 60) << std::hex << top;
}

// With the drawer emptied and the loft done, a minute on the shore brings tips, but none at
// the cottage's doorway: its windows' light is all that shines there.
TEST_F(SampleFaultsProgramTest, TipsLeaveTheFinishedCottageAlone)
{
    const SampleRun& run = Played("story");
    const CapturedPicture first(run.Frame("idle_0.png"));
    ASSERT_TRUE(first.FullSize()) << run.Log();
    const int windows = White(first, 650, 236, 80, 80);
    for (int i = 1; i < 30; ++i) {
        const CapturedPicture frame(run.Frame("idle_" + std::to_string(i) + ".png"));
        EXPECT_LE(White(frame, 650, 236, 80, 80), windows + 5) << "a tip at the cottage in frame " << i;
    }
}

} // namespace
