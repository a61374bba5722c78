// tesk::gfx::SwTexture: a one-level texture of the software device over a memory surface.
#pragma once

#include "tesk/_platform/swdevice/SwSurface.h"

namespace tesk::gfx {

class SwTexture : public Texture {
public:
    SwTexture(SwDevice* device, int32_t width, int32_t height, Format format, Usage usage);
    ~SwTexture() override;

    Surface* GetSurfaceLevel(int32_t level) override { return level == 0 ? &mSurface : nullptr; }
    Result LockRect(int32_t level, LockedRect* out, int32_t flags) override;
    Result UnlockRect(int32_t level) override;

    SwSurface& Level0() { return mSurface; }
    Usage GetUsage() const { return mUsage; }

private:
    SwDevice* mDevice;
    SwSurface mSurface;
    Usage mUsage;
};

} // namespace tesk::gfx
