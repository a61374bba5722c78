// The texture manager: tile sizes, texture size choice, tiling and strip packing, slots, and keeping textures current.
#include "tesk/render/TextureManager.h"

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/TeskCommon.h"

#include <algorithm>
#include <array>

namespace tesk {

// Cuts images into tiles, places them in device textures and keeps those textures matched to the
// image. Prepare is the way in: it finds or makes the image's record, rebuilds the layout when
// size or flags differ, and uploads pixels through hooks that a derived device class supplies. A
// rebuild plans a plain grid and, where allowed, stacked strips, and takes the strips when their
// textures cover less area. Textures live in a slot table, counted by one reference per tile, and
// emptied slots are chained for reuse.
int64_t TextureManager::sTextureBytes = 0;
int64_t TextureManager::sTileBytes = 0;

namespace {

// Slots reserved at once while the table is small, so early growth does not reallocate.
constexpr size_t kSlotReserve = 64;
// The table covers lengths 0 to 1023. TileSize clamps longer ones to the last entry, which holds
// 1024, so no tile size from the table is larger than that.
constexpr int kTileTableSize = 1024;
// A remainder tile up to this long is acceptable even when it is not a power of two.
constexpr int kMaxRemainder = 255;
// Waste below this many texels per side is taken rather than splitting into more tiles.
constexpr int kMaxWaste = 65;

int Pow2(int n) { return int(NextPowerOfTwo(uint32_t(std::max(n, 1)))); }
bool IsPow2(int n) { return n > 0 && (n & (n - 1)) == 0; }
int Log2(int n)
{
    // Finds the smallest s with 1 << s >= n, so a value that is not a power of two rounds up.
    int s = 0;
    while ((1 << s) < n)
        ++s;
    return s;
}
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Precomputes the tile side for each image length. The enclosing power of two is kept when it
// wastes less than kMaxWaste texels: 450 gives 512. Otherwise the side starts at half and is
// halved again while the remainder is both long and not a power of two: 300 gives 256 with 44 left
// over, while 900 rejects 512 (388 left) and settles on 256 (132 left).
std::array<uint16_t, kTileTableSize> BuildTileTable()
{
    std::array<uint16_t, kTileTableSize> table{};
    for (int i = 0; i < kTileTableSize; ++i) {
        const int a = Pow2(i);
        int b = a;
        if (a - i >= kMaxWaste) {
            b = a / 2;
            while (i % b > kMaxRemainder && !IsPow2(i % b))
                b /= 2;
        }
        table[size_t(i)] = uint16_t(b);
    }
    return table;
}

} // namespace

int64_t TextureManager::Layout::TextureArea() const
{
    int64_t area = 0;
    // Counts whole textures, padding included, since this total decides between two layouts.
    // Widening before the multiplication keeps large sides from overflowing.
    for (const TextureSize& t : textures)
        area += int64_t(t.width) * t.height;
    return area;
}

// Slot 0 is a placeholder that is never handed out, which lets 0 also mark the end of the free
// list.
TextureManager::TextureManager() : mSlots(1) {}

TextureManager::~TextureManager()
{
    // The derived manager has released the textures; only the images' links remain.
    while (ImageTextures* record = mRecords.Front()) {
        // ReleaseAll is no substitute here: it ends in ReleaseTexture, which is pure virtual once
        // the derived part is destroyed. Each record's image is still dereferenced, so an image
        // must go through DropImage before it is deleted.
        mRecords.Remove(record);
        record->image->SetTextureRecord(nullptr);
        delete record;
    }
}

int TextureManager::TileSize(int length)
{
    static const std::array<uint16_t, kTileTableSize> table = BuildTileTable();
    return table[size_t(std::clamp(length, 0, kTileTableSize - 1))];
}

void TextureManager::ChooseTextureSize(uint32_t flags, int maxWidth, int maxHeight, int* width,
                                       int* height, bool exact, bool pow2, int minWidth,
                                       int minHeight, int maxAspect)
{
    if (flags & Fendle::Image::kRenderTarget)
        flags |= Fendle::Image::kMinSubdivide;
    // Fixed 64 x 64 tiles skip the device limits and the aspect rule below.
    if (flags & Fendle::Image::kTiles64) {
        *width = *height = 64;
        return;
    }
    // Sizes one side. Without the power-of-two rule it is the length capped at the maximum. With
    // it, the exact form rounds up so that one texture spans the length, while TileSize may return
    // less than the length and so cause a split.
    auto side = [&](int n, int max) {
        if (!pow2)
            return std::min(n, max);
        if (n >= max)
            return max;
        return (exact || (flags & Fendle::Image::kMinSubdivide)) ? Pow2(n) : TileSize(n);
    };
    *width = std::max(side(*width, maxWidth), minWidth);
    *height = std::max(side(*height, maxHeight), minHeight);
    if (maxAspect < 1)
        return;
    // A reference, so the doubling below changes the caller's width or height directly. With a
    // limit of 8, 256 x 16 becomes 256 x 32. The minimum applied above must be at least 1, because
    // a zero side would never grow.
    int& shorter = *width < *height ? *width : *height;
    const int longer = std::max(*width, *height);
    while (longer > int64_t(shorter) * maxAspect)
        shorter *= 2;
}

TextureManager::Layout TextureManager::ComputeTiling(const Fendle::Image* image, uint32_t flags) const
{
    Layout out;
    const int w = image->GetWidth(), h = image->GetHeight();
    int tw = w, th = h;
    ChooseTextureSize(flags, mMaxWidth, mMaxHeight, &tw, &th, false, mPow2, mMinWidth, mMinHeight, mMaxAspect);
    int lastW = tw, lastH = th;
    ChooseTextureSize(flags, mMaxWidth, mMaxHeight, &lastW, &lastH, true, mPow2, mMinWidth, mMinHeight, mMaxAspect);
    out.tileWidth = tw;
    out.tileHeight = th;
    out.lastColTexWidth = lastW;
    out.lastRowTexHeight = lastH;
    // An empty side gives zero columns or rows, and so a layout without tiles or textures.
    out.cols = w > 0 ? CeilDiv(w, tw) : 0;
    out.rows = h > 0 ? CeilDiv(h, th) : 0;
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < out.cols; ++c) {
            const bool lastCol = c == out.cols - 1, lastRow = r == out.rows - 1;
            Tile tile;
            // In this grid each tile has a texture of its own, so both lists grow in step and the
            // index is taken before the push.
            tile.textureIndex = uint16_t(out.textures.size());
            tile.imageX = uint16_t(c * tw);
            tile.imageY = uint16_t(r * th);
            // The last column takes what is left, or a full tile when the division is even: a 300
            // wide image with 256 wide tiles has columns of 256 and 44.
            tile.width = uint16_t(lastCol && w % tw ? w % tw : tw);
            tile.height = uint16_t(lastRow && h % th ? h % th : th);
            out.tiles.push_back(tile);
            out.textures.push_back({lastCol ? lastW : tw, lastRow ? lastH : th});
        }
    return out;
}

