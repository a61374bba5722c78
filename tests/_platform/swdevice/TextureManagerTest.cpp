// The texture manager over the software device: tile sizes, layouts, strip packing, uploads with edge extension, slots.
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_platform/swdevice/SwSystem.h"
#include "tesk/_platform/swdevice/TextureManagerDX8.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Each pixel holds its own index, y * w + x, under an opaque alpha, so a texel read back tells
// which image pixel it came from. The given flags are added to those the image already has.
boost::intrusive_ptr<Fendle::MemoryImage> Picture(int w, int h, uint32_t flags = 0)
{
    auto image = Fendle::MemoryImage::Create(w, h, Fendle::Image::PFxRGBA);
    auto* px = static_cast<uint32_t*>(image->GetBits());
    for (int i = 0; i < w * h; ++i)
        px[i] = 0xFF000000u | uint32_t(i);
    image->SetFlags(image->GetFlags() | flags);
    return image;
}

// Images outlive the manager here, as they do in the program, where the renderer drops an
// image's textures when the image goes.
struct Fixture
{
    // Members are destroyed in reverse order: the manager, the device, the system and last the
    // images. Keep this order when adding members.
    std::vector<boost::intrusive_ptr<Fendle::MemoryImage>> images;
    std::unique_ptr<gfx::System> system = gfx::CreateSoftwareSystem(gfx::SwConfig{});
    std::unique_ptr<gfx::Device> device;
    TextureManagerDX8 manager;

    // The limits are fixed here because the expected layouts depend on them: power-of-two textures
    // of at most 1024 on a side. Only the aspect limit differs between cases.
    explicit Fixture(int maxAspect = 1024)
    {
        gfx::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        system->CreateDevice(pp, &device);
        manager.SetDevice(device.get());
        manager.mPow2 = true;
        manager.mMaxWidth = manager.mMaxHeight = 1024;
        manager.mMaxAspect = maxAspect;
    }
    // Runs before any member is destroyed, so the textures are released while the device and the
    // images still exist.
    ~Fixture() { manager.ReleaseAll(); }

    // The fixture keeps the reference and the caller gets a plain pointer, valid as long as the
    // fixture. Growth of the vector moves the references, not the images.
    Fendle::MemoryImage* Image(int w, int h, uint32_t flags = 0)
    {
        images.push_back(Picture(w, h, flags));
        return images.back().get();
    }

    // The pitch is in bytes, hence the division by 4 to step in 32-bit texels. The value is copied
    // out before the unlock, after which `bits` must not be used.
    uint32_t Texel(uint32_t slot, int x, int y)
    {
        gfx::LockedRect lr;
        manager.TextureOf(slot)->LockRect(0, &lr, gfx::kLockReadOnly);
        uint32_t p = static_cast<uint32_t*>(lr.bits)[y * (lr.pitch / 4) + x];
        manager.TextureOf(slot)->UnlockRect(0);
        return p;
    }
};

