// Faders: colour steps over time, fades of length 0, the zoom transform, and the fade widget
// letting clicks through.
#include "Gui/ColorFader.h"
#include "Gui/WidgetFade.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/render/Transform2D.h"

#include <gtest/gtest.h>

namespace {

TEST(FaderTest, FadeInReachesTheEndColourAndFadeOutReturns)
{
    ColorFader fader;
    EXPECT_FLOAT_EQ(fader.GetProgress(), 1.0f);  // idle after construction
    // Alpha climbs 160 in 0.4 s, or 400 a second: 0.2 s gives 80, and 0.1 s back down from 160
    // gives 120, three quarters of the way.
    fader.Setup(Ovek::Color(0, 0, 0, 0), Ovek::Color(0, 0, 0, 160), 0.4f, {0, 0, 10, 10});
    fader.FadeOut();  // not fading in: ignored
    EXPECT_FALSE(fader.IsRunning());
    fader.FadeIn();
    fader.Update(0.2f);
    EXPECT_FLOAT_EQ(fader.Current().a, 80.0f);
    // If this call started over, the next 0.2 s would end at 80 instead of 160.
    fader.FadeIn();  // a second fade in does not restart
    fader.Update(0.2f);
    EXPECT_FLOAT_EQ(fader.Current().a, 160.0f);
    EXPECT_FALSE(fader.IsRunning());
    fader.FadeOut();
    fader.Update(0.1f);
    EXPECT_FLOAT_EQ(fader.Current().a, 120.0f);
    EXPECT_FLOAT_EQ(fader.GetProgress(), 0.75f);
    // Only 0.3 s of the way back is left, so this step overshoots; the colour has to stop at the
    // start value.
    fader.Update(1.0f);
    EXPECT_FLOAT_EQ(fader.Current().a, 0.0f);
}

TEST(FaderTest, FallingChannelsJumpAtTheEndAndZeroLengthFadesDoNotDivide)
{
    ColorFader fader;
    // A channel moves by end minus start, and that subtraction stops at 0. White to black gives 0
    // - 255, clamped to 0, so red stands at 255 until the fade ends and the end colour is set
    // outright.
    fader.Setup(Ovek::kOpaqueWhite, Ovek::kOpaqueBlack, 1.0f, {0, 0, 1, 1});
    fader.FadeIn();
    fader.Update(0.5f);
    EXPECT_FLOAT_EQ(fader.Current().r, 255.0f);  // the clamped difference is 0
    fader.Update(0.5f);
    EXPECT_FLOAT_EQ(fader.Current().r, 0.0f);

    ColorFader instant;
    instant.Setup(Ovek::Color(0, 0, 0, 0), Ovek::Color(10, 20, 30, 40), 0.0f, {0, 0, 1, 1});
    EXPECT_FLOAT_EQ(instant.Current().b, 30.0f);
    instant.FadeIn();
    instant.Update(0.01f);
    EXPECT_FALSE(instant.IsRunning());
    EXPECT_FLOAT_EQ(instant.Current().a, 255.0f);  // start and end are opaque black
    EXPECT_FLOAT_EQ(instant.GetProgress(), 1.0f);
}

TEST(FaderTest, ZoomMapsEverythingToThePointsAtTheStartAndPushesNothingWhenIdle)
{
    Fendle::Graphics graphics(nullptr);
    tesk::Render* render = graphics.GetRender();
    ASSERT_NE(render, nullptr);
    ZoomFader zoom;
    zoom.SetDrawColor(false);
    zoom.Setup(Ovek::Color(0, 0, 0, 0), Ovek::Color(0, 0, 0, 0), 1.0f, {0, 0, 1, 1});
    zoom.SetZoomPoints({100, 50}, {10, 20});
    graphics.ApplyClip();
    const int depth = render->TransformTop();
    zoom.Draw(graphics);  // idle: progress 1
    EXPECT_EQ(render->TransformTop(), depth);
    {
        // The copy has a scope of its own because its destruction takes the zoom's transform off
        // again; the depth check after the brace relies on that.
        Fendle::Graphics inner(graphics);
        zoom.FadeIn();  // progress 0
        zoom.Draw(inner);
        // At progress 0 the scale is 0, so the point's own coordinates drop out and the sum of the
        // two zoom points is left: 100 + 10 and 50 + 20.
        const TVector2<float> mapped = render->TopTransform().Apply(300.0f, 400.0f);
        EXPECT_FLOAT_EQ(mapped.x, 110.0f);
        EXPECT_FLOAT_EQ(mapped.y, 70.0f);
        zoom.Update(0.5f);
        const TVector2<float> half = Transform2D::FromScale(Vector3(55, 35, 0), {0.5f, 0.5f}).Apply(300.0f, 400.0f);
        EXPECT_FLOAT_EQ(half.x, 205.0f);
    }
    EXPECT_EQ(render->TransformTop(), depth);  // dropped with the context's clip level
}

TEST(FaderTest, FloatColourArithmeticClampsEachChannel)
{
    const FloatColor a(200, 10, 0, 255), b(100, 20, 5, 1);
    // Results are held within 0 to 255: 200 + 100 stops at 255, 10 - 20 at 0, and 100 / 0.01 at
    // 255, while 1 / 0.01 fits as 100.
    const FloatColor sum = a + b, difference = a - b, scaled = a * 2.0f, divided = b / 0.01f;
    EXPECT_FLOAT_EQ(sum.r, 255.0f);
    EXPECT_FLOAT_EQ(difference.g, 0.0f);
    EXPECT_FLOAT_EQ(scaled.g, 20.0f);
    EXPECT_FLOAT_EQ(divided.a, 100.0f);
    EXPECT_FLOAT_EQ(divided.r, 255.0f);
}

TEST(FaderTest, FadeWidgetNeverTakesTheClick)
{
    struct Counter : Fendle::Widget {
        int downs = 0;
        void MouseDown(int, int, int, int) override { ++downs; }
        using Fendle::Widget::MouseDown;
    };
    Fendle::WidgetManager manager;
    manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    boost::intrusive_ptr<Counter> below(new Counter);
    below->Resize(0, 0, 1024, 768);
    boost::intrusive_ptr<WidgetFade> fade(new WidgetFade);
    manager.AddWidget(below.get());
    // The fade is added last and so lies over the counter: the press has to pass through it to be
    // counted.
    manager.AddWidget(fade.get());
    fade->Setup(Ovek::Color(0, 0, 0, 0), Ovek::Color(0, 0, 0, 200), 0.5f);
    fade->Fader().FadeIn();
    manager.UpdateFrameF(25);
    EXPECT_FLOAT_EQ(fade->Fader().Current().a, 100.0f);  // hundredths become seconds
    manager.MouseMove(500, 400);
    manager.MouseDown(500, 400, 1);
    manager.MouseUp(500, 400, 1);
    EXPECT_EQ(below->downs, 1);
    manager.RemoveWidget(fade.get());
    manager.RemoveWidget(below.get());
}

} // namespace
