// The present-only device: shows a black frame on the window until a renderer is set.
#include "tesk/_platform/BlankRender.h"

#include <algorithm>
#include <numeric>

#include "tesk/_platform/WindowBackend.h"
#include "tesk/misc/AppProps.h"

namespace Fendle {

// Frame rates outside this range are taken as its nearest end.
constexpr int kMinFps = 10;
// With the rate held between 10 and 500, the frame period in Setup lies between 100 and 2 ms and
// the division never meets a zero.
constexpr int kMaxFps = 500;
constexpr int kDefaultFps = 100;
constexpr int kDefaultMinSleepMs = 1;

// Reports success, 0, on every call. Without application properties the frame settings stay as
// they were.
int BlankRender::Setup(void* /*window*/, int logicalWidth, int logicalHeight, bool windowed)
{
    ++mAttempts;
    if (const tesk::AppProps* props = tesk::AppProps::Instance()) {
        int fps = std::clamp(props->GetInt("Render.MaxFPS", kDefaultFps), kMinFps, kMaxFps);
        int minSleep = std::max(props->GetInt("Render.MinFrameSleep", kDefaultMinSleepMs), 0);
        // Whole milliseconds, rounded down: 60 frames a second give a period of 16 ms.
        SetFrameSettings(static_cast<uint32_t>(1000 / fps), static_cast<uint32_t>(minSleep));
    }
    int width = 0;
    int height = 0;
    mBackend.ClientSize(width, height);
    // A window without a usable size gets a back buffer of the logical size.
    if (width <= 0 || height <= 0) {
        width = logicalWidth;
        height = logicalHeight;
    }
    mGeometry.windowed = windowed;
    mGeometry.backWidth = width;
    mGeometry.backHeight = height;
    // Reduces both sizes to their smallest ratio: 1920 by 1080 has the divisor 120 and gives 16 to
    // 9. A divisor of 0 leaves the aspects unchanged.
    int backDivisor = std::gcd(width, height);
    int logicalDivisor = std::gcd(logicalWidth, logicalHeight);
    if (backDivisor > 0 && logicalDivisor > 0) {
        mGeometry.backAspectX = width / backDivisor;
        mGeometry.backAspectY = height / backDivisor;
        mGeometry.logicalAspectX = logicalWidth / logicalDivisor;
        mGeometry.logicalAspectY = logicalHeight / logicalDivisor;
    }
    mGeometry.windowViewport = TRect<int>(0, 0, width, height);
    mReady = true;
    return 0;
}

const char* BlankRender::ResultName(int code) const
{
    return code == 0 ? "RESULT_OK" : "RESULT_FAILED";
}

bool BlankRender::BeginFrame(Image* target, uint32_t /*clearColor*/)
{
    // A null target means the window; EndFrame presents only then.
    mToScreen = target == nullptr;
    return mReady;
}

void BlankRender::EndFrame()
{
    // Passes into an image count too, as do those made while the device is not ready.
    ++mPasses;
    if (mToScreen && mReady)
        mBackend.PresentBlank();
}

void BlankRender::SetFrameSettings(uint32_t periodMs, uint32_t minSleepMs)
{
    mFramePeriodMs = periodMs;
    mMinFrameSleepMs = minSleepMs;
}

// The logical screen scaled into the back buffer; with the aspect kept, bars fill the rest.
void BlankRender::FitViewport(bool keepAspect)
{
    RenderGeometry& g = mGeometry;
    g.windowViewport = TRect<int>(0, 0, g.backWidth, g.backHeight);
    if (keepAspect && g.logicalAspectY > 0 && g.logicalAspectX > 0) {
        // The width that fits the full height: a 1920 by 1080 buffer with a 4 to 3 screen gives
        // 1440, leaving bars of 240 at each side.
        int fitted = g.backHeight * g.logicalAspectX / g.logicalAspectY;
        if (fitted < g.backWidth) {
            g.windowViewport.mX = (g.backWidth - fitted) / 2;
            g.windowViewport.mWidth = fitted;
        } else {
            // Too wide for the buffer, so the width is filled instead: 1080 by 1920 at 4 to 3
            // gives a height of 810, starting at 555.
            int tall = g.backWidth * g.logicalAspectY / g.logicalAspectX;
            g.windowViewport.mY = (g.backHeight - tall) / 2;
            g.windowViewport.mHeight = tall;
        }
    }
    g.presentDest = g.windowViewport;
}

} // namespace Fendle
