// The service a window back end (desktop or headless) offers the window layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tesk/_fendle/WinPlatform.h"
#include "tesk/core/TRect.h"

namespace Fendle {

// Back ends translate their events into window messages and hand them to the window
// procedure through an emitter; they know nothing of the queue or the application.
class WindowBackend {
public:
    using Emit = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;
    enum class Show { Normal, Maximized, Minimized, Hidden, Restore };
    struct ScreenSaver {
        bool active = false;
        bool running = false;
        int timeoutSeconds = 0;
    };

    virtual ~WindowBackend() = default;

    virtual bool CreateMainWindow(const char* title, int width, int height, bool fullScreen) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void ShowWindow(Show how) = 0;
    virtual bool IsShownMinimized() const = 0;
    // The system's active window is the main window.
    virtual bool IsActiveWindow() const = 0;
    virtual TRect<int> WorkArea() const = 0;
    // The whole display's size as the system shows it now; false when it cannot tell (the
    // renderer then takes the logical screen's size).
    virtual bool DesktopSize(int& width, int& height) const = 0;
    // Client-area size of the main window.
    virtual void ClientSize(int& width, int& height) const = 0;
    // Places the main window's top-left corner on the desktop.
    virtual void MoveWindow(int x, int y) = 0;

    virtual void PumpEvents(const Emit& emit) = 0;
    // A close of the program or its main window waits among the system's events, which stay
    // where they are for PumpEvents. Main thread only.
    virtual bool ClosePending() { return false; }

    virtual void SetCapture(bool captured) = 0;
    // The pointer in client pixels; false when it is not over the main window.
    virtual bool PointerInWindow(int& x, int& y) const = 0;
    virtual void WarpPointer(int x, int y) = 0;
    virtual void ConfinePointer(const TRect<int>* rect) = 0;
    // Pointers by number; 0 is none, and setting it hides the pointer.
    virtual uint32_t CreatePointer(SystemCursor shape) = 0;
    virtual uint32_t CreatePointer(const tesk::CursorFrames& frames) = 0;
    virtual void SetPointer(uint32_t pointer) = 0;
    virtual void DestroyPointer(uint32_t pointer) = 0;

    virtual void SetClipboard(const std::string& text) = 0;
    virtual std::string GetClipboard() = 0;
    virtual int MessageBox(const char* text, const char* caption, unsigned flags) = 0;
    virtual ScreenSaver QueryScreenSaver() = 0;
    // Milliseconds of the last input the system saw; false when it cannot tell.
    virtual bool LastInputTime(uint32_t& ms) = 0;

    // A finished frame: 0xAARRGGBB pixels with the pitch in pixels, the part of them to
    // show (source) and where it goes (destination, window pixels; a full-screen window
    // scales the source to fit instead, with bars where the shapes differ, or stretches it
    // over the screen when asked to fill).
    struct Frame {
        const uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;
        TRect<int> source;
        TRect<int> destination;
    };
    virtual void PresentFrame(const Frame& frame) = 0;
    // Full screen: whether the frame is stretched over the whole screen instead of scaled to
    // fit with bars.
    virtual void SetFullScreenFill(bool fill) = 0;
    virtual void* NativeWindow() = 0;
};

} // namespace Fendle
