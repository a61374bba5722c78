// Batching of primitives into shared buffers and cutting of quads along texture tiles, on a recording device.
#include "RecordingRender.h"

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/render/TextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using Fendle::TRect;
using tesk::TriVertex;
using tesk::test::RecordingRender;

namespace {

// Textures that exist only as slots: the splitter needs the tile layout, not pixels.
class SlotOnlyTextures : public tesk::TextureManager {
public:
    // The side limit sets where images are cut. With sides of at most 256, as used here, no tile
    // can be longer than 256 to 1, so the aspect limit of 1024 adds no cuts of its own.
    SlotOnlyTextures(int maxSide)
    {
        mMaxWidth = mMaxHeight = maxSide;
        mMaxAspect = 1024;
    }
    void EnsureTextureSlot(uint32_t) override {}
    void ReleaseTexture(uint32_t) override {}
    // Creating and uploading report success without doing anything, so drawing goes on as it would
    // with a device, and the tile numbers and texture coordinates can be checked.
    bool CreateTexture(uint32_t, int, uint32_t) override { return true; }
    bool Upload(uint32_t, int, int, Fendle::Image*, const Fendle::Image::PixelLock&,
                const TRect<int>&) override
    {
        return true;
    }
};

// Cuts images into tiles of at most the given side and records what reaches the device. In the
// tests the renderer is declared before its images, so the images are destroyed first, while it
// still listens.
class TiledRender : public RecordingRender {
public:
    // Like the device renderer it hears of every image, so dying images drop their textures.
    explicit TiledRender(int maxSide)
    {
        mTextureManager = new SlotOnlyTextures(maxSide);
        Fendle::Image::AddGlobalListener(this);
    }
    // Must pair with the constructor: the global list holds a plain pointer, and an image that
    // dies later would otherwise call a destroyed renderer.
    ~TiledRender() override { Fendle::Image::RemoveGlobalListener(this); }
};

// Points one unit apart in x, with y going 0, 1, 0, 1, all in opaque green. Enough for tests that
// look at indices and counts rather than at shapes.
std::vector<TriVertex> Line(int count)
{
    std::vector<TriVertex> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[size_t(i)] = TriVertex(float(i), float(i % 2), 0, 0, 0xFF00FF00u);
    return v;
}

TEST(RenderPredraw, QuadsOfOneImageShareOneStrip)
{
    RecordingRender render;
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(64, 32, Fendle::Image::PFxRGBA);
    render.DrawImageAt(image.get(), 10, 20, TRect<int>(0, 0, 64, 32));
    render.DrawImageAt(image.get(), 100, 20, TRect<int>(0, 0, 32, 32));
    EXPECT_EQ(render.PendingBatches(), 1);
    // Flushes the pending batches into the recording; with false it does not count as a shown
    // frame.
    render.Present(false, nullptr);
    ASSERT_EQ(render.drawn.size(), 1u);
    const auto& b = render.drawn[0];
    // A quad's corners run top left, bottom left, bottom right, top right, so its strip order is
    // 0, 1, 3, 2. The repeated 2 and 4 join the second quad on. Ten indices make 10 - 2 = 8
    // triangles; four of them have no area and only bridge the gap.
    EXPECT_EQ(b.batch.mPrimitives, 8);
    EXPECT_EQ(b.indices, (std::vector<uint16_t>{0, 1, 3, 2, 2, 4, 4, 5, 7, 6}));
    // Positions after the half-pixel shift; coordinates over the whole image.
    EXPECT_FLOAT_EQ(b.vertices[0].x, 9.5f);
    // The lower edge is 20 + 32 = 52, less the half pixel.
    EXPECT_FLOAT_EQ(b.vertices[2].y, 51.5f);
    EXPECT_FLOAT_EQ(b.vertices[2].u0, 1.0f);
    // Vertex 6 is the bottom right corner of the second quad, whose source ends at 32 of 64
    // pixels.
    EXPECT_FLOAT_EQ(b.vertices[6].u0, 0.5f);
    EXPECT_EQ(b.vertices[0].color, 0xFFFFFFFFu);
    // Another image starts another batch.
    auto other = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    render.DrawImageAt(image.get(), 0, 0, TRect<int>(0, 0, 8, 8));
    render.DrawImageAt(other.get(), 0, 0, TRect<int>(0, 0, 8, 8));
    // The earlier batch was flushed by Present, so these two are the quads just drawn.
    EXPECT_EQ(render.PendingBatches(), 2);
}

TEST(RenderPredraw, IndexPatternsPerKind)
{
    RecordingRender render;
    render.OpenFrame();
    auto strip = Line(5);
    // A line strip is written as a list of index pairs, one pair per segment: five points make
    // four segments and eight indices.
    render.DrawPrimitives(nullptr, tesk::kPrimLineStrip | tesk::kPrimUntextured, 5, strip.data());
    auto list = Line(5);  // the odd vertex is dropped
    render.DrawPrimitives(nullptr, tesk::kPrimLineList | tesk::kPrimUntextured, 5, list.data());
    auto grid = Line(12);
    // The packed numbers are two less than the vertices per row and per column. 2 columns and 1
    // row stand for 4 x 3 vertices, which are the 12 passed in, or 3 x 2 cells.
    uint32_t gridCode = tesk::kPrimGrid | (2u << tesk::kPrimGridColsShift) | (1u << tesk::kPrimGridRowsShift);
    auto image = Fendle::MemoryImage::Create(16, 16, Fendle::Image::PFxRGBA);
    render.DrawPrimitives(image.get(), gridCode, 12, grid.data());
    render.Present(false, nullptr);
    ASSERT_EQ(render.drawn.size(), 3u);
    EXPECT_EQ(render.drawn[0].indices, (std::vector<uint16_t>{0, 1, 1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(render.drawn[0].batch.mPrimitives, 4);
    EXPECT_EQ(render.drawn[1].indices, (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(render.drawn[1].batch.mPrimitives, 2);
    // The first band of cells runs left to right and the second one back, so a single repeated 7
    // joins them. 16 indices make 14 triangles: two for each of the 6 cells and two without area
    // at the turn.
    EXPECT_EQ(render.drawn[2].indices,
              (std::vector<uint16_t>{0, 4, 1, 5, 2, 6, 3, 7, 7, 11, 6, 10, 5, 9, 4, 8}));
    EXPECT_EQ(render.drawn[2].batch.mPrimitives, 14);
}

TEST(RenderPredraw, LongFanContinuesFromItsCentre)
{
    RecordingRender render;
    render.OpenFrame();
    // More than one buffer holds: a batch ends at 1024 vertices, so the fan has to be split.
    const int count = 1500;
    std::vector<TriVertex> fan(count);
    for (int i = 0; i < count; ++i)
        fan[size_t(i)] = TriVertex(float(i), 0, 0, 0, 0xFF000000u | uint32_t(i));
    // The copy is taken before drawing because the renderer writes into the caller's array while
    // it splits the fan. The colours hold the vertex numbers, which makes any vertex recognisable
    // later.
    std::vector<TriVertex> original = fan;
    render.DrawPrimitives(nullptr, tesk::kPrimFan | tesk::kPrimUntextured, count, fan.data());
    render.Present(false, nullptr);
    ASSERT_EQ(render.drawn.size(), 2u);
    const auto& first = render.drawn[0];
    const auto& second = render.drawn[1];
    EXPECT_EQ(first.vertices.size(), 1024u);
    EXPECT_EQ(first.batch.mPrimitives, 1022);
    EXPECT_EQ(second.vertices[0].color, original[0].color);  // the centre again
    // The last rim vertex is repeated as well. Without it the triangle between vertices 1023 and
    // 1024 would be missing at the split.
    EXPECT_EQ(second.vertices[1].color, original[1023].color);
    EXPECT_EQ(second.vertices.back().color, original[count - 1].color);
    // The split loses no triangle: 1022 in the first batch and 476 in the second are the 1498 of a
    // fan of 1500 vertices.
    EXPECT_EQ(first.batch.mPrimitives + second.batch.mPrimitives, count - 2);
    // The input slot borrowed for the centre is given back.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(fan[size_t(i)].color, original[size_t(i)].color) << i;
}

// A strip longer than the buffer goes on in a new batch from its last written vertex, so the
// segment across the cut is drawn too.
TEST(RenderPredraw, LongLineStripRepeatsItsLastVertexInTheNextBatch)
{
    RecordingRender render;
    render.OpenFrame();
    const int count = 1500;
    std::vector<TriVertex> strip(count);
    // The colour holds the vertex number, so the checks below can tell which vertices were written
    // on either side of the cut.
    for (int i = 0; i < count; ++i)
        strip[size_t(i)] = TriVertex(float(i), 0, 0, 0, 0xFF000000u | uint32_t(i));
    render.DrawPrimitives(nullptr, tesk::kPrimLineStrip | tesk::kPrimUntextured, count, strip.data());
    render.Present(false, nullptr);
    ASSERT_EQ(render.drawn.size(), 2u);
    const auto& first = render.drawn[0];
    const auto& second = render.drawn[1];
    ASSERT_EQ(first.vertices.size(), 1024u);
    EXPECT_EQ(first.vertices.back().color, strip[1023].color);
    EXPECT_EQ(second.vertices.front().color, strip[1023].color) << "the cut's vertex again";
    EXPECT_EQ(second.vertices.back().color, strip[count - 1].color);
    // One vertex is written twice, so 1024 + 477 = 1501. The segments add up without any extra:
    // 1023 + 476 = 1499.
    EXPECT_EQ(first.vertices.size() + second.vertices.size(), size_t(count) + 1);
    EXPECT_EQ(first.batch.mPrimitives + second.batch.mPrimitives, count - 1);
}

// Crossfades of the same two images join into one batch only at the same weight (the
// constant colour): at another weight the second quad needs a batch of its own.
TEST(RenderPredraw, CrossfadesJoinOnlyAtTheSameWeight)
{
    auto from = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    auto to = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    // Two weights for two quads in a row, and the number of batches they should need. Images and
    // material stay the same, so only the weight can separate them.
    const struct {
        uint32_t first, second;
        int batches;
    } cases[] = {{0x80808080u, 0x80808080u, 1}, {0x80808080u, 0x40404040u, 2}, {0xFFFFFFFFu, 0x00000000u, 2}};
    for (const auto& c : cases) {
        // A new renderer for each case, so that no pending batch of the case before can be joined.
        RecordingRender render;
        render.OpenFrame();
        for (uint32_t weight : {c.first, c.second}) {
            tesk::Render::DrawCall call(from.get(), render.CrossfadeMaterial());
            call.SetCrossfade(to.get());
            // The weight belongs to the draw call and not to the vertices. A batch has one such
            // value for all its quads, which is why a different weight cannot join it.
            call.SetColor(weight);
            TriVertex quad[4];
            tesk::Render::BuildQuad(TRect<int>(0, 0, 8, 8), false, 0, 0, quad);
            for (TriVertex& v : quad) {
                // BuildQuad fills in the source position for the first image. The second image is
                // read through its own pair, which gets the same corners because both images are 8
                // x 8 and are shown whole.
                v.pix[2] = v.pix[0];
                v.pix[3] = v.pix[1];
            }
            render.SubmitPrimitives(call, tesk::kCodeCrossfadeQuad, 4, quad);
        }
        EXPECT_EQ(render.PendingBatches(), c.batches) << std::hex << c.first << " then " << c.second;
        render.Present(false, nullptr);
        ASSERT_EQ(render.drawn.size(), size_t(c.batches));
        // With one batch, front and back are the same, and both weights in that case are equal.
        // With two, they show that each quad kept its own weight and that the order was kept.
        EXPECT_EQ(render.drawn.front().batch.mCall.mColor, c.first);
        EXPECT_EQ(render.drawn.back().batch.mCall.mColor, c.second);
    }
}

TEST(RenderPredraw, NewBatchFlushesWhenTheBufferWouldRunFull)
{
    RecordingRender render;
    render.OpenFrame();
    auto lines = Line(1000);
    render.DrawPrimitives(nullptr, tesk::kPrimLineList | tesk::kPrimUntextured, 1000, lines.data());
    // Nothing has been drawn yet: the vertices wait in the buffer until something forces a flush.
    EXPECT_EQ(render.VerticesUsed(), 1000);
    auto image = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    std::vector<TriVertex> quads(20);
    // Five separate quads of four vertices, placed 10 units apart through the offset that
    // BuildQuad takes.
    for (int q = 0; q < 5; ++q)
        tesk::Render::BuildQuad(TRect<int>(0, 0, 8, 8), false, float(q * 10), 0, &quads[size_t(q * 4)]);
    render.DrawPrimitives(image.get(), tesk::kCodeImageQuad, 20, quads.data());
    // The lines were flushed by the second draw call itself, without a Present. 1000 + 20 vertices
    // are still below the 1024 a batch can reach, so opening a new batch may flush earlier than
    // that limit.
    ASSERT_EQ(render.drawn.size(), 1u);
    EXPECT_EQ(render.drawn[0].vertices.size(), 1000u);
    // After the flush the buffer is filled from its start again, so only the 20 new vertices
    // count.
    EXPECT_EQ(render.VerticesUsed(), 20);
    EXPECT_EQ(render.PendingBatches(), 1);
}

TEST(RenderPredraw, ImageDrawModeStaysInTheState)
{
    RecordingRender render;
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    // The mode is set on the image, but drawing the image carries it into the renderer's state,
    // where later calls find it.
    image->SetDrawMode(1);
    render.DrawImageAt(image.get(), 0, 0, TRect<int>(0, 0, 8, 8));
    auto line = Line(2);
    render.DrawPrimitives(nullptr, tesk::kCodeLine, 2, line.data());
    render.Present(false, nullptr);
    ASSERT_EQ(render.drawn.size(), 2u);
    EXPECT_EQ(render.drawn[0].batch.mCall.mFlags & 15, 1u);
    // The line has no image of its own and still gets mode 1, left over from the image before it.
    // Code that draws without an image therefore depends on what was drawn earlier.
    EXPECT_EQ(render.drawn[1].batch.mCall.mFlags & 15, 1u);
    EXPECT_EQ(render.drawn[1].batch.mCall.NumTextures(), 0);
}

TEST(RenderPredraw, ColourRulesAndTransformOnWrite)
{
    RecordingRender render;
    render.OpenFrame();
    // Red, green, blue, alpha: packed as alpha, red, green, blue this is 0xFFFF8000, the value
    // expected below.
    render.State().mColor = Ovek::Color(255, 128, 0, 255);
    render.PushTranslate(100, 0);
    std::vector<TriVertex> v = {TriVertex(0, 0, 0, 0, 0xFF808080u), TriVertex(1, 0, 0, 0, 0xFF808080u)};
    // The same two vertices go in three times, and the colour rule comes from the primitive code:
    // own colour, own colour times the state's, or the state's alone.
    render.DrawPrimitives(nullptr, tesk::kPrimLineList | tesk::kPrimUntextured, 2, v.data());
    render.DrawPrimitives(nullptr, tesk::kPrimLineList | tesk::kPrimTintColor, 2, v.data());
    render.DrawPrimitives(nullptr, tesk::kCodeLine, 2, v.data());
    render.Present(false, nullptr);
    // Three colour rules and still one batch: colour and translation are worked out as the
    // vertices are written, so they do not separate batches as a weight or an image would.
    ASSERT_EQ(render.drawn.size(), 1u);
    const auto& d = render.drawn[0].vertices;
    // 0 moved by the translation of 100, then shifted by half a pixel.
    EXPECT_FLOAT_EQ(d[0].x, 99.5f);
    EXPECT_EQ(d[0].color, 0xFF808080u);                                // own colour
    EXPECT_EQ(d[2].color, Ovek::PackedMultiply(0xFFFF8000u, 0xFF808080u)); // tinted
    EXPECT_EQ(d[4].color, 0xFFFF8000u);                                // state colour
}

TEST(RenderPredraw, QuadOverFourTilesIsCutAtTheBorders)
{
    TiledRender render(256);
    render.OpenFrame();
    // As few tiles as possible: no strip packing, a 2 x 2 grid of 256 x 256 tiles.
    auto image = Fendle::MemoryImage::Create(512, 300, Fendle::Image::PFxRGBA);
    image->SetFlags(Fendle::Image::kMinSubdivide);
    render.DrawImageAt(image.get(), 0, 0, TRect<int>(0, 0, 512, 300));
    render.Present(false, nullptr);
    // A tile is a texture of its own and a batch uses one tile per stage, so a quad over four
    // tiles cannot be drawn in fewer than four batches.
    ASSERT_EQ(render.drawn.size(), 4u);
    std::vector<int> tiles;
    for (const auto& b : render.drawn) {
        tiles.push_back(b.batch.mCall.mTiles[0]);
        // Pieces keep the corner order of whole quads, so vertices 0 and 2 are opposite corners
        // and give the full rectangle. Adding 0.5 undoes the half-pixel shift. The lower tiles are
        // only 300 - 256 = 44 pixels high.
        ASSERT_EQ(b.vertices.size(), 4u);
        // Every piece lies inside one tile: 256-pixel borders in both directions.
        float left = b.vertices[0].x + 0.5f, right = b.vertices[2].x + 0.5f;
        float top = b.vertices[0].y + 0.5f, bottom = b.vertices[2].y + 0.5f;
        EXPECT_TRUE((left == 0 && right == 256) || (left == 256 && right == 512)) << left;
        EXPECT_TRUE((top == 0 && bottom == 256) || (top == 256 && bottom == 300)) << top;
        // Texture coordinates are relative to the piece's own tile, so they start at 0 again in
        // every piece, also in those that begin at pixel 256 of the image.
        EXPECT_FLOAT_EQ(b.vertices[0].u0, 0.0f);
        EXPECT_FLOAT_EQ(b.vertices[0].v0, 0.0f);
    }
    // Only the set of tiles matters here, not the order in which they are drawn.
    std::sort(tiles.begin(), tiles.end());
    EXPECT_EQ(tiles, (std::vector<int>{0, 1, 2, 3}));
    // Drawing marks the image with the renderer's current pass.
    EXPECT_EQ(image->GetPassStamp(), render.PassCounter());
}

// Sources outside the image are refused before the device, and quads whose own texture
// coordinates lie outside it find no tile: nothing is read past the tile list.
TEST(RenderPredraw, QuadsOutsideTheImageFindNoTile)
{
    TiledRender render(256);
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(512, 300, Fendle::Image::PFxRGBA);
    image->SetFlags(Fendle::Image::kMinSubdivide);
    // The first source starts at x = 600, right of an image 512 wide; the next one starts 50
    // pixels left of it. Neither may add a piece.
    render.DrawImageAt(image.get(), 0, 0, TRect<int>(600, 0, 100, 100));
    render.DrawImageAt(image.get(), 0, 0, TRect<int>(-50, 0, 100, 100));
    render.DrawImage(image.get(), nullptr, false);  // the whole image: four pieces
    tesk::TriVertex quad[4] = {};
    // The corners lie beyond 512 x 300 in both directions. Passed as primitives, the quad gets
    // past the check on source rectangles and reaches the search for tiles itself.
    const int corners[4][2] = {{700, 400}, {700, 900}, {1200, 900}, {1200, 400}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = float(corners[i][0]);
        quad[i].y = float(corners[i][1]);
        quad[i].SetPixel(corners[i][0], corners[i][1]);
    }
    render.DrawPrimitives(image.get(), tesk::kCodeImageQuad, 4, quad);
    render.Present(false, nullptr);
    // Only the four pieces of the whole image are left, which also shows that refused calls before
    // and after a good one do not disturb it.
    EXPECT_EQ(render.drawn.size(), 4u);
}

TEST(RenderPredraw, ManyQuadsOverTilesDrawEveryPixelOnce)
{
    TiledRender render(64);
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(200, 130, Fendle::Image::PFxRGBA);
    image->SetFlags(Fendle::Image::kMinSubdivide);
    // A row of sprites from the image, some across tile borders, some inside one tile.
    std::vector<TriVertex> quads;
    // Borders lie at multiples of 64. The source at (10, 10) stays in one tile, and the one at
    // (60, 60) touches four. The last one, 3 x 3 from (63, 63), is cut into pieces only 1 and 2
    // pixels wide.
    const TRect<int> sources[] = {{0, 0, 200, 130}, {10, 10, 20, 20}, {60, 60, 10, 10},
                                  {120, 0, 80, 64}, {0, 64, 64, 66}, {63, 63, 3, 3}};
    float x = 0;
    for (const TRect<int>& s : sources) {
        TriVertex q[4];
        tesk::Render::BuildQuad(s, false, x, 0, q);
        quads.insert(quads.end(), q, q + 4);
        // The widest source is 200, so steps of 300 keep the sprites apart on the screen.
        x += 300;
    }
    render.DrawPrimitives(image.get(), tesk::kCodeImageQuad, int(quads.size()), quads.data());
    render.Present(false, nullptr);
    double area = 0;
    for (const auto& b : render.drawn) {
        // Vertices come in fours, one piece each, with vertex v and v + 2 as opposite corners.
        // Summing areas catches both kinds of fault: a gap makes the sum smaller, a piece drawn
        // twice makes it larger. The sources add up to 35853 pixels.
        for (size_t v = 0; v < b.vertices.size(); v += 4)
            area += double(b.vertices[v + 2].x - b.vertices[v].x) * double(b.vertices[v + 2].y - b.vertices[v].y);
    }
    double expected = 0;
    for (const TRect<int>& s : sources)
        expected += double(s.mWidth) * s.mHeight;
    EXPECT_DOUBLE_EQ(area, expected);
}

} // namespace

namespace {

// A crossfade of two cels that sit differently on the tiles: each stage cuts the quad at its
// own tile borders, and every piece carries the tile of both stages.
TEST(RenderPredraw, CrossfadeIsCutAtTheTileBordersOfBothStages)
{
    TiledRender render(64);
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(192, 64, Fendle::Image::PFxRGBA);
    image->SetFlags(Fendle::Image::kMinSubdivide);
    image->SetCels(1, 2);  // cel 0 is x 0..96 (tiles 0, 1), cel 1 is x 96..192 (tiles 1, 2)
    tesk::Render::DrawCall call(image.get(), render.CrossfadeMaterial());
    call.SetCrossfade(image.get());
    call.SetColor(0x80808080u);
    TriVertex quad[4];
    // The first pair of pixel coordinates covers cel 0, and the screen position follows from it: x
    // 0 to 96.
    tesk::Render::BuildQuad(image->GetCelRect(0), false, 0, 0, quad);
    // Cel 1 in pixels of the whole image, in the same corner order as the quad. Each corner of the
    // second pair must match the same corner of the first, or the second cel would be turned or
    // mirrored.
    const int corners[4][2] = {{96, 0}, {96, 64}, {192, 64}, {192, 0}};
    for (int k = 0; k < 4; ++k) {
        quad[k].pix[2] = uint16_t(corners[k][0]);
        quad[k].pix[3] = uint16_t(corners[k][1]);
    }
    render.SubmitPrimitives(call, tesk::kCodeCrossfadeQuad, 4, quad);
    render.Present(false, nullptr);

    // Expected coordinates are the offset into the tile divided by 64. At x 0 stage 1 reads pixel
    // 96, which is 32 into tile 1, so 0.5. At x 32 it reads pixel 128, the start of tile 2, so 0,
    // while stage 0 is at 32 / 64 = 0.5. At x 64 stage 0 starts its tile 1 and stage 1 is at pixel
    // 160, again 0.5.
    struct Piece { float left, right; int tile0, tile1; float u0Left, u1Left; };
    // Cuts at x 32 (stage 1 reaches its tile 2) and at x 64 (stage 0 reaches its tile 1).
    const Piece expected[] = {{0, 32, 0, 1, 0.0f, 0.5f}, {32, 64, 0, 2, 0.5f, 0.0f}, {64, 96, 1, 2, 0.0f, 0.5f}};
    std::vector<Piece> seen;
    for (const auto& b : render.drawn) {
        EXPECT_EQ(b.batch.mCall.NumTextures(), 2);
        // Stage 1 has to read the second pair of coordinates, since the two stages lie at
        // different places of their tiles.
        EXPECT_TRUE(b.batch.mCall.StageReadsSecondPair(1));
        EXPECT_FALSE(b.batch.mCall.StageReadsSecondPair(0));
        // Cutting must not lose the weight: each piece is drawn with that of the whole quad.
        EXPECT_EQ(b.batch.mCall.mColor, 0x80808080u);
        for (size_t v = 0; v + 3 < b.vertices.size(); v += 4)
            seen.push_back({b.vertices[v].x + 0.5f, b.vertices[v + 2].x + 0.5f, b.batch.mCall.mTiles[0],
                            b.batch.mCall.mTiles[1], b.vertices[v].u0, b.vertices[v].u1});
    }
    // Pieces are compared from left to right, whatever order they were drawn in.
    std::sort(seen.begin(), seen.end(), [](const Piece& a, const Piece& b) { return a.left < b.left; });
    // Fatal on purpose: with more pieces than expected the loop below would read past the array.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].left, expected[i].left) << i;
        EXPECT_EQ(seen[i].right, expected[i].right) << i;
        EXPECT_EQ(seen[i].tile0, expected[i].tile0) << i;
        EXPECT_EQ(seen[i].tile1, expected[i].tile1) << i;
        EXPECT_FLOAT_EQ(seen[i].u0Left, expected[i].u0Left) << i;
        EXPECT_FLOAT_EQ(seen[i].u1Left, expected[i].u1Left) << i;
    }
}

} // namespace

namespace {

// The statistics block counts what each flush draws, plain and crossfade batches apart, with
// the pixel area their triangles cover.
TEST(RenderPredraw, StatisticsCountDrawnBatchesAndCoveredPixelsPerMaterial)
{
    using R = tesk::Render;
    // Both images are smaller than one tile of 256, so nothing is cut and the covered areas are
    // easy to work out.
    TiledRender render(256);
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(64, 32, Fendle::Image::PFxRGBA);
    render.DrawImageAt(image.get(), 10, 20, TRect<int>(0, 0, 64, 32));           // 2048 pixels
    TriVertex fill[4] = {{200, 200, 0, 0, 0}, {200, 210, 0, 0, 0}, {210, 210, 0, 0, 0}, {210, 200, 0, 0, 0}};
    render.DrawPrimitives(nullptr, tesk::kCodeFillRect, 4, fill);                  // 100 pixels
    // A right triangle with two sides of 10, so 10 * 10 / 2 = 50. The area counted is that of the
    // triangle, not of the rectangle around it.
    TriVertex fan[3] = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {0, 10, 0, 0, 0}};
    render.DrawPrimitives(nullptr, 0x55, 3, fan);                                  // 50 pixels
    TriVertex line[2] = {{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}};
    render.DrawPrimitives(nullptr, tesk::kCodeLine, 2, line);                      // lines cover none
    auto cels = Fendle::MemoryImage::Create(32, 16, Fendle::Image::PFxRGBA);
    cels->SetCels(1, 2);
    R::DrawCall call(cels.get(), render.CrossfadeMaterial());
    call.SetCrossfade(cels.get());
    call.SetColor(0x80808080u);
    TriVertex quad[4];
    R::BuildQuad(cels->GetCelRect(0), false, 300, 300, quad);                      // 256 pixels
    render.SubmitPrimitives(call, tesk::kCodeCrossfadeQuad, 4, quad);
    render.Present(false, nullptr);

    // Counters start at 0 and are all compared below, so one that should not have moved is checked
    // as well.
    uint32_t expected[R::kStatCount] = {};
    for (const auto& b : render.drawn) {
        // The counters form two groups of the same layout, plain batches first and crossfades
        // kStatGroupSize further on.
        uint32_t* group = expected + (b.batch.mCall.mMaterial == render.CrossfadeMaterial() ? R::kStatGroupSize : 0);
        group[R::kStatBatches] += 1;
        group[R::kStatPrimitives] += uint32_t(b.batch.mPrimitives);
        group[R::kStatVertices] += uint32_t(b.vertices.size());
        group[R::kStatIndices] += uint32_t(b.indices.size());
    }
    // Areas are written out by hand because the recording does not hold them. The line adds
    // nothing, and the cel of the crossfade is 16 x 16 = 256.
    expected[R::kStatPixelsLow] = 2048 + 100 + 50;
    expected[R::kStatGroupSize + R::kStatPixelsLow] = 256;
    // Read after the flush, since batches are counted when they are drawn and not when they are
    // submitted.
    const uint32_t* stats = render.Statistics();
    for (int i = 0; i < R::kStatCount; ++i)
        EXPECT_EQ(stats[i], expected[i]) << "counter " << i + 1;
    // The other counts come from the recording; this one is a fixed number, so a crossfade missing
    // from both would still be noticed.
    EXPECT_EQ(stats[R::kStatGroupSize + R::kStatBatches], 1u);
}

} // namespace

// A quad cut at a tile border gets, at the cut, the colour between its corners' colours (a
// gradient stays a gradient); with the state colour every vertex has that one colour anyway.
TEST(RenderPredraw, ColoursAreInterpolatedWhereAQuadIsCut)
{
    TiledRender render(256);
    render.OpenFrame();
    auto image = Fendle::MemoryImage::Create(512, 100, Fendle::Image::PFxRGBA);
    image->SetFlags(Fendle::Image::kMinSubdivide);
    tesk::TriVertex quad[4] = {};
    // Top-left, bottom-left, bottom-right, top-right: black on the left, white on the right.
    const int corners[4][2] = {{0, 0}, {0, 100}, {512, 100}, {512, 0}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = float(corners[i][0]);
        quad[i].y = float(corners[i][1]);
        quad[i].SetPixel(corners[i][0], corners[i][1]);
        // Only the x of a corner decides its colour, so the colour changes from left to right and
        // is constant from top to bottom.
        quad[i].color = corners[i][0] == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    }
    // This code leaves the vertices their own colours. With the state colour there would be no
    // gradient to check.
    render.DrawPrimitives(image.get(), tesk::kPrimQuads | tesk::kPrimPixelCoords, 4, quad);
    render.Present(false, nullptr);
    ASSERT_EQ(render.drawn.size(), 2u);
    int cutVertices = 0;
    for (const auto& b : render.drawn)
        for (const auto& v : b.vertices) {
            const uint32_t grey = v.color & 0xFF;
            // An exact comparison works here, because 255.5 + 0.5 is exact in a float.
            if (v.x + 0.5f == 256.0f) {
                ++cutVertices;
                // Halfway between 0 and 255 is 127.5, so 127 and 128 both pass whichever way it is
                // rounded.
                EXPECT_NEAR(double(grey), 127.5, 1.0) << "at the cut";
                // Green must equal blue: the channels are interpolated separately and must not run
                // into one another.
                EXPECT_EQ(v.color >> 8 & 0xFF, grey);
            } else {
                EXPECT_EQ(grey, v.x + 0.5f == 0.0f ? 0u : 255u) << v.x;
            }
        }
    // Both pieces have two vertices at x = 256, top and bottom. The count makes sure that the
    // check at the cut was reached at all.
    EXPECT_EQ(cutVertices, 4);
}
