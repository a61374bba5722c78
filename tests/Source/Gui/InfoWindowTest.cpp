// Nine-part frames: borders from the image, sizes around content, tiles cut by the clip, the
// corners over the half insets; text windows measuring their lines.
#include "GuiTestFont.h"
#include "_fendle/FixedFont.h"
#include "Gui/InfoWindow.h"
#include "_fendle/GoldenPicture.h"
#include "tesk/_fendle/MemoryImage.h"

#include <gtest/gtest.h>

namespace {

// A 30 x 30 frame image of borders 10: corners red, edges green, middle blue, the middle's
// last column white so that every tile's right end shows.
boost::intrusive_ptr<Fendle::MemoryImage> FrameImage()
{
    auto image = Fendle::MemoryImage::Create(30, 30, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(image->GetBits());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            uint32_t colour = edgeX && edgeY ? 0xFFFF0000u : edgeX || edgeY ? 0xFF00FF00u : 0xFF0000FFu;
            if (!edgeX && !edgeY && x == 19)
                colour = 0xFFFFFFFFu;
            bits[y * 30 + x] = colour;
        }
    return image;
}

using goldentest::PixelAt;

TEST(InfoWindowTest, BordersDefaultToThirdsAndSizesRoundUpToEvenNumbers)
{
    InfoWindow window;
    window.SetImage(Fendle::MemoryImage::Create(90, 60, Fendle::Image::PFxRGBA), 0, 0, 0, 0, false, false);
    EXPECT_EQ(window.Left(), 30);
    EXPECT_EQ(window.Top(), 20);
    EXPECT_EQ(window.Right(), 30);
    EXPECT_EQ(window.Bottom(), 20);
    EXPECT_TRUE(window.HalfInsets());  // not drawn from the edge
    window.SetContentSize(100, 51, false);
    EXPECT_EQ(window.Width(), 160);
    EXPECT_EQ(window.Height(), 92);  // 91 raised to the next even number
    window.SetContentSize(100, 51, true);
    EXPECT_EQ(window.Width(), 130);
    EXPECT_EQ(window.Height(), 72);
    // The width rounds up as the height does: 161 and 131 wide become 162 and 132.
    window.SetContentSize(101, 50, false);
    EXPECT_EQ(window.Width(), 162);
    EXPECT_EQ(window.Height(), 90);
    window.SetContentSize(101, 50, true);
    EXPECT_EQ(window.Width(), 132);
    EXPECT_EQ(window.Height(), 70);
}

TEST(InfoWindowTest, MiddleTilesAreCutByTheClipAndCornersCoverTheHalfInsets)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    InfoWindow window;
    window.SetImage(FrameImage(), 10, 10, 10, 10, true, false);
    // 45 wide: 25 pixels of middle take three tiles of 10, the last cut after 5.
    auto picture = frame.Draw(60, 40, 0xFF000000u, [&](Fendle::Graphics& g) { window.Draw(g, 5, 5, 45, 30); });
    EXPECT_EQ(PixelAt(*picture, 5 + 10 + 9, 20), 0xFFFFFFFFu);   // end of the first tile
    EXPECT_EQ(PixelAt(*picture, 5 + 10 + 19, 20), 0xFFFFFFFFu);  // end of the second
    EXPECT_EQ(PixelAt(*picture, 5 + 10 + 24, 20), 0xFF0000FFu);  // the third, cut by the clip
    EXPECT_EQ(PixelAt(*picture, 5 + 36, 20), 0xFF00FF00u);       // the right edge
    EXPECT_EQ(PixelAt(*picture, 5 + 44, 5 + 29), 0xFFFF0000u);   // a corner
    EXPECT_EQ(PixelAt(*picture, 52, 20), 0xFF000000u);           // outside

    // From the middle of the borders: the corners, drawn last, cover the overlap.
    InfoWindow half;
    half.SetImage(FrameImage(), 10, 10, 10, 10, false, false);
    auto halfPicture = frame.Draw(60, 40, 0xFF000000u, [&](Fendle::Graphics& g) { half.Draw(g, 5, 5, 45, 30); });
    EXPECT_EQ(PixelAt(*halfPicture, 5 + 7, 5 + 7), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*halfPicture, 5 + 10, 5 + 12), 0xFF0000FFu);  // the middle starts at 5
}

TEST(InfoWindowTest, TextWindowsKeepLineBreaksWithoutWrappingAndAlignTheirLines)
{
    InfoTextWindow window;
    window.Init("one\\ntwo two", "NO_SUCH_BOX", "NO_FONT", Ovek::kOpaqueWhite, 0.0f, 1);
    ASSERT_EQ(window.Lines().size(), 2u);  // backslash-n breaks the line
    EXPECT_EQ(window.Frame()->GetImage(), nullptr);  // an unknown box draws no frame
    EXPECT_EQ(window.TextWidth(), 0);  // no font: no room, nothing drawn
    window.SetCenter({100, 50});
    EXPECT_EQ(window.TextRect().mX, 100);
}

} // namespace

namespace {

TEST(InfoWindowTest, LinesAlignFlushRightOrCentredInTheirRectangle)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    boost::intrusive_ptr<widgettest::FixedFont> font(new widgettest::FixedFont);
    tesk::vector<nstd::string> lines;
    lines.push_back("ab");
    lines.push_back("^ff0000^abcd");
    auto drawAligned = [&](int alignment) {
        font->drawn.clear();
        frame.Draw(100, 60, 0xFF000000u, [&](Fendle::Graphics& g) {
            g.SetFont(font.get());
            DrawTextLines(g, lines, {10, 0, 24, 30}, alignment);
        });
        std::vector<int> xs;
        for (const std::string& run : font->drawn)
            xs.push_back(std::stoi(run.substr(run.find('@') + 1)));
        return xs;
    };
    EXPECT_EQ(drawAligned(1), (std::vector<int>{22, 10}));  // flush with the right side
    EXPECT_EQ(drawAligned(2), (std::vector<int>{16, 10}));
    EXPECT_EQ(drawAligned(0), (std::vector<int>{10, 10}));
}

} // namespace