// Cuts the longer side into pieces and stacks them in a single texture, two texels apart. With
// sides up to 1024, minimum 1 and aspect limit 8, a 1000 x 20 image becomes pieces of 512 and 488
// in a 512 x 64 texture, the second at texY 22; the plain grid would need 1024 x 128. Returns
// false, leaving out untouched, when no piece count fits.
bool TextureManager::PackStrips(const Fendle::Image* image, Layout* out) const
{
    const int w = image->GetWidth(), h = image->GetHeight();
    if (w <= 0 || h <= 0 || (Pow2(w) <= mMinWidth && Pow2(h) <= mMinHeight))
        return false;
    const bool wide = w >= h;
    const int L = wide ? w : h, S = wide ? h : w;
    // Along the pieces and across the stack, in the texture's own axes.
    const int maxAlong = wide ? mMaxWidth : mMaxHeight, maxAcross = wide ? mMaxHeight : mMaxWidth;
    const int minAlong = wide ? mMinWidth : mMinHeight, minAcross = wide ? mMinHeight : mMinWidth;
    int bestPiece = 0, bestStack = 0;
    int64_t bestArea = 0;
    // Tries at most seven pieces. A side so long that even this leaves the range empty ends in the
    // false return below.
    const int kFirst = std::max(2, L / maxAlong - 1), kLast = std::min(7, L / std::max(1, minAlong) + 1);
    for (int k = kFirst; k <= kLast; ++k) {
        int piece = std::max(std::min(Pow2(CeilDiv(L, k)), maxAlong), minAlong);
        const int pieces = CeilDiv(L, piece);
        // Each piece takes S + 2 texels across; the last needs no gap after it, hence the - 2.
        int stack = Pow2(pieces * (S + 2) - 2);
        // More pieces never make the stack shorter, so once it is too tall no later count can fit.
        // The aspect test further down only skips the current count, since a shorter piece may
        // still pass.
        if (stack > maxAcross)
            break;
        stack = std::max(stack, minAcross);
        // The one texture obeys the device's aspect limit like every other.
        while (mMaxAspect >= 1 && piece > int64_t(stack) * mMaxAspect)
            stack *= 2;
        if (stack > maxAcross || (mMaxAspect >= 1 && stack > int64_t(piece) * mMaxAspect))
            continue;
        const int64_t area = int64_t(piece) * stack;
        // The strict comparison keeps the earlier candidate on a tie, which is the one with the
        // longer pieces.
        if (bestArea == 0 || area < bestArea) {
            bestArea = area;
            bestPiece = piece;
            bestStack = stack;
        }
    }
    if (bestArea == 0)
        return false;
    Layout strips;
    const int pieces = CeilDiv(L, bestPiece);
    strips.textures.push_back(wide ? Layout::TextureSize{bestPiece, bestStack} : Layout::TextureSize{bestStack, bestPiece});
    for (int j = 0; j < pieces; ++j) {
        Tile tile;
        const int along = j * bestPiece, length = std::min(bestPiece, L - along), across = (S + 2) * j;
        tile.imageX = uint16_t(wide ? along : 0);
        tile.imageY = uint16_t(wide ? 0 : along);
        tile.width = uint16_t(wide ? length : S);
        tile.height = uint16_t(wide ? S : length);
        tile.texX = uint16_t(wide ? 0 : across);
        tile.texY = uint16_t(wide ? across : 0);
        strips.tiles.push_back(tile);
    }
    strips.tileWidth = wide ? bestPiece : bestStack;
    strips.tileHeight = wide ? bestStack : bestPiece;
    strips.lastColTexWidth = strips.textures[0].width;
    strips.lastRowTexHeight = strips.textures[0].height;
    strips.cols = wide ? pieces : 1;
    strips.rows = wide ? 1 : pieces;
    *out = std::move(strips);
    return true;
}

