// tesk::TextureManager: images cut into tiles held in device textures, the slot table and the uploads.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/core/DLinkedList.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tesk {

class TextureManager {
public:
    struct Slot
    {
        int32_t refCount = 0;
        int32_t width = 0;  // while free: the next free slot number
        int32_t height = 0;
        int32_t reserved0 = 0, reserved1 = 0;
        float invWidth = 0, invHeight = 0;
        int32_t format = 0;
    };

    struct Tile
    {
        uint16_t textureIndex = 0;
        uint16_t texX = 0, texY = 0;  // place of the tile inside its texture
        uint32_t slot = 0;
        uint16_t imageX = 0, imageY = 0;
        uint16_t width = 0, height = 0;
    };

    // One per image that has textures; the image points at it (GetTextureRecord).
    struct ImageTextures : Ovek::DLinked<ImageTextures, 0>
    {
        Fendle::Image* image = nullptr;
        int32_t width = 0, height = 0;
        uint32_t flags = 0;
        int32_t state = 0;        // 0 not built; the texture format once built
        int32_t textureCount = 0;
        int32_t tileWidth = 0, lastColTexWidth = 0;
        int32_t tileHeight = 0, lastRowTexHeight = 0;
        int32_t colsMinus1 = -1, rowsMinus1 = -1;
        int32_t shiftX = 0, shiftY = 0;
        std::vector<Tile> tiles;  // row-major, (colsMinus1 + 1) x (rowsMinus1 + 1)

        const Tile& TileAt(int index) const { return tiles[size_t(index)]; }
    };

    // A planned texture layout: textures and tiles before slots are assigned.
    struct Layout
    {
        struct TextureSize { int32_t width, height; };
        std::vector<TextureSize> textures;
        std::vector<Tile> tiles;
        int32_t tileWidth = 0, tileHeight = 0;
        int32_t lastColTexWidth = 0, lastRowTexHeight = 0;
        int32_t cols = 0, rows = 0;

        int64_t TextureArea() const;
    };

    static constexpr int kFormatA8R8G8B8 = 4;

    TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    virtual ~TextureManager();

    virtual void ReleaseAll();
    virtual bool Ready() { return true; }
    virtual void EnsureTextureSlot(uint32_t slot) = 0;
    virtual void ReleaseTexture(uint32_t slot) = 0;
    virtual bool CreateTexture(uint32_t slot, int format, uint32_t imageFlags) = 0;
    virtual bool Upload(uint32_t slot, int texX, int texY, Fendle::Image* image,
                        const Fendle::Image::PixelLock& lock, const Fendle::TRect<int>& rect) = 0;
    // Whether the image is drawn into as a render target now (flag 0x100 or the current target).
    virtual bool IsRenderTarget(const Fendle::Image* image) const;

    bool Prepare(Fendle::Image* image);
    void DropImage(Fendle::Image* image);
    static ImageTextures* RecordOf(const Fendle::Image* image)
    {
        return static_cast<ImageTextures*>(image->GetTextureRecord());
    }

    uint32_t AllocSlot(int width, int height);
    void AddRef(uint32_t slot);
    void Release(uint32_t slot);
    const Slot& GetSlot(uint32_t slot) const { return mSlots[slot]; }
    int SlotsInUse() const { return mSlotsInUse; }

    // Device limits (set by the device from its capabilities).
    bool mPow2 = true;
    int mMaxAspect = 1;
    int mOptionalFormats = 0;
    int mMinWidth = 1, mMinHeight = 1;
    int mMaxWidth = 64, mMaxHeight = 64;

    static int TileSize(int length);
    static void ChooseTextureSize(uint32_t imageFlags, int maxWidth, int maxHeight, int* width,
                                  int* height, bool exact, bool pow2, int minWidth, int minHeight,
                                  int maxAspect);
    Layout ComputeTiling(const Fendle::Image* image, uint32_t flags) const;
    // False when the image's shape gains nothing from strips.
    bool PackStrips(const Fendle::Image* image, Layout* out) const;

    // Process-wide memory counters shown by the statistics overlay.
    static int64_t sTextureBytes;
    static int64_t sTileBytes;

protected:
    Slot& SlotAt(uint32_t slot) { return mSlots[slot]; }

private:
    void Build(ImageTextures* record);
    void ReleaseTiles(ImageTextures* record);
    bool UploadAll(ImageTextures* record, Fendle::Image* image);

    std::vector<Slot> mSlots;  // index 0 unused: slot 0 means no texture
    Ovek::DLinkedList<ImageTextures, 0> mRecords;
    int mSlotsInUse = 0;
    int mFreeCount = 0;
    uint32_t mFreeHead = 0;
};

} // namespace tesk
