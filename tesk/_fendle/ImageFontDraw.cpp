// Drawing text with an image font: the visible box, one batch of glyph quads per drawn layer.
#include "tesk/_fendle/ImageFont.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "tesk/render/Render.h"

namespace Fendle {

namespace {

// Layers beyond these are measured but not drawn.
constexpr size_t kDrawnLayers = 2;
// Quads collected per layer before they are submitted.
constexpr int kBatchQuads = 200;

const FontLayer::Glyph kNoGlyph;

// The clip rectangle in the coordinates of the current transform.
struct VisibleBox
{
    bool everything = true;
    bool nothing = false;
    float left = 0, top = 0, right = 0, bottom = 0;

    // Edges that only touch do not count as meeting, and an unclipped box accepts every rectangle
    // without looking at its coordinates.
    bool Meets(float x, float y, float width, float height) const
    {
        if (everything)
            return true;
        return !nothing && x < right && x + width > left && y < bottom && y + height > top;
    }
};

// Turns the clip rectangle back through the top transform, so glyphs can be tested in the same
// coordinates DrawString places them in. A negative clip top leaves the box unlimited.
VisibleBox VisibleBoxOf(const tesk::Render& render)
{
    VisibleBox box;
    if (render.ClipTop() < 0)
        return box;
    box.everything = false;
    const TRect<int>& clip = render.ClipRect();
    Transform2D inverse = render.TopTransform();
    // A kind 0 transform is undone by subtracting its offset: a clip starting at x 100 under tx 30
    // gives left 70, and the size stays the same.
    if (inverse.kind == 0) {
        box.left = float(clip.mX) - inverse.tx;
        box.top = float(clip.mY) - inverse.ty;
        box.right = box.left + float(clip.mWidth);
        box.bottom = box.top + float(clip.mHeight);
        return box;
    }
    // A transform that cannot be inverted gives no usable box, so every glyph is skipped, though
    // DrawString still measures the text.
    if (!inverse.Invert()) {
        box.nothing = true;
        return box;
    }
    // The box spans all four transformed corners. Under a rotation it is larger than the real clip
    // area, so it may keep a glyph that is outside but does not lose one for being turned.
    const float xs[2] = {float(clip.mX), float(clip.mX + clip.mWidth)};
    const float ys[2] = {float(clip.mY), float(clip.mY + clip.mHeight)};
    bool first = true;
    for (float cx : xs) {
        for (float cy : ys) {
            TVector2<float> p = inverse.Apply(cx, cy);
            box.left = first ? p.x : std::min(box.left, p.x);
            box.right = first ? p.x : std::max(box.right, p.x);
            box.top = first ? p.y : std::min(box.top, p.y);
            box.bottom = first ? p.y : std::max(box.bottom, p.y);
            first = false;
        }
    }
    return box;
}

// Per channel min(255, multiplier * colour / 255 + addend).
Ovek::Color LayerColor(const FontLayer& layer, const Ovek::Color& color)
{
    Ovek::Color out;
    // Integer arithmetic: multiplier 128, colour 200 and addend 10 give 25600 / 255 = 100, then
    // 110.
    for (int i = 0; i < 4; ++i)
        out[i] = std::min(255, layer.mColorMult[i] * color[i] / 255 + layer.mColorAdd[i]);
    return out;
}

struct Batch
{
    const FontLayer* layer = nullptr;
    int originX = 0;
    int originY = 0;
    Ovek::Color color;
    std::vector<tesk::TriVertex> vertices;

    int Quads() const { return static_cast<int>(vertices.size() / 4); }

    // Draws the collected quads in the layer's colour and then puts the render's own colour back.
    // Clearing the vertices makes the batch ready to be filled again by the same string.
    void Flush(tesk::Render& render)
    {
        if (vertices.empty())
            return;
        Ovek::Color saved = render.ExchangeColor(color);
        render.DrawPrimitives(layer->mImage.get(), tesk::kCodeImageQuad, static_cast<int>(vertices.size()),
                              vertices.data());
        render.ExchangeColor(saved);
        vertices.clear();
    }
};

} // namespace

// Returns how far the pen moved, which includes glyphs outside the visible box. previous is read
// for the first character's kerning and left holding the last one, so a caller can draw a text in
// several pieces.
int ImageFont::DrawString(tesk::Render& render, const char* text, int length, int x, int y,
                          uint32_t& previous) const
{
    if (!mData->mLoaded || text == nullptr)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return 0;
    const VisibleBox box = VisibleBoxOf(render);
    const Ovek::Color renderColor = render.mColor;
    std::vector<Batch> batches(std::min(kDrawnLayers, mData->mLayers.size()));
    for (size_t i = 0; i < batches.size(); ++i) {
        const FontLayer& layer = *mData->mLayers[i];
        batches[i].layer = &layer;
        batches[i].originX = layer.mOffsetX + x;
        // y is the baseline: with y 100, ascent 20 and no other offsets, the glyph cells start at
        // 80.
        batches[i].originY = layer.mOffsetY + y + mVertOffset - layer.mAscent - mVertPadding;
        batches[i].color = LayerColor(layer, renderColor);
        batches[i].vertices.reserve(4 * kBatchQuads);
    }
    int advance = 0;
    for (int at = 0; at < length;) {
        int count = 0;
        const uint32_t character = DecodeChar(text + at, count);
        // A zero character ends the text even when length has not been reached.
        if (character == 0)
            break;
        // All batches are flushed together, in layer order. Only the first one's count is tested;
        // another that holds more quads simply grows past its reserve.
        if (!batches.empty() && batches[0].Quads() >= kBatchQuads) {
            for (Batch& batch : batches)
                batch.Flush(render);
        }
        int next = INT_MIN;
        for (Batch& batch : batches) {
            const FontLayer& layer = *batch.layer;
            const FontLayer::Glyph& glyph = layer.FindGlyph(character, kNoGlyph);
            int kerning = 0;
            // The same rule as in CharWidth, so drawn and measured gaps agree.
            if (previous > 0 && glyph.advance != 0)
                kerning = layer.mSpacing + mCharSpacing + layer.FindKerning(layer.FindGlyph(previous, kNoGlyph), character);
            const int left = batch.originX + glyph.offsetX + kerning + advance;
            const int top = batch.originY + glyph.offsetY;
            // The layers share one pen, moved by the widest of them: from 50, advances of 10 and
            // 12 without kerning lead to 62.
            next = std::max(next, kerning + glyph.advance + advance);
            // A glyph that fails this test adds no quad but has already counted towards the pen.
            if (glyph.advance > 0 && layer.mImage && box.Meets(float(left), float(top), float(glyph.advance), float(mHeight))) {
                batch.vertices.resize(batch.vertices.size() + 4);
                tesk::Render::BuildQuad(TRect<int>(glyph.x, glyph.y, glyph.width, glyph.height), false, float(left),
                                        float(top), &batch.vertices[batch.vertices.size() - 4]);
            }
        }
        // Without layers next is still INT_MIN and must not reach the pen.
        if (!batches.empty())
            advance = next;
        previous = character;
        // Steps at least one byte, so a decoder that reports no length cannot hold the loop in
        // place.
        at += count > 0 ? count : 1;
    }
    for (Batch& batch : batches)
        batch.Flush(render);
    return advance;
}

} // namespace Fendle
