// The texture manager's device side: texture creation, release and tile uploads with edge extension.
#include "tesk/_platform/swdevice/TextureManagerDX8.h"

#include <algorithm>
#include <cstring>

namespace tesk {

TextureManagerDX8::TextureManagerDX8(CheckResult check) : mCheck(std::move(check)) {}

TextureManagerDX8::~TextureManagerDX8()
{
    ReleaseAll();
}

bool TextureManagerDX8::Check(gfx::Result result, const char* text)
{
    return mCheck ? mCheck(result, text) : gfx::Failed(result);
}

void TextureManagerDX8::EnsureTextureSlot(uint32_t slot)
{
    if (mTextures.size() < slot)
        mTextures.resize(slot);
}

void TextureManagerDX8::ReleaseTexture(uint32_t slot)
{
    if (slot >= 1 && slot <= mTextures.size())
        mTextures[slot - 1].reset();
}

gfx::Texture* TextureManagerDX8::TextureOf(uint32_t slot) const
{
    return slot >= 1 && slot <= mTextures.size() ? mTextures[slot - 1].get() : nullptr;
}

bool TextureManagerDX8::IsRenderTarget(const Fendle::Image* image) const
{
    return image == mTarget || TextureManager::IsRenderTarget(image);
}

bool TextureManagerDX8::CreateTexture(uint32_t slot, int format, uint32_t imageFlags)
{
    if (!mDevice)
        return false;
    if (Check(mDevice->SetTexture(0, nullptr), "SetTexture NULL"))
        return false;
    EnsureTextureSlot(slot);
    Slot& s = SlotAt(slot);
    std::unique_ptr<gfx::Texture>& texture = mTextures[slot - 1];
    if (imageFlags & Fendle::Image::kRenderTarget)
        return !Check(mDevice->CreateTexture(s.width, s.height, 1, gfx::kUsageRenderTarget, gfx::kFmtA8R8G8B8,
                                             gfx::kPoolDefault, &texture),
                      "Can't create render target texture");
    if (Check(mDevice->CreateTexture(s.width, s.height, 1, gfx::kUsageNone, gfx::kFmtA8R8G8B8,
                                     gfx::kPoolManaged, &texture),
              "Can't create texture"))
        return false;
    s.format = format;
    return true;
}

bool TextureManagerDX8::Upload(uint32_t slot, int texX, int texY, Fendle::Image* image,
                               const Fendle::Image::PixelLock& lock, const Fendle::TRect<int>& rect)
{
    gfx::Texture* texture = TextureOf(slot);
    if (!texture)
        return false;
    const Slot& s = SlotAt(slot);
    const int width = std::min(rect.mWidth, image->GetWidth() - rect.mX);
    const int height = std::min(rect.mHeight, image->GetHeight() - rect.mY);
    // Repeat the tile's last column and row into the texture's spare room, so filtering at
    // the tile's edge does not pick up stale texels.
    const bool extendRight = width < s.width - texX;
    const bool extendDown = height < s.height - texY;
    gfx::LockedRect locked;
    if (gfx::Failed(texture->LockRect(0, &locked, 0)))
        return true;
    auto* dst = static_cast<uint32_t*>(locked.bits);
    const int pitch = locked.pitch / 4;
    if (width > 0 && height > 0) {
        const int rowPixels = width + (extendRight ? 1 : 0);
        for (int r = 0; r < height; ++r) {
            const uint32_t* from = lock.bits + size_t(rect.mY + r) * size_t(lock.pitch) + size_t(rect.mX);
            uint32_t* to = dst + size_t(texY + r) * size_t(pitch) + size_t(texX);
            std::memcpy(to, from, size_t(width) * 4);
            if (extendRight)
                to[width] = from[width - 1];
        }
        if (extendDown) {
            uint32_t* last = dst + size_t(texY + height - 1) * size_t(pitch) + size_t(texX);
            std::memcpy(last + pitch, last, size_t(rowPixels) * 4);
            // The texture row at the tile's height is filled from the row above, over the whole
            // row for a tile at the texture's left edge; a strip piece further right keeps to its
            // own columns, so the pieces beside it keep their pixels.
            if (height < s.height && height >= 1) {
                const size_t from = size_t(texX);
                const size_t count = texX == 0 ? size_t(s.width) : size_t(rowPixels);
                std::memcpy(dst + size_t(height) * size_t(pitch) + from,
                            dst + size_t(height - 1) * size_t(pitch) + from, count * 4);
            }
        }
    }
    Check(texture->UnlockRect(0), "Texture Unlock");
    return true;
}

} // namespace tesk
