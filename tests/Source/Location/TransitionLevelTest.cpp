// The level transition on plain pictures: its clock, the slide offsets, and the slide,
// zoom and ripple drawn at mid-transition through the software device, each golden
// picture paired with pixels whose colour follows from the effect itself.
#include <gtest/gtest.h>

#include "Location/TransitionLevel.h"
#include "Settings/Settings.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SoftwareRenderSupport.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxSprite.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;
constexpr uint32_t kCyan = 0xFF00FFFFu, kMagenta = 0xFFFF00FFu;

// A 256 x 192 picture shown four times enlarged over the whole screen.
Ovek::SGxNodePtr FullScreenScene(uint32_t (*colourAt)(int x, int y))
{
    boost::intrusive_ptr<Fendle::MemoryImage> image = Fendle::MemoryImage::Create(256, 192, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(image->GetBits());
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            bits[y * 256 + x] = colourAt(x, y);
    Ovek::SGxNodePtr sprite(new Ovek::SGxSprite(image.get()));
    Ovek::SGxNodePtr scaled(new Ovek::SGx2dScreenScale(TVector2<float>(4, 4), sprite.get()));
    return Ovek::SGxNodePtr(new Ovek::SGxPosition(Vector3(512, 384, 0), scaled.get()));
}

// The level left: four quadrants, red and green above, blue and yellow below.
uint32_t Quadrants(int x, int y)
{
    if (y < 96)
        return x < 128 ? kRed : kGreen;
    return x < 128 ? kBlue : kYellow;
}

// The level entered: four horizontal stripes, cyan first.
uint32_t Stripes(int /*x*/, int y) { return (y / 48) % 2 == 0 ? kCyan : kMagenta; }

class TransitionPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSettings = Settings();
        gSettings.TransitionLevelTime = 1.0f;
        render = scenetest::NewSoftwareRender();
        source = FullScreenScene(Quadrants);
        target = FullScreenScene(Stripes);
    }
    void TearDown() override { gSettings = Settings(); }

    // Starts a transition of one second with the picture of the level left, advanced to t.
    void StartAt(GameEvent_JumpLevel jump, float t)
    {
        jump.effect_time = 1.0f;
        transition.Begin(jump);
        ASSERT_TRUE(transition.TakeSnapshot(render.get(), source.get()));
        ASSERT_TRUE(transition.HasSnapshot());
        transition.Advance(t);
    }
    // The frame as the location board draws it: the level entered, then the transition.
    boost::intrusive_ptr<Fendle::MemoryImage> Frame()
    {
        auto picture = Fendle::MemoryImage::Create(1024, 768, Fendle::Image::PFxRGBA);
        picture->SetFlags(0);
        EXPECT_TRUE(render->BeginFrame(picture.get(), 0xFF000000u));
        {
            Fendle::Graphics graphics(render.get());
            Ovek::SGxWidgetBase level;
            level.drawScene(graphics, target.get());
            transition.DrawEffect(graphics, target.get());
        }
        render->EndFrame(nullptr);
        return picture;
    }

    std::unique_ptr<Fendle::D3DInterface> render;
    Ovek::SGxNodePtr source, target;
    TransitionLevel transition;
};

TEST_F(TransitionPictureTest, SlideToTheRightAtHalfWay)
{
    GameEvent_JumpLevel jump;
    jump.side = 1;
    StartAt(jump, 0.5f);
    auto picture = Frame();
    // Half way both pictures have moved half a screen: the old one's left half stands on
    // the right, the new one's right half on the left.
    EXPECT_EQ(goldentest::PixelAt(*picture, 700, 100), kRed);
    EXPECT_EQ(goldentest::PixelAt(*picture, 700, 600), kBlue);
    EXPECT_EQ(goldentest::PixelAt(*picture, 100, 100), kCyan);
    EXPECT_EQ(goldentest::PixelAt(*picture, 100, 300), kMagenta);
    goldentest::ExpectGolden(*picture, "slide_right_half");
}

