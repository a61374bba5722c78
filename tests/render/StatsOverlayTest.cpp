// The statistics overlay: frame rate from the ring, renderer figures, the pieces of its lines and the box size.
#include "tesk/render/StatsOverlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingRender.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/misc/AppProps.h"

namespace {

// Every character is 6 pixels wide; drawn runs are recorded with their pen and colour.
class TapeFont : public Fendle::Font {
public:
    struct Run
    {
        std::string text;
        int x, y;
        uint32_t color;
    };
    mutable std::vector<Run> runs;

    TapeFont()
    {
        mAscent = 8;
        mHeight = 10;
        mVertPadding = 2;
    }
    boost::intrusive_ptr<Font> Clone() const override { return new TapeFont(*this); }
    int CharWidth(uint32_t, uint32_t) const override { return 6; }
    int DrawString(tesk::Render& render, const char* text, int length, int x, int y, uint32_t&) const override
    {
        runs.push_back({std::string(text, size_t(length)), x, y, render.State().mColor.ToPacked()});
        return 6 * length;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Run& run : runs)
            out.push_back(run.text);
        return out;
    }
};

class StatsOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::DebugOverlay().mode = 1;
        tesk::StatsOverlay::SizeBox(font.get(), 1024, 768);
        render.OpenFrame();
    }
    void TearDown() override { tesk::DebugOverlay().mode = 0; }

    void Pass(uint32_t now)
    {
        Fendle::Graphics g(&render);
        tesk::StatsOverlay::Inputs inputs;
        inputs.render = &render;
        overlay.Draw(g, font.get(), inputs, now);
    }

    boost::intrusive_ptr<TapeFont> font = new TapeFont;
    tesk::test::RecordingRender render;
    tesk::StatsOverlay overlay;
};

TEST_F(StatsOverlayTest, FramesPerSecondOverTheLastSecond)
{
    tesk::StatsOverlay ring;
    uint32_t now = 5000;
    uint32_t fps = 0;
    for (int i = 0; i < 60; ++i) {
        now += i % 4 == 0 ? 16 : 17;  // 59 gaps, 989 ms
        fps = ring.RecordFrame(now);
    }
    EXPECT_EQ(fps, 60u);
    // After a long pause only the newest two frames remain: 2 frames over 4 s round to 0.
    EXPECT_EQ(ring.RecordFrame(now + 4000), 0u);
    EXPECT_EQ(ring.FrameCount(), 2);
    // Two frames 1 ms apart: 2000 per second; the same time twice counts as 1 ms.
    EXPECT_EQ(ring.RecordFrame(now + 4001), 2000u);
    EXPECT_EQ(ring.RecordFrame(now + 4001), 3000u);
}

TEST(StatsOverlayAverage, TwoWindowsOfFrames)
{
    tesk::StatsOverlay::RunningAverage average;
    average.window = 4;
    for (uint32_t v : {10u, 20u, 30u, 40u})
        average.Add(v);
    EXPECT_EQ(average.Average(), 100u / 5);  // the first previous window counts one empty frame
    average.Add(100);                        // a new window starts
    EXPECT_EQ(average.previousFrames, 4u);
    EXPECT_EQ(average.Average(), 200u / 5);
}

TEST_F(StatsOverlayTest, StatisticsLinePiecesAndColours)
{
    uint32_t now = 1000;
    for (int i = 0; i < 30; ++i)
        Pass(now += 20);
    font->runs.clear();
    Pass(now += 20);
    // The box's fill and outline, flushed when the clip is applied, are the one batch counted.
    const std::vector<std::string> expected = {"fps: 51", " bpf:1.0", " fpf:0.00(0.0)", " vm:0.0( 0)"};
    EXPECT_EQ(font->Texts(), expected);
    ASSERT_EQ(font->runs.size(), 4u);
    const Fendle::TRect<int>& box = tesk::DebugOverlay().box;
    // Pieces start at the running advance; each is at least a sixth of the box further.
    EXPECT_EQ(font->runs[0].x, box.mX + 2);
    EXPECT_EQ(font->runs[1].x, box.mX + std::max(42, box.mWidth / 6) + 2);
    EXPECT_EQ(font->runs[3].x, box.mX + box.mWidth * 4 / 6 + 2);
    EXPECT_EQ(font->runs[0].y, box.mY + 1 + 2 + 8);  // top flag: padding + ascent below the anchor
    // 31 frames over 600 ms; fps 51 is (51 - 20) x 0.025 of the way from red to white.
    EXPECT_EQ(font->runs[0].color, Ovek::Lerp(Ovek::Color(0xFFFF0000u), Ovek::kOpaqueWhite, 0.775f).ToPacked());
    EXPECT_EQ(font->runs[1].color, 0xFFFFFFFFu);
}

