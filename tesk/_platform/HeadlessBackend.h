// The headless back end: no window system; input is injected and boxes answer at once.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tesk/_platform/WindowBackend.h"

namespace Fendle {

class HeadlessBackend : public WindowBackend {
public:
    HeadlessBackend();

    bool CreateMainWindow(const char* title, int width, int height, bool fullScreen) override;
    void DestroyMainWindow() override;
    bool HasWindow() const override { return mWindow; }
    void ShowWindow(Show how) override;
    bool IsShownMinimized() const override { return mMinimized; }
    bool IsActiveWindow() const override { return mWindow && mFocused; }
    TRect<int> WorkArea() const override { return mWorkArea; }
    // Unset (the default), the display's size is not known.
    bool DesktopSize(int& width, int& height) const override
    {
        width = mDesktopWidth;
        height = mDesktopHeight;
        return width > 0 && height > 0;
    }
    void ClientSize(int& width, int& height) const override;
    void MoveWindow(int x, int y) override { mWindowX = x, mWindowY = y; }
    void PumpEvents(const Emit& emit) override;
    void SetCapture(bool captured) override { mCaptured = captured; }
    bool PointerInWindow(int& x, int& y) const override;
    void WarpPointer(int x, int y) override;
    void ConfinePointer(const TRect<int>* rect) override;
    uint32_t CreatePointer(SystemCursor shape) override;
    uint32_t CreatePointer(const tesk::CursorFrames& frames) override;
    void SetPointer(uint32_t pointer) override { mShownPointer = pointer; }
    void DestroyPointer(uint32_t pointer) override { mPointers.erase(pointer); }
    void SetClipboard(const std::string& text) override { mClipboard = text; }
    std::string GetClipboard() override { return mClipboard; }
    int MessageBox(const char* text, const char* caption, unsigned flags) override;
    ScreenSaver QueryScreenSaver() override { return ScreenSaver{}; }
    bool LastInputTime(uint32_t&) override { return false; }
    // Keeps the shown part of the frame, opaque.
    void PresentFrame(const Frame& frame) override;
    // Kept for the checks: no frame is scaled here.
    void SetFullScreenFill(bool fill) override { mFill = fill; }
    void* NativeWindow() override { return this; }

    // Input, delivered at the next pump in the order given.
    void KeyDown(uint32_t virtualKey);
    void KeyUp(uint32_t virtualKey);
    // Down and up, with the control character the key types.
    void Key(uint32_t virtualKey);
    void Text(const std::string& utf8);
    void MouseMove(int x, int y);
    void ButtonDown(int button, int x, int y, int clicks = 1);
    void ButtonUp(int button, int x, int y);
    void Click(int button, int x, int y, int clicks = 1);
    void Drag(int x1, int y1, int x2, int y2, int steps);
    void Wheel(int delta);
    void Resize(int width, int height);
    void Minimize();
    void Restore();
    void Focus(bool gained);
    void Close();
    // Raw message, for what the other calls do not cover.
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Runs before every pump: the headless driver feeds its script from here.
    void SetPumpHook(std::function<void(HeadlessBackend&)> hook) { mPumpHook = std::move(hook); }
    void SetWorkArea(const TRect<int>& area) { mWorkArea = area; }
    void SetDesktopSize(int width, int height) { mDesktopWidth = width, mDesktopHeight = height; }
    // Whether a full-screen frame would be stretched over the screen rather than fitted with bars.
    bool FullScreenFills() const { return mFill; }
    int WindowX() const { return mWindowX; }
    int WindowY() const { return mWindowY; }
    bool IsCaptured() const { return mCaptured; }
    bool IsPointerShown() const { return mShownPointer != 0; }
    // What the system would show: "arrow" and the other shape names in lower case,
    // "picture WxH hot X,Y" (with " steps N" when animated), "unknown" for a handle that
    // was never made or is destroyed, or "" while the pointer is hidden.
    std::string ShownPointer() const;
    bool IsFullScreen() const { return mFullScreen; }
    bool IsHidden() const { return mHidden; }
    int PresentCount() const { return mPresents; }
    // The last presented frame (0xFFRRGGBB, rows of FrameWidth pixels); empty before the first.
    const std::vector<uint32_t>& LastFrame() const;
    int FrameWidth() const { return mFrameWidth; }
    int FrameHeight() const { return mFrameHeight; }
    // Writes the last presented frame as a PNG file; false when there is none or the file
    // cannot be written.
    bool SaveLastFrame(const std::string& path) const;
    const TRect<int>* Confinement() const { return mConfined ? &mConfinement : nullptr; }
    bool HasPendingInput() const { return !mPending.empty(); }
    int PointerX() const { return mPointerX; }
    int PointerY() const { return mPointerY; }

private:
    void Later(std::function<void(const Emit&)> action) { mPending.push_back(std::move(action)); }

    std::deque<std::function<void(const Emit&)>> mPending;
    std::function<void(HeadlessBackend&)> mPumpHook;
    TRect<int> mWorkArea;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    bool mFill = false;
    int mWindowX = 0;
    int mWindowY = 0;
    bool mWindow = false;
    bool mFullScreen = false;
    bool mMinimized = false;
    bool mHidden = true;
    bool mFocused = true;
    bool mCaptured = false;
    // Handle 0 hides the pointer; the window's own arrow shows until one is set.
    static constexpr uint32_t kWindowArrow = 0xFFFFFFFFu;
    std::map<uint32_t, std::string> mPointers;
    uint32_t mNextPointer = 1;
    uint32_t mShownPointer = kWindowArrow;
    bool mConfined = false;
    bool mCtrlHeld = false;
    bool mAltHeld = false;
    TRect<int> mConfinement;
    int mWidth = 0;
    int mHeight = 0;
    int mPointerX = -1;
    int mPointerY = -1;
    int mPresents = 0;
    // Presenting copies the rows as they are; the alpha is set once someone reads the frame,
    // not on every frame of a run that never looks.
    mutable std::vector<uint32_t> mFrame;
    mutable bool mFrameOpaque = true;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    std::string mClipboard;
};

} // namespace Fendle
