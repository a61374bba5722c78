// The window half of the application object: queue of window messages, the window
// procedure, activity and muting, screen modes, the viewport, boxes, mouse and clipboard.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "tesk/_fendle/WinPlatform.h"
#include "tesk/_platform/WindowBackend.h"

namespace tesk {
class Render;
}

namespace Fendle {

class WIN_FendleAppBase : public WinPlatform {
public:
    // Window handles of the two windows.
    enum : uintptr_t { kMainWindow = 1, kInvisibleWindow = 2 };
    struct Record {
        uintptr_t window;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    using RenderFactory = tesk::Render* (*)(WindowBackend& backend);
    // The renderer made with the first window; by default the renderer over the software
    // device, presenting into the back end.
    static void SetRenderFactory(RenderFactory factory);
    // Runs the work other threads have handed to the application's main thread: a headless
    // run that holds its clock for a loading thread does so while it waits. Main thread only.
    static void RunMainThreadCalls(FendleAppBase& app);

    WIN_FendleAppBase(FendleAppBase& app, std::unique_ptr<WindowBackend> backend);
    ~WIN_FendleAppBase() override;

    bool RegisterWindowClasses(int argc, char** argv) override;
    void BroadcastInstanceMessage() override;
    void MakeWindow() override;
    int InitDDInterface() override;
    bool HasMainWindow() const override;
    bool IsShownMinimized() const override;
    void MinimizeWindow() override;
    void HideWindow() override;

    void ProcessMessages() override;
    bool ClosePending() override { return mBackend && mBackend->ClosePending(); }
    intptr_t WindowProc(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void UpdateActiveState();
    void CheckScreenSaver(uint32_t now) override;
    void ActivateOnNotify(uintptr_t wParam, intptr_t lParam);
    void SwitchScreenMode(int windowed, bool aspectCorrection, int maximized) override;
    bool ApplyScreenModeChange(bool windowedChanged, bool aspectChanged, bool maximizedChanged);
    void CycleScreenMode() override;
    bool DisplayAspectDiffers() const;
    void RecalcViewport() override;

    int MsgBox(const char* text, const char* caption, unsigned flags) override;
    void BeginModalBox() override;
    void EndModalBox() override;

    CursorHandle CreateSystemCursor(SystemCursor shape) override;
    CursorHandle CreateCursor(const tesk::CursorFrames& frames) override;
    void SetCursor(CursorHandle cursor) override;
    void DestroyCursor(CursorHandle cursor) override;
    void ReleaseCapture() override;
    bool GetCursorPos(int& x, int& y) const override;
    void SetMousePos(int x, int y) override;
    void ClipMouseToRect(const TRect<int>* rect) override;
    void SetClipboardText(const char* text) override;
    nstd::string GetClipboardText() override;

    WindowBackend& Backend() { return *mBackend; }
    const std::deque<Record>& Queue() const { return mQueue; }
    uint32_t LastInputTime() const { return mLastInputTime; }

private:
    bool Enqueue(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void TrackKeys(uint32_t message, uintptr_t wParam);
    void EmitTimer();
    void Dispatch(const Record& record);
    void OnSize(const Record& record);
    void OnTimer(const Record& record);
    void OnMouse(const Record& record);
    void PlaceWindowed(int& x, int& y, int& width, int& height);
    bool ClaimInstance();
    void CheckInstanceNotice();
    void SyncActivity(bool keepActive);
    void SettleFocus();

    FendleAppBase& mApp;
    std::unique_ptr<WindowBackend> mBackend;
    std::deque<Record> mQueue;
    bool mMainWindowMade = false;
    uint32_t mLastInputTime = 0;
    uint32_t mLastTimerEmit = 0;
    uint32_t mLastSettingsRead = 0;
    uint32_t mScreenSaverThreshold = 60000;
    bool mScreenSaverActive = true;
    // A window made again while the game had the focus (a switch of screen mode) takes the old
    // one's place: until the system gives the new window the focus, or the settling time ends,
    // a loss it tells is not the player leaving the game.
    bool mFocusCarried = false;
    uint32_t mFocusSettleEnd = 0;
    // The single-instance lock (held while this process runs) and the notice file a second
    // start leaves for it.
    int mInstanceLock = -1;
    std::string mNoticePath;
    uint32_t mLastNoticeCheck = 0;
};

} // namespace Fendle
