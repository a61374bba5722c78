// Glyph hash, glyph and kerning lookup of an image-font layer.
#include "tesk/_fendle/FontLayer.h"

#include <algorithm>

namespace Fendle {

namespace {

// Buckets holding more glyphs than this are searched by bisection, smaller ones by a scan.
constexpr int kLinearScanLimit = 4;

// Gives 1 for an n of 0 or 1, so there is at least one bucket. For 100 it doubles while the value
// is at most 50, and ends at 64.
uint32_t LargestPowerOfTwoNotAbove(size_t n)
{
    uint32_t power = 1;
    while (power <= n / 2)
        power <<= 1;
    return power;
}

} // namespace

uint32_t FontLayer::Bucket(uint32_t character) const
{
    // Folds bits 8 to 15 onto bits 2 to 9, so characters that share a low byte can still spread
    // out. With mask 63, 0x41 lands in bucket 1 and 0x141 in bucket 5.
    return mBucketMask & (character ^ ((character >> 6) & 0x3FC));
}

uint64_t FontLayer::GlyphKey(uint32_t character) const
{
    // The bucket outweighs a 16-bit code, so sorting by this key puts each bucket's glyphs side by
    // side, ordered by code. The grouping relies on codes below 65536.
    return character + 65536ull * Bucket(character);
}

void FontLayer::Finalize()
{
    mBucketCount = LargestPowerOfTwoNotAbove(mGlyphs.size());
    // Must be set before the sort, because GlyphKey reads the mask through Bucket.
    mBucketMask = mBucketCount - 1;
    // Stable, so of two glyphs for one character the one made first is found.
    std::stable_sort(mGlyphs.begin(), mGlyphs.end(),
                     [this](const Glyph& a, const Glyph& b) { return GlyphKey(a.code) < GlyphKey(b.code); });
    mBuckets.assign(mBucketCount, {0, 0});
    // Walking backwards makes the lowest index the last one written, so it stays as the bucket's
    // first glyph.
    for (size_t i = mGlyphs.size(); i-- > 0;) {
        std::pair<int, int>& bucket = mBuckets[Bucket(mGlyphs[i].code)];
        bucket.first = static_cast<int>(i);
        ++bucket.second;
    }

    std::stable_sort(mKerning.begin(), mKerning.end(),
                     [](const KerningPair& a, const KerningPair& b) { return a.Key() < b.Key(); });
    for (Glyph& glyph : mGlyphs)
        glyph.kerningCount = glyph.kerningStart = 0;
    for (size_t start = 0; start < mKerning.size();) {
        size_t end = start;
        while (end < mKerning.size() && mKerning[end].first == mKerning[start].first)
            ++end;
        // Works only after the buckets are filled. Pairs whose first character has no glyph are
        // passed over, and of duplicate glyphs only the one found here gets the run.
        int index = FindGlyphIndex(mKerning[start].first);
        if (index >= 0) {
            mGlyphs[index].kerningStart = static_cast<int>(start);
            mGlyphs[index].kerningCount = static_cast<int>(end - start);
        }
        start = end;
    }
}

int FontLayer::FindGlyphIndex(uint32_t character) const
{
    if (mBuckets.empty())
        return -1;
    const auto [first, count] = mBuckets[Bucket(character)];
    if (count > kLinearScanLimit) {
        auto begin = mGlyphs.begin() + first;
        auto at = std::lower_bound(begin, begin + count, GlyphKey(character),
                                   [this](const Glyph& g, uint64_t key) { return GlyphKey(g.code) < key; });
        // The bisection yields the first key not below the wanted one, which may belong to another
        // character.
        if (at != begin + count && at->code == character)
            return static_cast<int>(at - mGlyphs.begin());
        return -1;
    }
    for (int i = first; i < first + count; ++i) {
        if (mGlyphs[i].code == character)
            return i;
    }
    return -1;
}

const FontLayer::Glyph& FontLayer::FindGlyph(uint32_t character, const Glyph& fallback) const
{
    int index = FindGlyphIndex(character);
    // The result refers to the layer's glyph or to the caller's fallback, so it must not outlive
    // either.
    return index >= 0 ? mGlyphs[index] : fallback;
}

int FontLayer::FindKerning(const Glyph& previous, uint32_t character) const
{
    // Same layout as KerningPair::Key, so 0x41 followed by 0x56 gives 0x00410056. The run is
    // sorted by the second character, which the bisection needs.
    uint32_t key = previous.code << 16 | (character & 0xFFFF);
    auto begin = mKerning.begin() + previous.kerningStart;
    auto end = begin + previous.kerningCount;
    auto at = std::lower_bound(begin, end, key, [](const KerningPair& k, uint32_t wanted) { return k.Key() < wanted; });
    return at != end && at->Key() == key ? at->amount : 0;
}

} // namespace Fendle
