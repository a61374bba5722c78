// tesk::TextureManagerDX8: the texture manager over the engine's graphics device.
#pragma once

#include "tesk/_platform/swdevice/GfxDevice.h"
#include "tesk/render/TextureManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace tesk {

class TextureManagerDX8 : public TextureManager {
public:
    // Reports a device result with its text; answers true when the result is a failure.
    using CheckResult = std::function<bool(gfx::Result, const char*)>;

    explicit TextureManagerDX8(CheckResult check = {});
    ~TextureManagerDX8() override;

    // The device the textures are made on; null while there is none. Every texture must be
    // released (ReleaseAll) before its device goes.
    void SetDevice(gfx::Device* device) { mDevice = device; }
    // The image drawn into now, or null for the back buffer.
    void SetCurrentTarget(const Fendle::Image* target) { mTarget = target; }

    void EnsureTextureSlot(uint32_t slot) override;
    void ReleaseTexture(uint32_t slot) override;
    bool CreateTexture(uint32_t slot, int format, uint32_t imageFlags) override;
    bool Upload(uint32_t slot, int texX, int texY, Fendle::Image* image,
                const Fendle::Image::PixelLock& lock, const Fendle::TRect<int>& rect) override;
    bool IsRenderTarget(const Fendle::Image* image) const override;

    // The texture of a slot, null when it has none.
    gfx::Texture* TextureOf(uint32_t slot) const;

private:
    bool Check(gfx::Result result, const char* text);

    gfx::Device* mDevice = nullptr;
    const Fendle::Image* mTarget = nullptr;
    CheckResult mCheck;
    std::vector<std::unique_ptr<gfx::Texture>> mTextures; // by slot - 1
};

} // namespace tesk
