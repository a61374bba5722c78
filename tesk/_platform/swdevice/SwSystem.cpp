// The software graphics system: adapter identity, display modes, capabilities and device creation.
#include "tesk/_platform/swdevice/SwSystem.h"

#include "tesk/_platform/swdevice/SwDevice.h"

#include <cstring>

namespace tesk::gfx {

namespace {

// Answers adapter, display mode and capability queries from its own copy of a configuration, and
// passes that configuration's worker count and present hook to the devices it creates. Each query
// checks its arguments first, so a kErrInvalidCall leaves the caller's output as it was.
class SwSystem : public System {
public:
    explicit SwSystem(const SwConfig& config) : mConfig(config)
    {
        // Guarantees at least one mode, so index 0 can be enumerated.
        if (mConfig.modes.empty())
            mConfig.modes.push_back(mConfig.desktop);
    }

    Result GetAdapterIdentifier(AdapterIdentifier* out) override
    {
        if (!out)
            return kErrInvalidCall;
        *out = AdapterIdentifier();
        // Copying at most one byte less than the array leaves its last byte as the reset above set
        // it.
        std::strncpy(out->driver, "swdevice", sizeof out->driver - 1);
        std::strncpy(out->description, "Software rasteriser", sizeof out->description - 1);
        out->vendorId = mConfig.vendorId;
        out->deviceId = mConfig.deviceId;
        out->version[0] = 1;
        return kOk;
    }
    Result GetAdapterDisplayMode(DisplayMode* out) override
    {
        if (!out)
            return kErrInvalidCall;
        *out = mConfig.desktop;
        return kOk;
    }
    int32_t GetAdapterModeCount() override { return int32_t(mConfig.modes.size()); }
    Result EnumAdapterModes(int32_t index, DisplayMode* out) override
    {
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
        if (!out || index < 0 || index >= GetAdapterModeCount())
            return kErrInvalidCall;
        *out = mConfig.modes[size_t(index)];
        return kOk;
    }
    Result GetDeviceCaps(Caps* out) override
    {
        if (!out)
            return kErrInvalidCall;
        *out = mConfig.caps;
        return kOk;
    }
    Result CreateDevice(const PresentParameters& params, std::unique_ptr<Device>* out) override
    {
        // The new device is built before the assignment destroys any device that out already held.
        if (!out || params.backBufferWidth <= 0 || params.backBufferHeight <= 0)
            return kErrInvalidCall;
        *out = std::make_unique<SwDevice>(params, mConfig.workerThreads, mConfig.presentHook,
                                          mConfig.presentContext);
        return kOk;
    }

private:
    SwConfig mConfig;
};

} // namespace

std::unique_ptr<System> CreateSoftwareSystem(const SwConfig& config)
{
    return std::make_unique<SwSystem>(config);
}

} // namespace tesk::gfx