// Expects the record's state, flags and size to be set and its old tiles released: state is passed
// on as the texture format, and the tile list is overwritten.
void TextureManager::Build(ImageTextures* record)
{
    // Render targets get kMinSubdivide, which rounds sides up instead of splitting for less waste
    // and also rules out strips below.
    const uint32_t flags = record->flags | (IsRenderTarget(record->image) ? Fendle::Image::kMinSubdivide : 0u);
    Layout layout = ComputeTiling(record->image, flags);
    Layout strips;
    if (!(flags & Fendle::Image::kMinSubdivide) && PackStrips(record->image, &strips) &&
        strips.TextureArea() < layout.TextureArea())
        layout = std::move(strips);
    record->tileWidth = layout.tileWidth;
    record->tileHeight = layout.tileHeight;
    record->lastColTexWidth = layout.lastColTexWidth;
    record->lastRowTexHeight = layout.lastRowTexHeight;
    record->colsMinus1 = layout.cols - 1;
    record->rowsMinus1 = layout.rows - 1;
    // The shift stands for division by the tile size when looking up a column, 8 for 256 wide
    // tiles. A single column needs none.
    record->shiftX = layout.cols > 1 ? Log2(layout.tileWidth) : 0;
    record->shiftY = layout.rows > 1 ? Log2(layout.tileHeight) : 0;
    if (layout.cols == 0 || layout.rows == 0)
        record->colsMinus1 = record->rowsMinus1 = -1;
    std::vector<uint32_t> slots;
    for (const Layout::TextureSize& t : layout.textures) {
        const uint32_t slot = AllocSlot(t.width, t.height);
        CreateTexture(slot, record->state, flags);
        slots.push_back(slot);
    }
    record->tiles = std::move(layout.tiles);
    // A fresh slot has a count of zero and gains one per tile. Strips share one slot, so that
    // texture lives until its last tile is released.
    for (Tile& tile : record->tiles) {
        tile.slot = slots[tile.textureIndex];
        AddRef(tile.slot);
        sTileBytes += int64_t(tile.width) * tile.height * 4;
    }
    record->textureCount = int32_t(slots.size());
}

void TextureManager::ReleaseTiles(ImageTextures* record)
{
    for (const Tile& tile : record->tiles) {
        Release(tile.slot);
        sTileBytes -= int64_t(tile.width) * tile.height * 4;
    }
    record->tiles.clear();
    record->textureCount = 0;
}

bool TextureManager::IsRenderTarget(const Fendle::Image* image) const
{
    return (image->GetFlags() & Fendle::Image::kRenderTarget) != 0;
}

