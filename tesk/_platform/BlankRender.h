// The present-only device: shows a black frame on the window until a renderer is set.
#pragma once

#include "tesk/_fendle/RenderBase.h"

namespace Fendle {

class WindowBackend;

class BlankRender : public RenderBase {
public:
    explicit BlankRender(WindowBackend& backend) : mBackend(backend) {}

    int Setup(void* window, int logicalWidth, int logicalHeight, bool windowed) override;
    void Cleanup() override { mReady = false; }
    bool IsDeviceReady() const override { return mReady; }
    int SetupAttempts() const override { return mAttempts; }
    const char* ResultName(int code) const override;
    const char* ErrorText() const override { return ""; }

    bool BeginFrame(Image* target, uint32_t clearColor) override;
    void EndFrame() override;
    Graphics* OpenGraphics(Font*) override { return nullptr; }
    void CloseGraphics(Graphics*) override {}

    bool VSync() const override { return false; }
    uint32_t FramePeriodMs() const override { return mFramePeriodMs; }
    uint32_t MinFrameSleepMs() const override { return mMinFrameSleepMs; }
    uint32_t PassCounter() const override { return mPasses; }
    void SetFrameSettings(uint32_t periodMs, uint32_t minSleepMs);

    RenderGeometry& Geometry() override { return mGeometry; }
    void FitViewport(bool keepAspect) override;

private:
    WindowBackend& mBackend;
    RenderGeometry mGeometry;
    bool mReady = false;
    bool mToScreen = false;
    int mAttempts = 0;
    uint32_t mPasses = 0;
    // 100 frames a second and 1 ms of sleep at least, unless the settings say otherwise.
    uint32_t mFramePeriodMs = 10;
    uint32_t mMinFrameSleepMs = 1;
};

} // namespace Fendle
