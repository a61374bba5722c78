// Fendle::FontLayer: one drawn layer of an image font: its glyphs, kerning pairs, image and metrics.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/Image.h"
#include "tesk/core/Color.h"
#include "tesk/core/GCRefable.h"

namespace Fendle {

class FontData;

class FontLayer : public Ovek::GCRefable, private boost::noncopyable {
public:
    struct Glyph
    {
        // Source rectangle in the layer image.
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // Where the rectangle is drawn relative to the pen.
        int offsetX = 0;
        int offsetY = 0;
        int advance = 0;
        uint32_t code = 0;
        // The kerning records whose first character is this glyph's.
        int kerningCount = 0;
        int kerningStart = 0;
    };

    struct KerningPair
    {
        uint16_t second = 0;
        uint16_t first = 0;
        int amount = 0;

        uint32_t Key() const { return uint32_t(first) << 16 | second; }
    };

    FontLayer(FontData* owner, std::string name) : mName(std::move(name)), mOwner(owner) {}

    const Glyph& FindGlyph(uint32_t character, const Glyph& fallback) const;
    int FindKerning(const Glyph& previous, uint32_t character) const;
    // Builds the glyph hash and the kerning runs once loading is done.
    void Finalize();

    std::vector<Glyph> mGlyphs;
    std::vector<KerningPair> mKerning;
    uint32_t mBucketMask = 0;
    uint32_t mBucketCount = 0;
    // Per bucket: index of its first glyph and its glyph count.
    std::vector<std::pair<int, int>> mBuckets;
    std::string mName;
    FontData* mOwner;
    Ovek::Color mColorMult = Ovek::kOpaqueWhite;
    Ovek::Color mColorAdd;
    boost::intrusive_ptr<Image> mImage;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    // Kept from the descriptor; drawing does not use them.
    int mPointMin = -1;
    int mPointMax = -1;
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mImageMapHeight = 0;
    int mLineSpacingOffset = 0;

private:
    uint32_t Bucket(uint32_t character) const;
    uint64_t GlyphKey(uint32_t character) const;
    int FindGlyphIndex(uint32_t character) const;
};

} // namespace Fendle
