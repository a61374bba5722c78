// Memory surfaces of the software device.
#include "tesk/_platform/swdevice/SwSurface.h"

#include "tesk/_platform/swdevice/SwDevice.h"

namespace tesk::gfx {

// Holds zero-filled pixels in memory and lends them out under one lock at a time, flushing the
// device, if there is one, before each loan.
SwSurface::SwSurface(SwDevice* device, int32_t width, int32_t height, Format format)
    : mDevice(device), mWidth(width), mHeight(height), mFormat(format),
      mPixels(size_t(width) * size_t(height), 0u)
{
}

SwSurface::~SwSurface()
{
    if (mDevice)
        mDevice->ForgetSurface(this);
}

Result SwSurface::Lock(LockedRect* out, int32_t flags)
{
    if (mLocked || !out)
        return kErrInvalidCall;
    if (mDevice)
        mDevice->Flush();
    mLocked = true;
    // Pitch is in bytes, four per pixel whatever the format: 100 pixels give 400.
    out->pitch = mWidth * 4;
    out->bits = mPixels.data();
    return kOk;
}

Result SwSurface::Unlock()
{
    if (!mLocked)
        return kErrInvalidCall;
    mLocked = false;
    return kOk;
}

} // namespace tesk::gfx