TEST_F(TransitionPictureTest, ZoomAndFadeAtHalfWay)
{
    // Without a scale the zoom is a plain fade of the old picture over the new level.
    GameEvent_JumpLevel jump;
    StartAt(jump, 0.5f);
    auto faded = Frame();
    const uint32_t mixed = goldentest::PixelAt(*faded, 100, 100);  // red at alpha 128 over cyan
    EXPECT_NEAR(int((mixed >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(int((mixed >> 8) & 0xFF), 127, 2);
    EXPECT_NEAR(int(mixed & 0xFF), 127, 2);

    // Scale 2 about the pivot (256, 192): half way the old picture is 1.5 times its size
    // with the pivot in place, so the screen's top-left corner shows red still.
    gSettings.TransitionScalePivate = 2.0f;
    jump.effect_arg1 = 256;
    jump.effect_arg2 = 192;
    StartAt(jump, 0.5f);
    auto zoomed = Frame();
    EXPECT_EQ(goldentest::PixelAt(*zoomed, 256, 192), goldentest::PixelAt(*faded, 256, 192));
    // The pivot's quadrant boundary moved: (600, 100) was green at rest, is red-tinted now.
    EXPECT_NEAR(int((goldentest::PixelAt(*zoomed, 600, 100) >> 16) & 0xFF), 128, 2);
    goldentest::ExpectGolden(*zoomed, "zoom_half");
}

TEST_F(TransitionPictureTest, RippleUnderTheFlash)
{
    GameEvent_JumpLevel jump;
    jump.screen_with_add = true;
    jump.effect_pos = {512, 384};
    StartAt(jump, 0.5f);
    ASSERT_NE(transition.GetMesh(), nullptr);
    EXPECT_EQ(transition.GetMesh()->Columns(), 16);
    EXPECT_EQ(transition.GetMesh()->Rows(), 20);
    goldentest::ExpectGolden(*Frame(), "ripple_half");

    // At two thirds the flash is full white over everything.
    transition.Advance(1.0f / 6.0f);
    auto flash = Frame();
    for (auto [x, y] : {std::pair{0, 0}, {1023, 767}, {512, 384}, {300, 600}})
        EXPECT_EQ(goldentest::PixelAt(*flash, x, y), 0xFFFFFFFFu) << x << ", " << y;

    jump.effect_modify_type = 1;
    StartAt(jump, 0.5f);
    EXPECT_EQ(transition.GetMesh()->Columns(), 24);
    EXPECT_EQ(transition.GetMesh()->Rows(), 18);
}

TEST(TransitionLevelTest, ClockEndsExactlyAtItsDuration)
{
    gSettings = Settings();
    gSettings.TransitionLevelTime = 0.75f;
    TransitionLevel transition;
    GameEvent_JumpLevel jump;
    jump.effect_time = 0.0f;  // ends at the next update
    transition.Begin(jump);
    EXPECT_TRUE(transition.IsRunning());
    EXPECT_TRUE(transition.Advance(0.02f));
    transition.Stop();
    EXPECT_FALSE(transition.IsRunning());
    EXPECT_FALSE(transition.Advance(0.02f));

    jump.effect_time = -1.0f;  // the setting
    transition.Begin(jump);
    EXPECT_FLOAT_EQ(transition.GetDuration(), 0.75f);
    EXPECT_FALSE(transition.Advance(0.5f));
    EXPECT_FALSE(transition.Advance(0.5f));  // clamped to the duration...
    EXPECT_FLOAT_EQ(transition.GetProgress(), 1.0f);
    EXPECT_TRUE(transition.Advance(0.02f));  // ...and ends at the update after
    // Without a render there is no picture, and the transition still runs.
    transition.Begin(jump);
    EXPECT_TRUE(transition.TakeSnapshot(nullptr, nullptr));
    EXPECT_FALSE(transition.HasSnapshot());
    EXPECT_TRUE(transition.IsRunning());
    gSettings = Settings();
}

TEST(TransitionLevelTest, SlideOffsetsOfTheFourSides)
{
    struct Case {
        int side;
        float t;
        Fendle::TPoint<int> source, target;
    };
    const Case cases[] = {
        {1, 0.5f, {512, 0}, {-512, 0}},  {2, 0.5f, {0, 384}, {0, -384}}, {3, 0.5f, {-512, 0}, {512, 0}},
        {4, 0.5f, {0, -384}, {0, 384}},  {1, 0.0f, {0, 0}, {-1024, 0}},  {4, 1.0f, {0, -768}, {0, 0}},
        {3, 0.25f, {-160, 0}, {864, 0}}, {0, 0.5f, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        Fendle::TPoint<int> source, target;
        TransitionLevel::SlideOffsets(c.side, c.t, source, target);
        EXPECT_EQ(source, c.source) << "side " << c.side << " t " << c.t;
        EXPECT_EQ(target, c.target) << "side " << c.side << " t " << c.t;
    }
}

} // namespace
