// What the application object and the window layer ask of the widget manager.
#pragma once

#include "tesk/core/TRect.h"

namespace Fendle {

class Graphics;

// The widget manager seam: the widget manager derives from it.
class WidgetManagerBase {
public:
    // Bits of DownButtons.
    enum : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
    static constexpr int kKeyCount = 255;

    virtual ~WidgetManagerBase() = default;

    virtual void SetScreenMapping(const TRect<int>& logical, const TRect<int>& window) = 0;
    // Window client pixels to logical coordinates, in place.
    virtual void WindowToLogical(int& x, int& y) const = 0;
    // Where the logical screen lies in the window's client area.
    virtual TRect<int> WindowRect() const = 0;

    virtual void UpdateFrame() = 0;
    virtual void UpdateFrameF(float hundredths) = 0;
    virtual void DrawScreen(Graphics& graphics) = 0;
    virtual void MarkAllDirty() = 0;
    virtual void VisitAll() = 0;

    virtual void KeyDown(int key) = 0;
    virtual void KeyUp(int key) = 0;
    virtual void KeyChar(int character) = 0;
    // The key table: which of the 255 keys are held.
    virtual bool IsKeyDown(int key) const = 0;
    virtual void ClearKeys() = 0;

    virtual void MouseMove(int x, int y) = 0;
    virtual void MouseDown(int x, int y, int clickCount) = 0;
    virtual void MouseUp(int x, int y, int clickCount) = 0;
    virtual void MouseWheel(int steps) = 0;
    virtual void MouseExit(int x, int y) = 0;
    virtual void RehupMouse() = 0;
    virtual int DownButtons() const = 0;
    virtual void ReleaseAllButtons() = 0;
    virtual int LastMouseX() const = 0;
    virtual int LastMouseY() const = 0;
    // Local position of the last mouse-down in the widget it went to.
    virtual int LastDownX() const = 0;
    virtual int LastDownY() const = 0;

    virtual void AppGotFocus() = 0;
    virtual void AppLostFocus() = 0;
};

} // namespace Fendle
