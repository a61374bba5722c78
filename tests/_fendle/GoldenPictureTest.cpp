// Text blocks and widgets in a sample-game font, drawn headless and compared with golden pictures.
#include <gtest/gtest.h>

#include "GoldenPicture.h"
#include "SampleGame.h"
#include "tesk/_fendle/EditWidget.h"
#include "tesk/_fendle/ImageFont.h"
#include "tesk/_fendle/ListWidget.h"
#include "tesk/_fendle/ScrollbarWidget.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Vfs.h"
#include "tesk/render/Transform2D.h"

namespace {

// Mounts the built sample game's packages; skips when the content was not built.
class SampleGameFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        mounted = true;
        ASSERT_TRUE(sampletest::MountSampleGame());
        ASSERT_TRUE(frame.Ready());
    }
    void TearDown() override
    {
        if (mounted)
            tesk::vfs::Shutdown();
    }

    bool mounted = false;
    goldentest::PictureFrame frame;
};

TEST_F(SampleGameFonts, TextBlocksWrapAlignAndTakeColourCodes)
{
    boost::intrusive_ptr<Fendle::ImageFont> font = new Fendle::ImageFont("fonts/sans16.txt", false);
    ASSERT_TRUE(font->IsLoaded());
    const Ovek::Color pale(230, 230, 220, 255);
    auto picture = frame.Draw(400, 240, 0xFF202830u, [&](Fendle::Graphics& g) {
        g.SetFont(font.get());
        // Left and top, wrapped at 180 pixels, with a colour span inside a line.
        g.DrawTextBlock("The keeper climbs ^FFD040^ninety-nine^oldclr^ steps to light the lamp each evening.", -1,
                        10, 10, pale, 1 | 4, 180, Transform2D(), -1);
        // Centred on x 300, line ends as a line feed and as backslash-n, a colour that
        // carries over to the next line.
        g.DrawTextBlock("^80C0FF^Gullrock Light\nlit from dusk^oldclr^\\nto dawn", -1, 300, 10, pale, 0 | 4, 180,
                        Transform2D(), -1);
        // Right-aligned on x 390, bottom on y 230, wrapped at 150, with "^^" and a tab code.
        g.DrawTextBlock("High tide ^FF6060^9:40^oldclr^ ^^ low^!tab^3:15 and the ferry waits", -1, 390, 230,
                        pale, 2 | 8, 150, Transform2D(), -1);
        // A grey context darkens every colour, codes included.
        Fendle::Graphics grey(g);
        grey.SetColor(Ovek::Color(128, 128, 128, 255));
        grey.DrawTextBlock("dimmed ^FF0000^red^oldclr^ plain", -1, 10, 200, Ovek::kOpaqueWhite, 1 | 16, -1,
                           Transform2D(), -1);
    });
    goldentest::ExpectGolden(*picture, "text_blocks");
}

TEST_F(SampleGameFonts, ListWithScrollBarAndEditField)
{
    boost::intrusive_ptr<Fendle::ImageFont> font = new Fendle::ImageFont("fonts/sans16.txt", false);
    ASSERT_TRUE(font->IsLoaded());
    Fendle::WidgetManager manager;
    manager.SetScreenMapping({0, 0, 300, 240}, {0, 0, 300, 240});

    boost::intrusive_ptr<Fendle::ListWidget> list = new Fendle::ListWidget(1, font.get(), nullptr);
    list->Resize(10, 10, 280, 170);
    auto* bar = new Fendle::ScrollbarWidget(2, nullptr);
    bar->Resize(0, 0, 16, 170);
    list->SetScrollbar(bar, false, false);
    // A square icon before every item.
    auto mark = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    auto* pixels = static_cast<uint32_t*>(mark->GetBits());
    for (int k = 0; k < 64; ++k)
        pixels[k] = (k / 8 + k % 8) % 2 ? 0xFFD06020u : 0xFF203060u;
    list->mMarkImage = mark;
    const char* lines[] = {"Lamp room", "Stair landing", "Keeper's cottage, where the log is kept on a shelf by the stove",
                           "Boat house", "Fog bell", "Oil store", "Cliff path", "Harbour", "Ferry slip", "Tide pools",
                           "Chapel", "Graveyard"};
    for (const char* line : lines)
        list->AddLine(line, false);
    Fendle::ListWidget::Item grey;
    grey.mText = "^FF2020^Locked^oldclr^ cellar";
    grey.mColorIndex = 6;
    list->SetColor(6, Ovek::Color(110, 110, 110, 255));
    list->AddItem(grey, false);
    list->SetColor(Fendle::ListWidget::COLOR_OUTLINE, Ovek::Color(40, 40, 40, 255));
    list->mSelected = 3;
    list->mHilite = 4;
    bar->SetValue(1);
    manager.AddWidget(list.get());

    boost::intrusive_ptr<Fendle::EditWidget> edit = new Fendle::EditWidget(3, nullptr);
    edit->Resize(10, 195, 280, 26);
    edit->SetFont(font.get());
    manager.AddWidget(edit.get());
    manager.SetFocus(edit.get());
    edit->SetText("Gullrock keeper", true);
    edit->mHilitePos = 9;  // "keeper" selected, caret at the end

    auto picture = frame.Draw(300, 240, 0xFF405060u, [&](Fendle::Graphics& g) { manager.DrawScreen(g); });
    goldentest::ExpectGolden(*picture, "list_and_edit");
}

} // namespace
