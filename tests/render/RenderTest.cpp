// Renderer settings, viewport fitting, the transform and clip stacks and their limits.
#include "RecordingRender.h"

#include "tesk/misc/AnyProperties.h"

#include <gtest/gtest.h>

#include <cmath>

using Fendle::TRect;
using tesk::test::RecordingRender;

namespace {

constexpr float kPi = 3.14159265f;

// The period is 1000 / MaxFPS in milliseconds, held to limits: 40 gives 25, but 5 gives 100
// instead of 200, and 1000 gives 2 instead of 1. With the key absent the period is 10.
TEST(Render, FramePeriodFromMaxFps)
{
    struct Case { const char* key; int maxFps; int period; };
    const Case cases[] = {{"Render.MaxFPS", 5, 100}, {"Render.MaxFPS", 1000, 2},
                          {"Render.MaxFPS", 40, 25}, {"Other", 40, 10}};
    for (const Case& c : cases) {
        Ovek::AnyProperties props;
        props[c.key] = c.maxFps;
        props["Render.VSync"] = false;
        props["Render.MinFrameSleep"] = 7;
        RecordingRender render;
        EXPECT_EQ(render.Setup(nullptr, 1024, 768, true, &props), tesk::Render::RESULT_OK);
        EXPECT_EQ(render.FramePeriod(), c.period) << c.maxFps;
        EXPECT_FALSE(render.VSync());
        EXPECT_EQ(render.MinFrameSleep(), 7);
    }
    // A value of another type counts as absent.
    Ovek::AnyProperties props;
    // Read as a number this would give 25, so the expected 10 shows that the default was used.
    // VSync is not set here either and defaults to on.
    props["Render.MaxFPS"] = 40.0f;
    RecordingRender render;
    render.Setup(nullptr, 1024, 768, true, &props);
    EXPECT_EQ(render.FramePeriod(), 10);
    EXPECT_TRUE(render.VSync());
}

// For 1920x1080 the height limits the scale: the width is 1024 * 1080 / 768 = 1440, and the 480
// columns left over are split into 240 on each side. At 1100x790 the spare 76 by 22 pixels are
// small enough to keep the size at 1024x768, with margins of 38 and 11.
TEST(Render, FitViewportKeepsAspect)
{
    struct Case { int bw, bh; TRect<int> expected; };
    const Case cases[] = {
        {1100, 790, {38, 11, 1024, 768}},   // a few pixels taller: unscaled, centred
        {1100, 801, {16, 0, 1068, 801}},    // 33 taller: scaled
        {1280, 1024, {0, 32, 1280, 960}},   // relatively taller
        {1920, 1080, {240, 0, 1440, 1080}}, // relatively wider
        {2048, 1536, {0, 0, 2048, 1536}},   // same aspect: whole back buffer
    };
    for (const Case& c : cases) {
        RecordingRender render;
        render.Setup(nullptr, 1024, 768, false, nullptr);
        render.SetBackBufferSize(c.bw, c.bh);
        render.FitViewport(true);
        EXPECT_EQ(render.FittedViewport(), c.expected) << c.bw << "x" << c.bh;
        EXPECT_EQ(render.CurrentViewport(), c.expected);
        EXPECT_EQ(render.WindowViewport(), c.expected);
    }
    // Without aspect keeping the viewport covers the whole back buffer, so the picture is
    // stretched and has no bars.
    RecordingRender render;
    render.Setup(nullptr, 1024, 768, false, nullptr);
    render.SetBackBufferSize(1920, 1080);
    render.FitViewport(false);
    EXPECT_EQ(render.FittedViewport(), TRect<int>(0, 0, 1920, 1080));
}

TEST(Render, TransformStackRefusesPastItsDepthAndComesBack)
{
    RecordingRender render;
    render.PushTranslate(1, 2);
    for (int i = 0; i < 32; ++i)
        render.PushTranslate(10, 0);
    // 33 pushes over the first: the stored top is the 32nd entry; the rest only count.
    EXPECT_EQ(render.TransformTop(), 32);
    // The first push gives 1, and 31 of the 32 later ones are stored, so tx is 311. Refused pushes
    // still need their pops; otherwise the 32 pops below would not end at the first entry.
    EXPECT_FLOAT_EQ(render.TopTransform().tx, 1 + 31 * 10);
    for (int i = 0; i < 32; ++i)
        render.PopTransform();
    EXPECT_EQ(render.TransformTop(), 0);
    EXPECT_FLOAT_EQ(render.TopTransform().tx, 1);
    EXPECT_FLOAT_EQ(render.TopTransform().ty, 2);
}

// The point is moved to (6, 6), doubled to (12, 12), then shifted by 100 to (112, 12). The
// opposite order would give (107, 7).
TEST(Render, PushTransformAppliesTheNewTransformFirst)
{
    RecordingRender render;
    render.PushTransform(Transform2D::FromScale(Vector3(100, 0, 0), TVector2<float>(2, 2)));
    render.PushTranslate(5, 5);
    TVector2<float> p = render.TopTransform().Apply(1, 1);
    EXPECT_FLOAT_EQ(p.x, 112);
    EXPECT_FLOAT_EQ(p.y, 12);
}

TEST(Render, ClipStackMapsIntersectsAndRestores)
{
    RecordingRender render;
    render.OpenFrame();
    EXPECT_EQ(render.TransformTop(), 0);
    ASSERT_EQ(render.clips.size(), 1u);

    // Offset (0, 0) adds no transform; (5, 0) adds one, and the pop drops it.
    render.PushClipRect(TRect<int>(10, 10, 100, 100), 0, 0);
    EXPECT_EQ(render.TransformTop(), 0);
    render.State().mColor = Ovek::Color(1, 2, 3, 4);
    // The clip spans x 20 to 2020 and is cut at the outer clip's right edge, 110, leaving a width
    // of 90. The offset of 5 affects later drawing but not this rectangle, whose x stays 20.
    render.PushClipRect(TRect<int>(20, 20, 2000, 10), 5, 0);
    EXPECT_EQ(render.TransformTop(), 1);
    EXPECT_EQ(render.ClipRect(), TRect<int>(20, 20, 90, 10));
    // The clip's saved transform index is the floor of PopTransform.
    EXPECT_EQ(render.PopTransform(), 0);
    EXPECT_EQ(render.PopTransform(), 0);
    // A pop brings back the colour that was current when its clip was pushed, so the outer pop
    // returns to white.
    render.PopClip();
    EXPECT_EQ(render.TransformTop(), 0);
    EXPECT_EQ(render.State().mColor, Ovek::Color(1, 2, 3, 4));
    render.PopClip();
    EXPECT_EQ(render.State().mColor, Ovek::kOpaqueWhite);
    EXPECT_EQ(render.ClipRect(), TRect<int>(0, 0, 1024, 768));
    // Applied: the first, the two pushes, and the rectangles restored by the pops.
    EXPECT_EQ(render.clips.size(), 5u);
    EXPECT_EQ(render.clips.back(), TRect<int>(0, 0, 1024, 768));

    // Under a 90-degree rotation the extent turns negative and is normalised.
    render.PushTransform(Transform2D::FromRotation(Vector3(500, 100, 0),
                                                   TVector2<float>(std::cos(kPi / 2), std::sin(kPi / 2))));
    // The corner (200, 50) lands at (450, 300) while the origin lands at (500, 100), an extent of
    // -50 by 200. The tolerance of 1 allows for a cosine that is not exactly zero.
    render.PushClipRect(TRect<int>(0, 0, 200, 50), 0, 0);
    const TRect<int>& clip = render.ClipRect();
    EXPECT_GT(clip.mWidth, 0);
    EXPECT_GT(clip.mHeight, 0);
    EXPECT_NEAR(clip.mX, 450, 1);
    EXPECT_NEAR(clip.mWidth, 50, 1);
    EXPECT_NEAR(clip.mY, 100, 1);
    EXPECT_NEAR(clip.mHeight, 200, 1);
}

TEST(Render, ClipStackRefusesPastItsDepth)
{
    RecordingRender render;
    render.OpenFrame();
    for (int i = 1; i < 40; ++i)
        render.PushClipRect(TRect<int>(i, i, 1000, 700), 0, 0);
    EXPECT_EQ(render.ClipTop(), 39);
    // The 31 stored pushes narrow the clip; the rest only count.
    EXPECT_EQ(render.ClipRect(), TRect<int>(31, 31, 970, 670));
    for (int i = 1; i < 40; ++i)
        render.PopClip();
    EXPECT_EQ(render.ClipTop(), 0);
    EXPECT_EQ(render.ClipRect(), TRect<int>(0, 0, 1024, 768));
    // The first of these pops removes the clip made by OpenFrame; the second finds the stack empty
    // and leaves the index at -1.
    render.PopClip();
    render.PopClip();
    EXPECT_EQ(render.ClipTop(), -1);
}

TEST(Render, FrameBookkeeping)
{
    RecordingRender render;
    render.Setup(nullptr, 800, 600, true, nullptr);
    EXPECT_TRUE(render.BeginFrame(nullptr, 0));
    EXPECT_TRUE(render.InFrame());
    EXPECT_EQ(render.PassCounter(), 1);
    EXPECT_EQ(render.GraphicsClipRect(), TRect<int>(0, 0, 800, 600));
    EXPECT_TRUE(render.State().mFiltering);
    // This clip and its offset transform are left open on purpose: EndFrame must empty both stacks
    // itself.
    render.PushClipRect(TRect<int>(0, 0, 800, 600), 3, 3);
    render.EndFrame(nullptr);
    EXPECT_FALSE(render.InFrame());
    EXPECT_EQ(render.presents, 1);
    EXPECT_EQ(render.ClipTop(), -1);
    EXPECT_EQ(render.TransformTop(), -1);
}

TEST(Render, ResultNames)
{
    EXPECT_STREQ(tesk::Render::GetResultName(0), "RESULT_OK");
    EXPECT_STREQ(tesk::Render::GetResultName(5), "RESULT_INVALID_COLORDEPTH");
    EXPECT_STREQ(tesk::Render::GetResultName(6), "RESULT_DISPCHANGE_FAIL");
    EXPECT_STREQ(tesk::Render::GetResultName(7), "RESULT_UNKNOWN");
    EXPECT_STREQ(tesk::Render::GetResultName(99), "RESULT_UNKNOWN");
}

} // namespace
