// The software graphics system: a tesk::gfx::System whose devices rasterise on the CPU.
#pragma once

#include "tesk/_platform/swdevice/GfxDevice.h"

#include <vector>

namespace tesk::gfx {

// What the software system reports as its display and where presented frames go.
struct SwConfig
{
    DisplayMode desktop{1024, 768, 60, kFmtX8R8G8B8};
    std::vector<DisplayMode> modes;      // empty: the desktop mode alone
    Caps caps{false, false, 1024, 1024, 0};
    uint32_t vendorId = 0x5357, deviceId = 0x0001;
    int32_t workerThreads = -1;          // band workers; -1 picks by the machine, 0 draws inline
    PresentHook presentHook = nullptr;
    void* presentContext = nullptr;
};

std::unique_ptr<System> CreateSoftwareSystem(const SwConfig& config);

} // namespace tesk::gfx
