// The sample fonts as the engine loads them from the built packages.
#include <gtest/gtest.h>

#include <filesystem>

#include "tesk/_fendle/ImageFont.h"
#include "tesk/_fendle/ImageFontMaker.h"
#include "tesk/core/Vfs.h"

namespace {

namespace fs = std::filesystem;

class SampleFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(game.string().c_str(), true));
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataPaks("_datapaks", ""));
    }
    void TearDown() override { tesk::vfs::Shutdown(); }
};

TEST_F(SampleFontTest, EveryFontLoadsWithItsLayersAndMeasuresText)
{
    const Fendle::FontLayer::Glyph none;
    for (const char* name : {"mono12", "sans16", "sans18", "serif22", "serif32", "serif52"}) {
        boost::intrusive_ptr<Fendle::ImageFont> font =
            new Fendle::ImageFont(("fonts/" + std::string(name) + ".txt").c_str(), false);
        ASSERT_TRUE(font->IsLoaded()) << name;
        const Fendle::FontData& data = font->Data();
        EXPECT_TRUE(data.mUtf8) << name;
        EXPECT_GT(font->mAscent, 0) << name;
        EXPECT_GE(font->mHeight, font->mAscent) << name;
        for (const auto& layer : data.mLayers) {
            ASSERT_TRUE(layer->mImage) << name;
            // The listed space comes first and keeps its width over the added one.
            EXPECT_GT(layer->FindGlyph(' ', none).advance, 0) << name;
            EXPECT_GT(layer->FindGlyph('M', none).width, 0) << name;
        }
        const int space = font->CharWidth(' ', 0);
        EXPECT_EQ(font->StringWidth("a b"), font->CharWidth('a', 0) + font->CharWidth(' ', 'a') + font->CharWidth('b', ' '));
        EXPECT_GT(font->StringWidth("Gullrock Light"), 7 * space) << name;
        // UTF-8 text: "é" is one character, which the text fonts have.
        EXPECT_EQ(font->StringWidth("\xC3\xA9"), font->CharWidth(0xE9, 0)) << name;
        if (std::string(name) != "mono12")
            EXPECT_GT(font->CharWidth(0xE9, 0), 0) << name;
    }
}

// The resource manager's font entries are made by the image-font maker.
TEST_F(SampleFontTest, TheMakerLoadsCopiesOverridesAndReleasesFonts)
{
    Fendle::ImageFontMaker maker;
    EXPECT_EQ(maker.Load("fonts/missing.txt", true), nullptr);
    Fendle::Font* font = maker.Load("fonts/sans16.txt", true);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->RefCount(), 1);
    const int overrides[4] = {3, Fendle::ResourceManager::kNoMetric, 2, -1};
    maker.SetMetrics(font, overrides);
    EXPECT_EQ(font->mLineSpacing, 3);
    EXPECT_EQ(font->mCharSpacing, 0);
    EXPECT_EQ(font->mVertPadding, 2);
    EXPECT_EQ(font->mVertOffset, -1);
    Fendle::Font* copy = maker.Clone(font);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->RefCount(), 1);
    EXPECT_EQ(copy->mLineSpacing, 3);
    EXPECT_EQ(&static_cast<Fendle::ImageFont*>(copy)->Data(), &static_cast<Fendle::ImageFont*>(font)->Data());
    EXPECT_EQ(copy->StringWidth("Gullrock"), font->StringWidth("Gullrock"));
    maker.Release(copy);
    maker.Release(font);
}

} // namespace
