// Image fonts: loading, metrics, copies and character widths over the layers.
#include "tesk/_fendle/ImageFont.h"

#include <algorithm>
#include <climits>

namespace Fendle {

namespace {

// What a character without a glyph uses: no advance, nothing drawn.
const FontLayer::Glyph kEmptyGlyph;

} // namespace

ImageFont::ImageFont(const tesk::vfs::Path& descriptor, bool utf8) : mData(new FontData)
{
    mData->Load(descriptor, utf8);
    ComputeMetrics();
}

// Folds each layer's ascent and height into the running maximum, so the values can only grow. A
// layer whose own height is 0 counts with the height of its image map.
void ImageFont::ComputeMetrics()
{
    for (const boost::intrusive_ptr<FontLayer>& layer : mData->mLayers) {
        mAscent = std::max(mAscent, layer->mAscent);
        mHeight = std::max(mHeight, layer->mHeight != 0 ? layer->mHeight : layer->mImageMapHeight);
    }
}

// The copy points at the same FontData, so layers and glyphs are shared while spacing and padding
// fields belong to each copy.
boost::intrusive_ptr<Font> ImageFont::Clone() const
{
    return new ImageFont(*this);
}

uint32_t ImageFont::DecodeChar(const char* text, int& byteCount) const
{
    return mData->mDecode(text, byteCount);
}

int ImageFont::CharWidth(uint32_t character, uint32_t previous) const
{
    if (mData->mLayers.empty())
        return 0;
    // Starting at INT_MIN lets a negative width win when all layers have one.
    int widest = INT_MIN;
    for (const boost::intrusive_ptr<FontLayer>& layer : mData->mLayers) {
        int width = layer->FindGlyph(character, kEmptyGlyph).advance;
        // Spacing and kerning belong to the gap before a character, so the first character and
        // glyphs without advance get none: advance 10, kerning -2, spacings 1 and 3 give 12.
        if (previous > 0 && width != 0)
            width += layer->FindKerning(layer->FindGlyph(previous, kEmptyGlyph), character) + layer->mSpacing + mCharSpacing;
        widest = std::max(widest, width);
    }
    return widest;
}

} // namespace Fendle