TEST(TextureManager, TileSizeTable)
{
    // The result does not grow steadily with the size: 800 gives 256, less than the 512 of 640 and
    // 768, while 1000 is rounded up to 1024. Size 0 gives 1, so a tile is never empty.
    const int cases[][2] = {{640, 512}, {800, 256}, {768, 512}, {1000, 1024}, {300, 256}, {100, 128}, {0, 1}, {1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureManager::TileSize(c[0]), c[1]) << c[0];
}

TEST(TextureManager, LayoutChoices)
{
    struct Tex { int w, h; };
    struct Case
    {
        int w, h;
        uint32_t flags;
        int maxAspect;
        // Indexed by a tile's textureIndex, so pieces that share a texture are checked against the
        // same entry.
        std::vector<Tex> textures;
        std::vector<Fendle::TRect<int>> tiles; // image rectangles
        std::vector<int> texY;                  // place of each tile in its texture
    };
    // Wide strips are cut and stacked with two rows between pieces: 1500x40 has pieces at 0, 42
    // and 84, ending at 124 of 128. Tall strips lie side by side, so their texY stays 0. An aspect
    // limit of 8 makes the texture for 1000x10 taller, 1024x128 when it is kept whole.
    const Case cases[] = {
        {640, 480, 0, 1024, {{512, 512}, {512, 512}}, {{0, 0, 512, 480}, {512, 0, 128, 480}}, {0, 0}},
        {640, 480, Fendle::Image::kMinSubdivide, 1024, {{1024, 512}}, {{0, 0, 640, 480}}, {0}},
        {1500, 40, 0, 1024, {{512, 128}}, {{0, 0, 512, 40}, {512, 0, 512, 40}, {1024, 0, 476, 40}}, {0, 42, 84}},
        {2000, 20, 0, 1024, {{1024, 32}, {1024, 32}}, {{0, 0, 1024, 20}, {1024, 0, 976, 20}}, {0, 0}},
        {1000, 10, Fendle::Image::kMinSubdivide, 8, {{1024, 128}}, {{0, 0, 1000, 10}}, {0}},
        {1000, 10, 0, 8, {{256, 64}}, {{0, 0, 256, 10}, {256, 0, 256, 10}, {512, 0, 256, 10}, {768, 0, 232, 10}}, {0, 12, 24, 36}},
        {40, 1500, 0, 1024, {{128, 512}}, {{0, 0, 40, 512}, {0, 512, 40, 512}, {0, 1024, 40, 476}}, {0, 0, 0}},
        {70, 70, Fendle::Image::kTiles64 | Fendle::Image::kMinSubdivide, 1024, {{64, 64}, {64, 64}, {64, 64}, {64, 64}},
         {{0, 0, 64, 64}, {64, 0, 6, 64}, {0, 64, 64, 6}, {64, 64, 6, 6}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so slots and textures of one layout cannot affect the next.
        Fixture f(c.maxAspect);
        Fendle::MemoryImage* image = f.Image(c.w, c.h, c.flags);
        ASSERT_TRUE(f.manager.Prepare(image));
        const auto* rec = TextureManager::RecordOf(image);
        ASSERT_NE(rec, nullptr);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags << " aspect " << c.maxAspect);
        ASSERT_EQ(rec->textureCount, int(c.textures.size()));
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same k.
        ASSERT_EQ(rec->tiles.size(), c.tiles.size()) << c.w << "x" << c.h;
        for (size_t k = 0; k < c.tiles.size(); ++k) {
            const auto& t = rec->tiles[k];
            EXPECT_EQ(Fendle::TRect<int>(t.imageX, t.imageY, t.width, t.height), c.tiles[k]) << c.w << "x" << c.h << " tile " << k;
            EXPECT_EQ(t.texY, c.texY[k]);
            const auto& slot = f.manager.GetSlot(t.slot);
            EXPECT_EQ(slot.width, c.textures[t.textureIndex].w);
            EXPECT_EQ(slot.height, c.textures[t.textureIndex].h);
        }
    }
}

TEST(TextureManager, UploadRepeatsTheLastColumnAndRow)
{
    Fixture f;
    Fendle::MemoryImage* image = f.Image(3, 3);
    ASSERT_TRUE(f.manager.Prepare(image));
    const uint32_t slot = TextureManager::RecordOf(image)->tiles[0].slot;
    // Stops the test unless the texture is wider than the image: the fourth column and row read
    // below exist only in a 4 texel texture.
    ASSERT_EQ(f.manager.GetSlot(slot).width, 4);
    EXPECT_EQ(f.Texel(slot, 2, 1), 0xFF000005u);
    // Column 3 repeats column 2, whose pixel in row 0 is 2. Likewise row 3 repeats row 2, so (1,
    // 3) holds 2 * 3 + 1 = 7. Bilinear filtering at the image's edge then blends with the edge's
    // own colour.
    EXPECT_EQ(f.Texel(slot, 3, 0), 0xFF000002u); // repeated right
    EXPECT_EQ(f.Texel(slot, 3, 1), 0xFF000005u);
    EXPECT_EQ(f.Texel(slot, 1, 3), 0xFF000007u); // repeated down
    EXPECT_EQ(f.Texel(slot, 3, 3), 0xFF000008u); // and the corner
}

// Every piece of a strip-packed image holds its own pixels after all pieces are uploaded:
// the edge repetition of a shorter last piece must not overwrite the pieces beside it.
TEST(TextureManager, StripPiecesKeepTheirPixels)
{
    // One wide and one tall strip, to cover stacking in both directions. In both the last piece is
    // 476 long beside pieces of 512, so its repeated edge falls where a longer neighbour still has
    // pixels alongside.
    const int sizes[][2] = {{1500, 40}, {40, 1500}};
    for (const auto& size : sizes) {
        Fixture f;
        Fendle::MemoryImage* image = f.Image(size[0], size[1]);
        ASSERT_TRUE(f.manager.Prepare(image));
        const auto* rec = TextureManager::RecordOf(image);
        ASSERT_EQ(rec->textureCount, 1) << size[0] << "x" << size[1];
        const auto* px = static_cast<const uint32_t*>(image->GetBits(true));
        // One lock serves all the tiles, since the image was just found to have a single texture.
        gfx::Texture* texture = f.manager.TextureOf(rec->tiles[0].slot);
        gfx::LockedRect lr;
        ASSERT_FALSE(gfx::Failed(texture->LockRect(0, &lr, gfx::kLockReadOnly)));
        const auto* texels = static_cast<const uint32_t*>(lr.bits);
        int wrong = 0;
        // Mismatches are counted and checked once: each image has 60000 pixels, and a check for
        // each could flood the output.
        for (const auto& t : rec->tiles)
            for (int r = 0; r < t.height; ++r)
                for (int c = 0; c < t.width; ++c)
                    wrong += texels[(t.texY + r) * (lr.pitch / 4) + t.texX + c] !=
                             px[(t.imageY + r) * size[0] + t.imageX + c];
        texture->UnlockRect(0);
        EXPECT_EQ(wrong, 0) << size[0] << "x" << size[1];
    }
}

TEST(TextureManager, ChangedPixelsUploadAgainAndDroppingFreesSlots)
{
    // The counters are static and shared by all managers, so the test compares with their values
    // at its start and does not expect zero.
    const int64_t textureBytes = TextureManager::sTextureBytes, tileBytes = TextureManager::sTileBytes;
    Fixture f;
    Fendle::MemoryImage* image = f.Image(800, 20);
    ASSERT_TRUE(f.manager.Prepare(image));
    const auto* rec = TextureManager::RecordOf(image);
    const uint32_t slot = rec->tiles[0].slot;
    const int used = f.manager.SlotsInUse();
    EXPECT_EQ(image->GetFlags() & Fendle::Image::kChanged, 0u);
    EXPECT_TRUE(f.manager.Prepare(image)); // up to date: nothing happens

    // Fetching the bits for writing is what makes the next Prepare upload again; no flag is set by
    // hand. Pixel 1 of the first row is texel (1, 0) of the first tile.
    static_cast<uint32_t*>(image->GetBits())[1] = 0xFF123456u;
    ASSERT_TRUE(f.manager.Prepare(image));
    EXPECT_EQ(f.Texel(rec->tiles[0].slot, 1, 0), 0xFF123456u);
    EXPECT_EQ(rec->tiles[0].slot, slot); // same size and flags: textures kept
    EXPECT_EQ(f.manager.SlotsInUse(), used);

    // From here on `rec` must not be used: the image no longer has a record.
    f.manager.DropImage(image);
    EXPECT_EQ(TextureManager::RecordOf(image), nullptr);
    EXPECT_EQ(f.manager.SlotsInUse(), 0);
    EXPECT_EQ(TextureManager::sTextureBytes, textureBytes);
    EXPECT_EQ(TextureManager::sTileBytes, tileBytes);
    // Freed slots are reused before the table grows.
    Fendle::MemoryImage* other = f.Image(16, 16);
    ASSERT_TRUE(f.manager.Prepare(other));
    EXPECT_LE(TextureManager::RecordOf(other)->tiles[0].slot, uint32_t(used));
}

TEST(TextureManager, RenderTargetsGetOneTextureAndNoUpload)
{
    Fixture f;
    // A target is not cut into tiles: 300x200 is rounded up to 512x256, although TileSize gives
    // 256 for an ordinary width of 300.
    Fendle::MemoryImage* image = f.Image(300, 200, Fendle::Image::kRenderTarget);
    ASSERT_TRUE(f.manager.Prepare(image));
    const auto* rec = TextureManager::RecordOf(image);
    ASSERT_EQ(rec->textureCount, 1);
    EXPECT_EQ(f.manager.GetSlot(rec->tiles[0].slot).width, 512);
    EXPECT_EQ(f.manager.GetSlot(rec->tiles[0].slot).height, 256);
    // The image's first pixel is 0xFF000000, so a zero texel proves that its pixels were not
    // uploaded.
    EXPECT_EQ(f.Texel(rec->tiles[0].slot, 0, 0), 0u);
    // Stable: a second Prepare keeps the same texture (its drawn content survives).
    const uint32_t slot = rec->tiles[0].slot;
    ASSERT_TRUE(f.manager.Prepare(image));
    EXPECT_EQ(TextureManager::RecordOf(image)->tiles[0].slot, slot);
}

TEST(TextureManager, MemoryImagesOfOtherFormatsAreNotUploaded)
{
    Fixture f;
    // This image is not kept by the fixture and goes before it does, so it is dropped by hand
    // below. That also covers dropping an image which Prepare has refused.
    auto image = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxLUM);
    EXPECT_FALSE(f.manager.Prepare(image.get()));
    f.manager.DropImage(image.get());
}

} // namespace
