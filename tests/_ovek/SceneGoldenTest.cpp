// A scene built in code, drawn headless through the software device and compared with its golden picture.
// Set TESK_REGENERATE_GOLDEN=1 to write the pictures again (into the test's data folder).
// Beside each picture, pixels at known places hold what the rules say, whatever the picture.
#include "_fendle/GoldenPicture.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ImageFont.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxEllipse.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxRect.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxSpriteColor.h"
#include "tesk/_ovek/SGxSpriteScale.h"
#include "tesk/_ovek/SGxSpriteTiler.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/_ovek/SGxWidgetBase.h"
#include "tesk/core/Vfs.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace Ovek;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr uint32_t kClear = 0xFF203040u;
constexpr uint32_t kFloor = 0xFF304050u;

const fs::path kResourceFolder = fs::path(TESK_TEST_DATA_DIR) / "scene";

class SceneGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::MsTimer::UseVirtualClock(1000);
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(kResourceFolder.c_str(), true));
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        ASSERT_TRUE(frame.Ready());
    }
    void TearDown() override
    {
        tesk::vfs::Shutdown();
        tesk::MsTimer::UseRealClock();
    }

    // Draws each root as the scene of a widget of its own, one after the other, into a
    // picture cleared to kClear, inside the given clip.
    boost::intrusive_ptr<Fendle::MemoryImage> Draw(std::initializer_list<SGxNode*> roots, const Fendle::TRect<int>& clip)
    {
        return frame.Draw(kWidth, kHeight, kClear, [&](Fendle::Graphics& graphics) {
            graphics.SetClipRect(clip);
            for (SGxNode* root : roots) {
                SGxWidgetBase widget;
                widget.setUpdateTime(2);
                widget.drawScene(graphics, root);
            }
        });
    }

    goldentest::PictureFrame frame;
};

SGxNode* At(float x, float y, float depth, SGxNode* child) { return new SGxPosition(Vector3(x, y, depth), child); }

SGxSprite* Sprite(Fendle::Image* image, uint8_t frame, uint8_t second = 0, uint8_t weight = 0)
{
    auto* sprite = new SGxSprite(image);
    sprite->setFrames(frame, second, weight);
    return sprite;
}

