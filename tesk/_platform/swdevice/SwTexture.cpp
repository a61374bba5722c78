// One-level textures of the software device.
#include "tesk/_platform/swdevice/SwTexture.h"

#include "tesk/_platform/swdevice/SwDevice.h"

namespace tesk::gfx {

// Presents a single surface as a one-level texture: level 0 locks pass through to the surface,
// other levels give kErrInvalidCall.
SwTexture::SwTexture(SwDevice* device, int32_t width, int32_t height, Format format, Usage usage)
    : mDevice(device), mSurface(device, width, height, format), mUsage(usage)
{
}

SwTexture::~SwTexture()
{
    // This body runs before mSurface is destroyed, so the device forgets the texture first.
    if (mDevice)
        mDevice->ForgetTexture(this);
}

Result SwTexture::LockRect(int32_t level, LockedRect* out, int32_t flags)
{
    return level == 0 ? mSurface.Lock(out, flags) : kErrInvalidCall;
}

Result SwTexture::UnlockRect(int32_t level)
{
    return level == 0 ? mSurface.Unlock() : kErrInvalidCall;
}

} // namespace tesk::gfx
