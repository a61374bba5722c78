// tesk::gfx::SwSurface: a surface of 32-bit pixels in memory, the target and texture storage of the software device.
#pragma once

#include "tesk/_platform/swdevice/GfxDevice.h"

#include <cstddef>
#include <new>
#include <vector>

namespace tesk::gfx {

// Pixel storage on whole cache lines: a row of a target or texture that starts a line is
// loaded and stored by the wide kernels without splitting a line.
template <typename T>
struct LineAligned
{
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    LineAligned() = default;
    template <typename U>
    LineAligned(const LineAligned<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p, kAlign); }
    template <typename U>
    bool operator==(const LineAligned<U>&) const noexcept { return true; }
};

class SwDevice;

class SwSurface : public Surface {
public:
    // The device (may be null) is asked to draw what it has queued before the pixels are
    // handed out or freed, so every lock sees every earlier drawing call.
    SwSurface(SwDevice* device, int32_t width, int32_t height, Format format);
    ~SwSurface() override;

    int32_t Width() const override { return mWidth; }
    int32_t Height() const override { return mHeight; }
    Format GetFormat() const override { return mFormat; }
    Result Lock(LockedRect* out, int32_t flags) override;
    Result Unlock() override;

    uint32_t* Pixels() { return mPixels.data(); }
    const uint32_t* Pixels() const { return mPixels.data(); }
    // Pitch in pixels: rows are packed.
    int32_t Pitch() const { return mWidth; }
    void DetachDevice() { mDevice = nullptr; }

private:
    SwDevice* mDevice;
    int32_t mWidth;
    int32_t mHeight;
    Format mFormat;
    bool mLocked = false;
    std::vector<uint32_t, LineAligned<uint32_t>> mPixels;
};

} // namespace tesk::gfx