bool TextureManager::Prepare(Fendle::Image* image)
{
    ImageTextures* record = RecordOf(image);
    if (!record) {
        record = new ImageTextures;
        record->image = image;
        mRecords.PushBack(record);
        image->SetTextureRecord(record);
    }
    const uint32_t flags = image->GetFlags();
    // The stored flags never contain kChanged, so an image carrying that bit fails this test even
    // when nothing else differs.
    if (image->GetWidth() == record->width && image->GetHeight() == record->height &&
        flags == record->flags && record->state != 0)
        return true;
    const bool renderTarget = IsRenderTarget(image);
    // A new size or other flags need new textures. When kChanged is the only difference, the
    // existing tiles stay and just receive the pixels again.
    if (image->GetWidth() != record->width || image->GetHeight() != record->height ||
        (flags & ~uint32_t(Fendle::Image::kChanged)) != record->flags || record->state == 0) {
        ReleaseTiles(record);
        record->state = kFormatA8R8G8B8;
        record->flags = flags & ~uint32_t(Fendle::Image::kChanged);
        record->width = image->GetWidth();
        record->height = image->GetHeight();
        Build(record);
    }
    // A render target gets its contents by being drawn into, so image pixels are not copied over
    // them.
    if (!renderTarget && !UploadAll(record, image))
        return false;
    record->width = image->GetWidth();
    record->height = image->GetHeight();
    // Clearing the bit lets the next call take the early return until the image changes again.
    image->SetFlags(flags & ~uint32_t(Fendle::Image::kChanged));
    record->state = kFormatA8R8G8B8;
    return record->state != 0;
}

bool TextureManager::UploadAll(ImageTextures* record, Fendle::Image* image)
{
    // A memory image hands out its own buffer, which holds 32-bit pixels only in that format.
    if (dynamic_cast<Fendle::MemoryImage*>(image) && image->GetFormat() != Fendle::Image::PFxRGBA)
        return false;
    // One lock spans all tiles, so the pixels are fetched once however many textures they go to.
    Fendle::Image::PixelLock lock;
    if (!image->LockBits(&lock))
        return false;
    for (const Tile& tile : record->tiles)
        Upload(tile.slot, tile.texX, tile.texY, image, lock,
               Fendle::TRect<int>(tile.imageX, tile.imageY, tile.width, tile.height));
    image->UnlockBits(&lock);
    return true;
}

void TextureManager::DropImage(Fendle::Image* image)
{
    ImageTextures* record = RecordOf(image);
    if (!record)
        return;
    ReleaseTiles(record);
    mRecords.Remove(record);
    image->SetTextureRecord(nullptr);
    delete record;
}

void TextureManager::ReleaseAll()
{
    // DropImage unlinks the front record, which is what moves this loop forward. A record left in
    // the list would repeat forever.
    while (ImageTextures* record = mRecords.Front())
        DropImage(record->image);
}

uint32_t TextureManager::AllocSlot(int width, int height)
{
    uint32_t slot;
    if (mFreeHead != 0) {
        slot = mFreeHead;
        // A free slot keeps the next free number in its width, so this must be read before the
        // slot is reset below.
        mFreeHead = uint32_t(mSlots[slot].width);
        --mFreeCount;
    } else {
        if (mSlots.capacity() < kSlotReserve)
            mSlots.reserve(kSlotReserve);
        mSlots.emplace_back();
        slot = uint32_t(mSlots.size() - 1);
        // Only a new index needs the device's own table to grow; a reused one was covered when
        // first added.
        EnsureTextureSlot(slot);
    }
    // Taken after emplace_back, which may move the table and would leave an earlier reference
    // dangling.
    Slot& s = mSlots[slot];
    s = Slot();
    s.width = width;
    s.height = height;
    s.invWidth = 1.0f / float(width);
    s.invHeight = 1.0f / float(height);
    ++mSlotsInUse;
    sTextureBytes += int64_t(width) * height * 4;
    return slot;
}

void TextureManager::AddRef(uint32_t slot)
{
    ++mSlots[slot].refCount;
}

void TextureManager::Release(uint32_t slot)
{
    Slot& s = mSlots[slot];
    if (--s.refCount > 0)
        return;
    ReleaseTexture(slot);
    // The size must be subtracted before the next line overwrites the width with the free list
    // link. The slot then becomes the head and is the first to be reused.
    sTextureBytes -= int64_t(s.width) * s.height * 4;
    s.width = int32_t(mFreeHead);
    mFreeHead = slot;
    ++mFreeCount;
    --mSlotsInUse;
}

} // namespace tesk
