// The sample fonts as the engine loads them from the built packages.
#include <gtest/gtest.h>

#include <filesystem>

#include "tesk/_fendle/ImageFont.h"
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
        // Every printable ASCII character has a glyph of its own: quotes and backslashes
        // are the ones the descriptor's quoting can lose.
        for (char c = '!'; c <= '~'; ++c)
            EXPECT_GT(data.mLayers.front()->FindGlyph(uint32_t(uint8_t(c)), none).width, 0)
                << name << " '" << c << "'";
        const int space = font->CharWidth(' ', 0);
        EXPECT_EQ(font->StringWidth("a b"), font->CharWidth('a', 0) + font->CharWidth(' ', 'a') + font->CharWidth('b', ' '));
        EXPECT_GT(font->StringWidth("Gullrock Light"), 7 * space) << name;
        // UTF-8 text: "é" is one character, which the text fonts have.
        EXPECT_EQ(font->StringWidth("\xC3\xA9"), font->CharWidth(0xE9, 0)) << name;
        if (std::string(name) != "mono12") {
            EXPECT_GT(font->CharWidth(0xE9, 0), 0) << name;
        }
    }
}

} // namespace
