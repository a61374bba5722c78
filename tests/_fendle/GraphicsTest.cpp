// Graphics contexts: nesting, lazy clip and translation on the renderer, colour and the drawing operations.
#include "render/RecordingRender.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/MemoryImage.h"

#include <gtest/gtest.h>

using Fendle::Graphics;
using Fendle::TRect;
using tesk::test::RecordingRender;

namespace {

// A context's clip is given in its parent's coordinates, and its translation moves the origin for
// contexts built on it. The parent's clip at (100, 50) minus its translation (100, 50) therefore
// reads as (0, 0) in the child, with the size kept. Colour and draw mode are copied over
// unchanged.
TEST(Graphics, NestedContextStartsInItsParentsDrawingSpace)
{
    RecordingRender render;
    render.OpenFrame();
    Graphics root(&render);
    EXPECT_EQ(root.GetClipRect(), TRect<int>(0, 0, 1024, 768));
    Graphics parent(root);
    parent.SetTranslation(100, 50);
    parent.SetClipRect(TRect<int>(100, 50, 200, 100));
    parent.SetColor(Ovek::Color(1, 2, 3, 4));
    parent.SetDrawMode(3);
    Graphics child(parent);
    EXPECT_EQ(child.GetClipRect(), TRect<int>(0, 0, 200, 100));
    EXPECT_EQ(child.GetColor(), Ovek::Color(1, 2, 3, 4));
    EXPECT_EQ(child.GetDrawMode(), 3);
    // A larger rectangle leaves the clip the context started with.
    child.SetClipRect(TRect<int>(-10, -10, 5000, 5000));
    EXPECT_EQ(child.GetClipRect(), TRect<int>(0, 0, 200, 100));
    // The clip is intersected with the starting one: x runs from 150 to 250 but is cut at 200,
    // leaving a width of 50.
    child.SetClipRect(TRect<int>(150, 20, 100, 10));
    EXPECT_EQ(child.GetClipRect(), TRect<int>(150, 20, 50, 10));
}

TEST(Graphics, ClipAndTranslationReachTheRendererOnFirstDraw)
{
    RecordingRender render;
    render.OpenFrame();
    // Taken after the frame opens, so that the later checks count only the pushes made by the
    // contexts.
    const int baseClipTop = render.ClipTop();
    {
        Graphics root(&render);
        Graphics widget(root);
        widget.SetTranslation(100, 50);
        widget.SetClipRect(TRect<int>(100, 50, 200, 100));
        Graphics draw(widget);
        draw.SetTranslation(10, 5);
        // Setting a clip or translation only records it; nothing is pushed before something
        // visible is drawn.
        EXPECT_EQ(render.ClipTop(), baseClipTop);
        // Transparent drawing touches nothing.
        draw.SetColor(Ovek::Color(255, 0, 0, 0));
        draw.FillRect(0, 0, 10, 10);
        EXPECT_FALSE(draw.IsClipApplied());
        EXPECT_EQ(render.ClipTop(), baseClipTop);

        draw.SetColor(Ovek::Color(255, 0, 0, 255));
        draw.FillRect(0, 0, 10, 10);
        // One draw applies the whole chain, parents included, and each of the three contexts
        // accounts for one clip push.
        EXPECT_TRUE(root.IsClipApplied() && widget.IsClipApplied() && draw.IsClipApplied());
        EXPECT_EQ(render.ClipTop(), baseClipTop + 3);
        // The widget's clip is already in screen coordinates, and the innermost translation of
        // (10, 5) does not shift it.
        EXPECT_EQ(render.ClipRect(), TRect<int>(100, 50, 200, 100));
        // The renderer's own colour came back after the draw.
        EXPECT_EQ(render.State().mColor, Ovek::kOpaqueWhite);
        render.Present(false, nullptr);
        ASSERT_EQ(render.drawn.size(), 1u);
        const auto& v = render.drawn[0].vertices;
        // Translations add up: 100 + 10 = 110 and 50 + 5 = 55, and the 10-pixel width puts the far
        // corner at 120. Recorded vertices sit half a pixel lower, hence the added 0.5.
        EXPECT_FLOAT_EQ(v[0].x + 0.5f, 110);
        EXPECT_FLOAT_EQ(v[0].y + 0.5f, 55);
        EXPECT_FLOAT_EQ(v[2].x + 0.5f, 120);
        EXPECT_EQ(v[0].color, 0xFFFF0000u);

        // A new translation pops only this context's push; the next draw pushes it again.
        draw.SetTranslation(0, 0);
        EXPECT_EQ(render.ClipTop(), baseClipTop + 2);
        draw.DrawLine(0, 0, 5, 5);
        EXPECT_EQ(render.ClipTop(), baseClipTop + 3);
    }
    // Leaving the block destroys the contexts innermost first, and their pushes must be gone from
    // both stacks by then.
    EXPECT_EQ(render.ClipTop(), baseClipTop);
    EXPECT_EQ(render.TransformTop(), 0);
}

TEST(Graphics, ImagesSkipOutOfRangeSourcesAndEmptyClips)
{
    RecordingRender render;
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(40, 20, Fendle::Image::PFxRGBA);
    Graphics g(&render);
    // Sources past the image, before it, of negative size or summing past the int range.
    for (const TRect<int>& outside : {TRect<int>(0, 0, 41, 20), TRect<int>(-1, 0, 10, 10), TRect<int>(0, -5, 10, 10),
                                       TRect<int>(5, 5, -2, 4), TRect<int>(2147483000, 0, 1000, 1)}) {
        // In the last rectangle 2147483000 + 1000 passes the int maximum of 2147483647, so a plain
        // int sum of x and width could not be used to reject it.
        g.DrawImageSrc(image.get(), 0, 0, outside, false);
        g.DrawImageStretched(image.get(), TRect<int>(0, 0, 10, 10), outside);
        g.DrawImageTransformed(image.get(), Transform2D(), outside, false);
    }
    EXPECT_EQ(render.PendingBatches(), 0);
    g.DrawImageSrc(image.get(), 50, 50, TRect<int>(0, 0, 40, 20), true);
    g.DrawImageInRect(image.get(), 0, 0, 80, 40);
    {
        Graphics empty(g);
        // This clip starts at x 5000, beyond the 1024-pixel screen, so the intersection is empty.
        empty.SetClipRect(TRect<int>(5000, 0, 10, 10));
        empty.DrawImage(image.get(), 0, 0);
    }
    render.Present(false, nullptr);
    ASSERT_EQ(render.drawn.size(), 1u);
    const auto& v = render.drawn[0].vertices;
    // Two quads of four vertices share one batch; the image under the empty clip adds none.
    ASSERT_EQ(v.size(), 8u);
    // Centring subtracts half the 40x20 image: 50 - 20 = 30 and 50 - 10 = 40.
    EXPECT_FLOAT_EQ(v[0].x + 0.5f, 30);  // centred
    EXPECT_FLOAT_EQ(v[0].y + 0.5f, 40);
    EXPECT_FLOAT_EQ(v[6].x + 0.5f, 80);  // stretched to twice the size
    EXPECT_FLOAT_EQ(v[6].y + 0.5f, 40);
}

TEST(Graphics, ContextWithoutRendererDrawsNothing)
{
    Graphics g(nullptr);
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    // Even when built on null, the context reports a renderer that is not null.
    EXPECT_TRUE(g.GetRender() != nullptr);
}

TEST(Graphics, RenderStateSaverRestoresTheWords)
{
    RecordingRender render;
    Fendle::RenderStateSaver saver;
    render.State().mColor = Ovek::Color(9, 8, 7, 6);
    render.State().mDrawMode = 2;
    saver.Save(&render);
    render.ExchangeColor(Ovek::kOpaqueBlack);
    render.State().mDrawMode = 5;
    render.State().mFiltering = true;
    saver.Restore();
    EXPECT_EQ(render.State().mColor, Ovek::Color(9, 8, 7, 6));
    EXPECT_EQ(render.State().mDrawMode, 2);
    // Filtering was not set before the save, so this relies on a new recorder starting with it
    // off.
    EXPECT_FALSE(render.State().mFiltering);
}

} // namespace