TEST_F(StatsOverlayTest, RenderScaleShownOnlyWhenNotOne)
{
    render.SetBackBufferSize(2048, 1536);
    render.FitViewport(false);
    ASSERT_EQ(render.FittedViewport().mWidth, 2048);
    Pass(2000);
    EXPECT_EQ(font->Texts().at(3), "x4.0 ");
    // Back buffers whose area times 256 passes the int range.
    render.SetBackBufferSize(8192, 8192);
    render.FitViewport(false);
    font->runs.clear();
    Pass(4000);
    EXPECT_EQ(font->Texts().at(3), "x85.3 ");
}

TEST_F(StatsOverlayTest, ModeChangeDropsTheCountsGatheredBefore)
{
    uint32_t* stats = render.Statistics();
    stats[0] = 3;
    stats[6] = 2;
    Pass(1000);
    EXPECT_EQ(overlay.Batches().sum, 5u * 128);
    std::fill(stats, stats + tesk::Render::kStatCount, 0u);
    EXPECT_EQ(stats[0], 0u);

    // Off: the ring and the averages go on, nothing is drawn.
    tesk::DebugOverlay().mode = 0;
    font->runs.clear();
    stats[0] = 7;
    Pass(1020);
    EXPECT_TRUE(font->runs.empty());
    EXPECT_EQ(overlay.Batches().sum, 12u * 128);
    EXPECT_EQ(stats[0], 0u);  // read and zeroed every pass
    EXPECT_EQ(overlay.FrameCount(), 2);

    // Switching on lays the overlay out again: the counts gathered before are ignored once.
    stats[0] = 9;
    tesk::CycleDrawFpsMode();
    tesk::StatsOverlay& shared = tesk::StatsOverlay::Instance();
    Fendle::Graphics g(&render);
    tesk::StatsOverlay::Inputs inputs;
    inputs.render = &render;
    const uint32_t before = shared.Batches().sum;
    shared.Draw(g, font.get(), inputs, 1040);
    EXPECT_EQ(shared.Batches().sum, before);
    stats[0] = 9;
    shared.Draw(g, font.get(), inputs, 1060);
    EXPECT_EQ(shared.Batches().sum, before + 9 * 128);
}

TEST_F(StatsOverlayTest, MouseLineAndBoxSize)
{
    tesk::DebugOverlay().mode = 2;
    Fendle::Graphics g(&render);
    tesk::StatsOverlay::Inputs inputs;
    inputs.hasWidgetManager = true;
    inputs.lastMouseX = 512;
    inputs.lastMouseY = 7;
    inputs.lastDownX = -3;
    inputs.lastDownY = 40;
    overlay.Draw(g, font.get(), inputs, 1000);
    ASSERT_EQ(font->runs.size(), 1u);
    EXPECT_EQ(font->runs[0].text, "mouse :  512,   7 [  -3,  40]");

    // The widest line is 47 characters: 282 + 20 rounded up to 304; height 10 + 2 + 4.
    const Fendle::TRect<int>& box = tesk::DebugOverlay().box;
    EXPECT_EQ(box, Fendle::TRect<int>(1024 - 304 - 5, 768 - 16 - 5, 304, 16));
    tesk::StatsOverlay::SizeBox(nullptr, 1024, 768);
    EXPECT_EQ(box, Fendle::TRect<int>(1024 - 52 - 5, 768 - 10 - 5, 52, 10));
}

} // namespace