TEST_F(SceneGolden, TransformsColoursDepthSpritesAndText)
{
    auto cels = Fendle::Image::GetImage(nstd::string("images\\cels.png"));
    ASSERT_TRUE(cels);
    cels->SetCels(2, 4);
    boost::intrusive_ptr<Fendle::ImageFont> font(new Fendle::ImageFont(tesk::vfs::Path("fonts\\tiny.txt"), true));
    ASSERT_TRUE(font->IsLoaded());

    boost::intrusive_ptr<SGxVecGroup> root(new SGxVecGroup);
    // The floor, farthest back.
    root->addChild(At(0, 0, 100, new SGxRect(Fendle::TRect<int>(0, 0, kWidth, kHeight), kFloor, 5, 0)));

    // Nested transforms: a scaled and turned cel, and a cel whose offset goes through them.
    const float turn = 0.4f;
    auto* turned = Sprite(cels.get(), 1);
    turned->setOffset(Vector3(8, 0, 0));
    auto* nested = new SGxVecGroup;
    nested->addChild(Sprite(cels.get(), 0));
    nested->addChild(turned);
    root->addChild(At(50, 50, 0,
                      new SGx2dScreenScale(TVector2<float>(2, 1.5f),
                                           new SGx2dScreenOri(TVector2<float>(std::cos(turn), std::sin(turn)), nested))));

    // Frames: a crossfade half way between two cels, the second cel alone, a scaled cel.
    root->addChild(At(120, 40, 0, Sprite(cels.get(), 2, 3, 128)));
    root->addChild(At(150, 40, 0, Sprite(cels.get(), 2, 3, 255)));
    auto* wide = Sprite(cels.get(), 6);
    wide->attachFramer(new SGxSpriteScale(3, 1));
    root->addChild(At(200, 40, 0, wide));

    // Colour and opacity: a tinted cel at half opacity over a cel drawn additively.
    root->addChild(At(250, 40, 1, new SGxSprite(cels.get(), true)));
    root->addChild(At(258, 44, 0,
                      new SGxVisibility(0.5f, new SGxColor(Color(255, 160, 0, 255), Sprite(cels.get(), 7)))));
    auto* tinted = Sprite(cels.get(), 4);
    tinted->attachFramer(new SGxSpriteColor(Color(0, 255, 255, 255)));
    root->addChild(At(285, 40, 0, tinted));

    // A second widget's scene, short enough for ties to keep their walk order: red, green and
    // blue at one depth (blue on top); the yellow one comes last in the walk but lies
    // deeper, so it is drawn first.
    boost::intrusive_ptr<SGxVecGroup> shapes(new SGxVecGroup);
    const uint32_t colours[] = {0xFFE03030u, 0xFF30C030u, 0xFF3050F0u};
    for (int k = 0; k < 3; ++k)
        shapes->addChild(
            At(30 + 14.f * k, 100 + 8.f * k, 2, new SGxRect(Fendle::TRect<int>(0, 0, 40, 30), colours[k], 0, 0xFF000000u)));
    shapes->addChild(At(20, 95, 3, new SGxRect(Fendle::TRect<int>(0, 0, 90, 60), 0xFFF0D020u, 5, 0)));
    // An outlined ellipse and a filled one at half opacity.
    shapes->addChild(At(160, 120, 0, new SGxEllipse(TVector2<float>(30, 18), 8, 0xFFFFFFFFu, 0)));
    shapes->addChild(At(160, 120, 0, new SGxVisibility(0.5f, new SGxEllipse(TVector2<float>(20, 12), 6, 0, 0xFFE06020u))));

    // A tiled strip cut to its rectangle.
    auto* tiles = Sprite(cels.get(), 5);
    tiles->attachFramer(new SGxSpriteTiler(Fendle::TRect<int>(220, 90, 90, 40), TVector2<float>(2, 2)));
    root->addChild(At(230, 100, 0, tiles));

    // Text: plain and centred, tinted, and turned under half opacity.
    auto* texts = new SGxVecGroup;
    texts->addChild(At(160, 170, 0, new SGxText(nstd::string("Gullrock Light 42!"), 5 & ~4)));
    auto* tintedText = new SGxText(nstd::string("keeper, lamp and key"), 1 | 4);
    tintedText->setColor(Color(255, 220, 120, 255));
    texts->addChild(At(20, 195, 0, tintedText));
    texts->addChild(At(250, 200, 0,
                       new SGxVisibility(0.5f, new SGx2dScreenOri(TVector2<float>(std::cos(-0.3f), std::sin(-0.3f)),
                                                                  new SGxText(nstd::string("Turned"), 0)))));
    root->addChild(new SGxFont(font.get(), texts));

    auto picture = Draw({root.get(), shapes.get()}, Fendle::TRect<int>(0, 0, kWidth, kHeight));
    goldentest::ExpectGolden(*picture, "scene");
    using goldentest::RgbAt;
    EXPECT_EQ(RgbAt(*picture, 315, 235), kFloor & 0xFFFFFFu) << "the floor under everything";
    // The three rectangles are centred on their places: red 10..50 x 85..115, green
    // 24..64 x 93..123, blue 38..78 x 101..131; the yellow one spans 20..110 x 95..155.
    EXPECT_EQ(RgbAt(*picture, 45, 108), 0x3050F0u) << "blue on top where all three overlap";
    EXPECT_EQ(RgbAt(*picture, 22, 100), 0xE03030u) << "the deeper yellow is drawn first, under red";
    EXPECT_EQ(RgbAt(*picture, 100, 150), 0xF0D020u);
    // The filled ellipse at half opacity over the floor: each channel half way.
    const uint32_t blend = RgbAt(*picture, 160, 120);
    EXPECT_NEAR(int(blend >> 16), (0xE0 + 0x30) / 2, 1);
    EXPECT_NEAR(int((blend >> 8) & 0xFF), (0x60 + 0x40) / 2, 1);
    EXPECT_NEAR(int(blend & 0xFF), (0x20 + 0x50) / 2, 1);

    // The same scene inside a clip: everything outside it is left as cleared.
    auto clipped = Draw({root.get(), shapes.get()}, Fendle::TRect<int>(40, 30, 200, 150));
    goldentest::ExpectGolden(*clipped, "scene_clipped");
    EXPECT_EQ(RgbAt(*clipped, 39, 100), kClear & 0xFFFFFFu) << "left of the clip";
    EXPECT_EQ(RgbAt(*clipped, 240, 100), kClear & 0xFFFFFFu) << "right of the clip";
    EXPECT_EQ(RgbAt(*clipped, 100, 179), kFloor & 0xFFFFFFu) << "the clip's last row";
    EXPECT_EQ(RgbAt(*clipped, 100, 180), kClear & 0xFFFFFFu) << "below the clip";
    EXPECT_EQ(RgbAt(*clipped, 45, 108), 0x3050F0u) << "inside the clip as drawn whole";
}

} // namespace
