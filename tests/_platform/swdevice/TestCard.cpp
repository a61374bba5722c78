// The renderer's test card: every primitive kind, blend mode, colour operation, filter, clip,
// nested transform and render target on one 1024x768 frame.
#include "TestCard.h"

#include <cmath>
#include <cstdint>

using Fendle::TRect;
using tesk::TriVertex;

namespace testcard {

namespace {

// Rows of the card, one topic each; cells are this far apart.
constexpr int kRow = 100;
// The widest row has eight columns, so its last 80 pixel cell ends at 20 + 7 * 110 + 80 = 870,
// inside the 1024 pixel frame. Seven rows end at 620 + 64 = 684 of 768.
constexpr int kCell = 110;
constexpr int kMargin = 20;

// Fills the image row by row, w pixels to a row without padding, and asks `pixel` for each colour.
// It takes a plain function pointer, so a lambda passed here must capture nothing.
boost::intrusive_ptr<Fendle::MemoryImage> Picture(int w, int h, uint32_t (*pixel)(int x, int y))
{
    auto image = Fendle::MemoryImage::Create(w, h, Fendle::Image::PFxRGBA);
    auto* px = static_cast<uint32_t*>(image->GetBits());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = pixel(x, y);
    return image;
}

// The parts are not masked: each must lie in 0..255 or it runs into the channel above it.
// Argb(255, 20, 60, 200) gives 0xFF143CC8. The casts come before the shifts because 255 << 24 does
// not fit a signed int.
uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The three values stay on the renderer until they are set again, so a drawing that depends on
// them must set them first or knowingly reuse those of the drawing before it.
void SetState(tesk::Render& render, uint32_t color, int mode, bool filtering)
{
    render.mColor = Ovek::Color(color);
    render.mDrawMode = mode;
    render.mFiltering = filtering;
}

// A cell's top-left corner.
float CellX(int column) { return float(kMargin + column * kCell); }
float RowY(int row) { return float(kMargin + row * kRow); }

// A turn given in degrees and passed on as its cosine and sine, with (x, y) as the transform's
// position. Drawings under it use coordinates around that point, such as -40..40 for an 80 pixel
// cell.
Transform2D Rotation(float x, float y, float degrees)
{
    const float radians = degrees * 3.14159265f / 180.0f;
    return Transform2D::FromRotation(Vector3(x, y, 0), TVector2<float>(std::cos(radians), std::sin(radians)));
}

Transform2D Scale(float x, float y, float sx, float sy)
{
    return Transform2D::FromScale(Vector3(x, y, 0), TVector2<float>(sx, sy));
}

} // namespace

TestCard::TestCard()
{
    // Multiplying before dividing lets alpha reach both ends: 0 at x = 0, 124 at x = 23, 255 at x
    // = 47. Red runs 255 to 20, green 40 to 228 and blue 0 to 235, all within the byte that Argb
    // needs.
    mGradient = Picture(48, 48, [](int x, int y) { return Argb(x * 255 / 47, 255 - y * 5, 40 + y * 4, x * 5); });
    mChecker = Picture(8, 8, [](int x, int y) {
        return ((x + y) & 1) ? Argb(255, 250, 210, 20) : Argb(255, 20, 60, 200);
    });
    // The right half needs its mask: x * 8 runs from 256 to 504 there, and without & 255 it would
    // spill into red. Masked, green climbs from 0 to 248 across the cel, as it does down the left
    // one.
    mCels = Picture(64, 32, [](int x, int y) {
        return x < 32 ? Argb(255, 240, (y * 8) & 255, 30) : Argb(255, 30, (x * 8) & 255, 240);
    });
    mCels->SetCels(1, 2);
    mTexTarget = Fendle::MemoryImage::Create(64, 64, Fendle::Image::PFxRGBA);
    // The flags are the only difference in how the two targets are made; they send the same kind
    // of drawing down the two paths, a texture drawn into and a picture copied back.
    mTexTarget->SetFlags(Fendle::Image::kRenderTarget);
    mCopyTarget = Fendle::MemoryImage::Create(64, 64, Fendle::Image::PFxRGBA);
    mCopyTarget->SetFlags(0);
}

// Must run before Draw, which shows both targets in its last row. Each target gets a BeginFrame
// and EndFrame pair of its own, so no other frame may be open.
void TestCard::RenderTargets(tesk::Render& render)
{
    Fendle::MemoryImage* targets[] = {mTexTarget.get(), mCopyTarget.get()};
    // The second clear colour has alpha 0x80, so that target stays translucent where nothing
    // covers it, and its alpha matters when it is drawn back.
    const uint32_t clears[] = {0xFF402010u, 0x80104020u};
    for (int i = 0; i < 2; ++i) {
        render.BeginFrame(targets[i], clears[i]);
        render.DrawImageAt(mGradient.get(), 8 * i, 8, TRect<int>(0, 0, 48, 48));
        // The bottom eight rows of the 64 pixel target, corners in the order top left, bottom
        // left, bottom right, top right. The vertices carry colour 0; the bar's colour comes from
        // the state set next.
        TriVertex bar[4] = {{0, 56, 0, 0, 0}, {0, 64, 0, 0, 0}, {64, 64, 0, 0, 0}, {64, 56, 0, 0, 0}};
        SetState(render, i ? 0xFF00FFFFu : 0xFFFF00FFu, 0, false);
        render.DrawPrimitives(nullptr, tesk::kCodeFillRect, 4, bar);
        render.EndFrame(nullptr);
    }
}

// Each part sets the state it needs before its first drawing, so the parts do not depend on each
// other's order. The last call leaves opaque white, mode 0 and filtering for whatever is drawn
// afterwards.
void TestCard::Draw(tesk::Render& render)
{
    DrawPrimitiveKinds(render);
    DrawBlendModes(render);
    DrawColourOps(render);
    DrawFilters(render);
    DrawClips(render);
    DrawTransforms(render);
    DrawTargetsAndCrossfade(render);
    SetState(render, 0xFFFFFFFFu, 0, true);
}

// Line list, line strip, fan, untextured and textured quads, float-coordinate quads, a grid.
void TestCard::DrawPrimitiveKinds(tesk::Render& render)
{
    const float y = RowY(0);
    SetState(render, 0xFFFFFFFFu, 0, true);
    float x = CellX(0);
    // A list takes its vertices in pairs, so these are two separate lines: (20, 20) to (100, 30)
    // and (20, 100) to (100, 40).
    TriVertex lines[4] = {{x, y, 0, 0, 0}, {x + 80, y + 10, 0, 0, 0}, {x, y + 80, 0, 0, 0}, {x + 80, y + 20, 0, 0, 0}};
    render.DrawPrimitives(nullptr, tesk::kCodeLine, 4, lines);

    x = CellX(1);
    SetState(render, 0xFF40FF40u, 0, true);
    // Four corners need five points: the first is repeated to close the outline.
    TriVertex outline[5] = {{x, y, 0, 0, 0}, {x + 80, y, 0, 0, 0}, {x + 80, y + 80, 0, 0, 0}, {x, y + 80, 0, 0, 0}, {x, y, 0, 0, 0}};
    render.DrawPrimitives(nullptr, tesk::kCodeRectOutline, 5, outline);
    TriVertex zigzag[4] = {{x + 10, y + 70, 0, 0, 0xFFFF0000u}, {x + 30, y + 10, 0, 0, 0xFF00FF00u},
                           {x + 50, y + 70, 0, 0, 0xFF0000FFu}, {x + 70, y + 10, 0, 0, 0xFFFFFF00u}};
    render.DrawPrimitives(nullptr, tesk::kPrimLineStrip | tesk::kPrimUntextured, 4, zigzag);

    x = CellX(2);
    SetState(render, 0xFFFFC080u, 0, true);
    // The centre and seven rim points, 60 degrees apart, make six triangles. The point at i = 6
    // falls on the one at i = 0 to close the hexagon, and as both indices are even the colours
    // meet without a seam.
    TriVertex fan[8];
    fan[0] = TriVertex(x + 40, y + 40, 0, 0, 0xFFFFFFFFu);
    for (int i = 0; i < 7; ++i) {
        const float a = float(i) * 3.14159265f / 3.0f;
        fan[i + 1] = TriVertex(x + 40 + 38 * std::cos(a), y + 40 + 38 * std::sin(a), 0, 0, i % 2 ? 0xFF2080FFu : 0xFFFF4020u);
    }
    render.DrawPrimitives(nullptr, 0x25 | tesk::kPrimUntextured, 8, fan);

    x = CellX(3);
    SetState(render, 0xFFC02060u, 0, true);
    TriVertex fill[4] = {{x, y, 0, 0, 0}, {x, y + 80, 0, 0, 0}, {x + 80, y + 80, 0, 0, 0}, {x + 80, y, 0, 0, 0}};
    render.DrawPrimitives(nullptr, tesk::kCodeFillRect, 4, fill);

    SetState(render, 0xFFFFFFFFu, 0, true);
    render.DrawImageAt(mGradient.get(), int(CellX(4)), int(y), TRect<int>(0, 0, 48, 48));

    x = CellX(5);
    // Here u and v run from 0 to 1 over the whole image instead of counting pixels. The last
    // corner is half transparent, so alpha is interpolated along with the colour.
    TriVertex floats[4] = {{x, y, 0, 0, 0xFFFFFFFFu}, {x, y + 80, 0, 1, 0xFFFF0000u},
                           {x + 80, y + 80, 1, 1, 0xFF00FF00u}, {x + 80, y, 1, 0, 0x800000FFu}};
    render.DrawPrimitives(mGradient.get(), tesk::kPrimQuads, 4, floats);

    tesk::Grid2dMesh grid;
    grid.mColor = Ovek::Color(0xFFFFE0C0u);
    const TRect<float> area(CellX(6), y, 90, 80);
    grid.SetGrid(3, 2, area);
    // The vertices must be built before they are bent. 3 x 2 cells have 4 x 3 vertices stored row
    // by row, so the middle row is 4 to 7; its points move down by 0, 6, 12 and 18.
    grid.BuildVertices(grid.Vertices(), area);
    // Bend the middle row so the grid is not just a scaled quad.
    for (int c = 0; c <= 3; ++c)
        grid.Vertices()[4 + c].y += float(c * 6);
    grid.Draw(render, mGradient.get());
}

// The gradient over a checker background in each blend mode, and with the additive colour op.
void TestCard::DrawBlendModes(tesk::Render& render)
{
    const int y = int(RowY(1));
    const int modes[] = {0, 1, 2, 3, 4, 5, 8, 9};
    for (int i = 0; i < 8; ++i) {
        const int x = int(CellX(i));
        // The background needs mode 0 again in each round, or it would be drawn in the blend mode
        // of the cell before.
        SetState(render, 0xFFFFFFFFu, 0, false);
        TRect<int> big(0, 0, 80, 80);
        render.DrawImageScaled(mChecker.get(), float(x), float(y), nullptr, &big);
        SetState(render, 0xFFFFFFFFu, modes[i], false);
        // The offset of 16 centres 48 pixels in 80 and leaves a rim of bare checker to compare
        // with. As the gradient's alpha rises to the right, each cell shows its mode at every
        // strength.
        render.DrawImageAt(mGradient.get(), x + 16, y + 16, TRect<int>(0, 0, 48, 48));
    }
}

// State colour, tint of own colours, own colours, additive texture colour, translucent fill.
void TestCard::DrawColourOps(tesk::Render& render)
{
    const float y = RowY(2);
    SetState(render, 0xC0FF8040u, 0, false);
    render.DrawImageAt(mGradient.get(), int(CellX(0)), int(y), TRect<int>(0, 0, 48, 48));

    TriVertex quad[4];
    tesk::Render::BuildQuad(TRect<int>(0, 0, 48, 48), false, CellX(1), y, quad);
    // One colour for each vertex; the last has alpha 0x80, so the vertices' own alpha is exercised
    // too.
    const uint32_t corners[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    for (int i = 0; i < 4; ++i)
        quad[i].color = corners[i];
    SetState(render, 0xFFFFFFFFu, 0, false);
    render.DrawPrimitives(mGradient.get(), 0x206, 4, quad);

    tesk::Render::BuildQuad(TRect<int>(0, 0, 48, 48), false, CellX(2), y, quad);
    for (int i = 0; i < 4; ++i)
        quad[i].color = corners[i];
    // The same vertex colours as in the cell before, but the state colour is no longer white, so
    // its tint shows as the difference between the two cells.
    SetState(render, 0xFF80C0FFu, 0, false);
    render.DrawPrimitives(mGradient.get(), 0x206 | tesk::kPrimTintColor, 4, quad);

    SetState(render, 0xFF402000u, 8, false);
    render.DrawImageAt(mGradient.get(), int(CellX(3)), int(y), TRect<int>(0, 0, 48, 48));

    SetState(render, 0x8000FF80u, 0, false);
    // The fill spans x 374 to 450 and y 230 to 290, while the image ends at 398 and 268. It thus
    // blends partly over the image and partly over the bare background, and stops short of the
    // next column at 460.
    TriVertex fill[4] = {{CellX(3) + 24, y + 10, 0, 0, 0}, {CellX(3) + 24, y + 70, 0, 0, 0},
                         {CellX(3) + 100, y + 70, 0, 0, 0}, {CellX(3) + 100, y + 10, 0, 0, 0}};
    render.DrawPrimitives(nullptr, tesk::kCodeFillRect, 4, fill);
}

// A small checker magnified ten times, nearest and bilinear, straight and turned.
void TestCard::DrawFilters(tesk::Render& render)
{
    const float y = RowY(3);
    const TRect<int> big(0, 0, 80, 80);
    for (int i = 0; i < 4; ++i) {
        // Odd cells are bilinear: 0 and 1 are the straight pair, 2 and 3 the turned pair, each
        // nearest first.
        SetState(render, 0xFFFFFFFFu, 0, i % 2 == 1);
        if (i < 2) {
            render.DrawImageScaled(mChecker.get(), CellX(i), y, nullptr, &big);
        } else {
            // The turned checkers are scaled by 7, not 10: a 56 pixel square turned by 20 degrees
            // spans about 72 pixels and stays within the 80 pixel cell.
            render.PushTransform(Transform2D::Compose(Scale(0, 0, 7, 7), Rotation(CellX(i) + 40, y + 40, 20)));
            const TRect<int> all(0, 0, 8, 8);
            render.DrawImage(mChecker.get(), &all, true);
            render.PopTransform();
        }
    }
}

// A clip cutting an image, a nested clip, a clip under a turn, a clip with an offset.
void TestCard::DrawClips(tesk::Render& render)
{
    const int y = int(RowY(4));
    const TRect<int> big(0, 0, 80, 80);
    SetState(render, 0xFFFFFFFFu, 0, false);
    int x = int(CellX(0));
    // The clip, x 30 to 80 and y 440 to 480, lies inside the image on all sides, so each of its
    // four edges cuts something.
    render.PushClipRect(TRect<int>(x + 10, y + 20, 50, 40), 0, 0);
    render.DrawImageScaled(mChecker.get(), float(x), float(y), nullptr, &big);
    render.PopClip();

    x = int(CellX(1));
    render.PushClipRect(TRect<int>(x, y, 60, 60), 0, 0);
    // The two clips share only x 160 to 190 and y 450 to 480. Once the inner one is popped, the
    // translucent fill below shows that the outer clip is in force again.
    render.PushClipRect(TRect<int>(x + 30, y + 30, 60, 60), 0, 0);
    render.DrawImageScaled(mChecker.get(), float(x), float(y), nullptr, &big);
    render.PopClip();
    SetState(render, 0x80FF0000u, 0, false);
    TriVertex fill[4] = {{float(x), float(y), 0, 0, 0}, {float(x), float(y + 80), 0, 0, 0},
                         {float(x + 80), float(y + 80), 0, 0, 0}, {float(x + 80), float(y), 0, 0, 0}};
    render.DrawPrimitives(nullptr, tesk::kCodeFillRect, 4, fill);
    render.PopClip();

    x = int(CellX(2));
    SetState(render, 0xFFFFFFFFu, 0, false);
    // The clip pushed under a quarter turn; the image is drawn turned back.
    render.PushTransform(Rotation(float(x + 40), float(y + 40), 90));
    // Width and height differ and the clip is off centre, so a clip that ignored the turn would
    // show. It is popped before the transform, in reverse order of the pushes.
    render.PushClipRect(TRect<int>(-30, -20, 60, 30), 0, 0);
    render.DrawImageScaled(mChecker.get(), -40, -40, nullptr, &big);
    render.PopClip();
    render.PopTransform();

    x = int(CellX(3));
    // The offset moves what is drawn inside the clip: the image is cut at the clip's bottom.
    render.PushClipRect(TRect<int>(x, y, 80, 60), 20, 30);
    // With the offset the image lands at y 450 to 498; the clip ends at 480, so its last 18 rows
    // are cut. On the right it ends 12 pixels before the clip's edge.
    render.DrawImageAt(mGradient.get(), x, y, TRect<int>(0, 0, 48, 48));
    render.PopClip();
}

// Three nested transforms, each drawing the gradient: scale, turn, translate.
void TestCard::DrawTransforms(tesk::Render& render)
{
    const float y = RowY(5);
    const TRect<int> all(0, 0, 48, 48);
    SetState(render, 0xFFFFFFFFu, 0, true);
    render.PushTranslate(CellX(0), y);
    render.DrawImage(mGradient.get(), &all, false);
    render.PushTransform(Transform2D::Compose(Scale(0, 0, 1.5f, 0.75f), Rotation(120, 10, 30)));
    render.DrawImage(mGradient.get(), &all, false);
    // Inside the scale of 1.5 these 60 units become 90 pixels along the turned axis.
    render.PushTranslate(60, 0);
    // A turn inside an unequal scale skews the picture, which no single turn or scale would do.
    render.PushTransform(Rotation(0, 0, -45));
    render.DrawImage(mGradient.get(), &all, true);
    // Four pops for four pushes; PushTranslate counts as one like PushTransform.
    render.PopTransform();
    render.PopTransform();
    render.PopTransform();
    render.PopTransform();
}

// Both render targets drawn back, and the two cels crossfaded at a quarter and at half.
void TestCard::DrawTargetsAndCrossfade(tesk::Render& render)
{
    const int y = int(RowY(6));
    SetState(render, 0xFFFFFFFFu, 0, false);
    render.DrawImageAt(mTexTarget.get(), int(CellX(0)), y, TRect<int>(0, 0, 64, 64));
    render.DrawImageAt(mCopyTarget.get(), int(CellX(1)), y, TRect<int>(0, 0, 64, 64));
    // The same factor in all four bytes: 0x40 is about a quarter of 255, 0x80 about half.
    const uint32_t factors[] = {0x40404040u, 0x80808080u};
    for (int i = 0; i < 2; ++i) {
        // Both pictures of the crossfade come from the same image; only the texture coordinates
        // tell the two cels apart.
        tesk::Render::DrawCall call(mCels.get(), render.CrossfadeMaterial());
        call.SetCrossfade(mCels.get());
        call.SetColor(factors[i]);
        TriVertex quad[4];
        tesk::Render::BuildQuad(mCels->GetCelRect(0), false, CellX(2 + i), float(y), quad);
        const TRect<int> second = mCels->GetCelRect(1);
        // The corners follow the order of the quad's vertices: top left, bottom left, bottom
        // right, top right. In another order the second cel would appear turned or mirrored
        // against the first.
        const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int k = 0; k < 4; ++k) {
            // BuildQuad has placed the first cel; this pair holds the second cel's corner in image
            // pixels. For a cel at (32, 0) of 32 x 32 the corners are (32, 0), (32, 32), (64, 32)
            // and (64, 0).
            quad[k].pix[2] = uint16_t(second.mX + corners[k][0] * second.mWidth);
            quad[k].pix[3] = uint16_t(second.mY + corners[k][1] * second.mHeight);
        }
        render.SubmitPrimitives(call, tesk::kCodeCrossfadeQuad, 4, quad);
    }
}

} // namespace testcard
