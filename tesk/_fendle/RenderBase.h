// What the application object and the window layer ask of the renderer.
#pragma once

#include <cstdint>

#include "tesk/core/TRect.h"

namespace Fendle {

class Font;
class Graphics;
class Image;

// Where the logical screen lands in the window. The window layer writes the window-side
// values; the renderer reads them when it presents.
struct RenderGeometry {
    bool windowed = true;
    int backWidth = 0;
    int backHeight = 0;
    // The back buffer's and the logical screen's aspect ratios, each reduced by their
    // greatest common divisor.
    int backAspectX = 4;
    int backAspectY = 3;
    int logicalAspectX = 4;
    int logicalAspectY = 3;
    TRect<int> windowViewport;
    TRect<int> fittedViewport;
    TRect<int> presentSource;
    TRect<int> presentDest;
    int viewportArea = 0;
};

// The renderer seam. The renderer implements it; until then the window layer supplies a
// device that clears and presents.
class RenderBase {
public:
    virtual ~RenderBase() = default;

    // Sets the device up on the window; 0 on success, else a result code.
    virtual int Setup(void* window, int logicalWidth, int logicalHeight, bool windowed) = 0;
    virtual void Cleanup() = 0;
    virtual bool IsDeviceReady() const = 0;
    // How many times Setup has run since the renderer was made.
    virtual int SetupAttempts() const = 0;
    virtual const char* ResultName(int code) const = 0;
    virtual const char* ErrorText() const = 0;

    // A frame into the target image, or onto the screen when it is null.
    virtual bool BeginFrame(Image* target, uint32_t clearColor) = 0;
    // Presents the frame (or finishes the target) and draws a shown image cursor.
    virtual void EndFrame() = 0;
    // The drawing context of an open frame, or null when the renderer cannot give one.
    virtual Graphics* OpenGraphics(Font* font) = 0;
    virtual void CloseGraphics(Graphics* graphics) = 0;

    // Frame pacing settings ("Render.VSync", "Render.MaxFPS", "Render.MinFrameSleep").
    virtual bool VSync() const = 0;
    virtual uint32_t FramePeriodMs() const = 0;
    virtual uint32_t MinFrameSleepMs() const = 0;
    // Counts drawn passes; images stamped with another pass were not drawn in the last one.
    virtual uint32_t PassCounter() const = 0;

    virtual RenderGeometry& Geometry() = 0;
    // Full-screen viewport fitting: the logical screen scaled into the back buffer, with
    // bars when the aspect ratio is kept.
    virtual void FitViewport(bool keepAspect) = 0;
};

} // namespace Fendle
