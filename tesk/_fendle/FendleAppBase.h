// The application object: start-up, the frame loop with fixed steps and pacing, the
// loading thread, keyboard handling before the widgets, and shutdown.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"

namespace tesk {
class Cursor;
class Render;
}

namespace Fendle {

class Font;
class Graphics;
class Image;
class ResourceManager;
class Widget;
class WidgetManagerBase;
class WinPlatform;
class WIN_FendleAppBase;

// Process-wide state that the loading threads share with the main thread.
// Number of loading threads at work; frames leave time to them while it is above 0.
extern std::atomic<int> gBusyCount;
// Loading progress the game's loading procedure writes: items loaded and in total.
extern std::atomic<unsigned> gLoadingDone;
extern std::atomic<unsigned> gLoadingTotal;
// A shutdown was asked for from a thread other than the main thread.
extern std::atomic<bool> gShutdownRequested;
// The program is quitting: the loop ends at its next pass.
extern std::atomic<bool> gAppClosing;

class FendleAppBase {
public:
    // Values of the single-step state (developer key F10).
    enum SingleStep : int { kStepOff = 0, kStepRequested = 1, kStepPaused = 2 };

    using WidgetManagerFactory = WidgetManagerBase* (*)();
    // Installed by the start-up registrations; the constructor makes the widget manager
    // through it (none when unset).
    static void SetWidgetManagerFactory(WidgetManagerFactory factory);
    // How the frame loop sleeps: the thread sleeps by default; the headless driver
    // advances its virtual clock instead.
    using SleepFunction = void (*)(uint32_t ms);
    static void SetSleepFunction(SleepFunction sleep);

    static FendleAppBase* Instance();

    FendleAppBase();
    FendleAppBase(const FendleAppBase&) = delete;
    FendleAppBase& operator=(const FendleAppBase&) = delete;

    // Virtual operations; the game's application class provides the pure ones.
    virtual ~FendleAppBase();
    virtual void Shutdown();
    virtual float GetLoadingProgress();
    virtual nstd::string GetExtraText();
    virtual void LoadingFinished() = 0;
    virtual void ReleaseUnusedTextures();
    virtual void MinimizeWindow();
    virtual void SwitchToWindowed(bool unused);
    virtual bool KeyDown(int key);
    virtual bool KeyUp(int key);
    virtual bool PostCommand(const char* command, Widget* sender);
    virtual void UpdateCursor();
    // Called on any thread, a loading thread's inside a resource load with the resource
    // manager's lock held: it must not wait for the main thread (PostToMainThread hands a box
    // over without waiting).
    virtual void ReportError(const char* text) = 0;
    virtual void RequestQuit() = 0;
    virtual void HandleCmdLineParam(const char* argument);
    virtual void BroadcastInstanceMessage();
    virtual void LoadingThreadProc() = 0;
    virtual void DrawUnderWidgets(Graphics& graphics);
    virtual void DrawOverWidgets(Graphics& graphics);
    virtual void LoadingThreadCompleted();
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void BeforeExit();
    virtual void OnRenderInitFailed(int code);
    virtual void UpdateF(float hundredths);
    virtual bool UpdateFrames();
    virtual void BeforeMakeWindow();
    virtual void DisplayModeChanged(int windowed, bool aspectCorrection, int maximized);
    virtual bool InitGame(int argc, char** argv) = 0;
    virtual bool PreInit();
    virtual bool StartLoading();
    // Stops what a thread the program waits for as it quits is doing (a script), from the
    // thread that waits; called only while such a thread still runs. Nothing here.
    virtual void CancelLoadingWork();

    bool Init(int argc, char** argv);
    bool UpdateAppStep();
    bool UpdateApp();
    void TimedStep();
    bool DrawFrame();
    bool RenderFrame(Image* target);
    // The statistics overlay over a frame drawn to the screen.
    void DrawDebugOverlay(Graphics& graphics);
    void CheckDeviceAfterDraw(bool ok);
    void StartLoadingThread();
    // Ends the loading thread as the program quits: a thread still running is told that the
    // program quits and its work is cancelled (CancelLoadingWork) before it is waited for, so
    // that no wait outlasts a script without end. Called as the frame loop ends, and by a
    // derived class's destructor before what the thread uses goes.
    void EndLoadingThread();
    void ResetFrameClock();
    void ResetInputState();
    // May be called on any thread: off the main thread the box is shown by the main thread
    // at its next pass, and the caller goes on at once (once quitting, no box comes).
    void Popup(const char* text, const char* caption);
    // Hands work to the main thread without waiting for it: there it runs at once, after what
    // other threads handed over before; else at the main thread's next pass, or as the frame
    // loop ends. A thread that may hold a lock the main thread takes (a loading thread in a
    // resource load) hands its boxes over this way.
    void PostToMainThread(std::function<void()> work);
    // Off the main thread: waits until the main thread has run what was handed over before
    // (a loading thread's boxes, before it ends the start), so the caller must hold no lock.
    // False when the program quits first.
    bool AwaitHandedOver();
    [[noreturn]] void Terminate(int exitCode);
    void SEHOccured();
    void NotifyImagesDeviceReset();

    // The window half (the window layer does the work).
    void ProcessMessages();
    void SwitchScreenMode(int windowed, bool aspectCorrection, int maximized);
    // Before the window exists: the mode it opens in.
    void SetStartMode(bool windowed, bool aspectCorrection)
    {
        mDefaultWindowed = windowed;
        mAspectCorrection = aspectCorrection;
    }
    void CycleScreenMode();
    // Whether the back buffer's aspect ratio differs from the logical screen's, so that an
    // aspect correction would change the picture.
    bool DisplayAspectDiffers() const;
    void HideWindow();
    // Off the main thread the box is shown by the main thread while the caller waits for its
    // answer, so the caller must hold no lock that the main thread may take; once quitting,
    // the answer of the box without a window.
    int MsgBox(const char* text, const char* caption, unsigned flags);

    // State read by the window layer, the crash reporter and tests.
    const nstd::string& Title() const { return mTitle; }
    void SetTitle(const char* title) { mTitle = title; }
    static TRect<int>& LogicalScreen();
    int Windowed() const { return mWindowed; }
    int Maximized() const { return mMaximized; }
    bool AspectCorrection() const { return mAspectCorrection; }
    bool IsActive() const { return mActive; }
    bool IsMinimized() const { return mMinimized; }
    bool IsEffectivelyActive() const { return mEffectivelyActive; }
    bool IsMouseInside() const { return mMouseInside; }
    bool IsQuitting() const { return gAppClosing.load(); }
    bool IsLoopRunning() const { return mLoopRunning; }
    bool IsLoadingFinished() const { return mLoadingFinished; }
    bool IsDrawingFailed() const { return mDrawingFailed; }
    uint32_t UpdateCount() const { return mUpdateCount; }
    uint32_t Remainder() const { return mRemainder; }
    int SingleStepState() const { return mSingleStep; }
    int ModifierBits() const { return mModifierBits; }
    int CursorIndex() const { return mCursorIndex; }
    // Chooses the current cursor slot; UpdateCursor shows it.
    void SetCursorIndex(int index) { mCursorIndex = index; }
    // The slot of a cursor name, or -1: the fixed slot names (after an optional
    // "IMAGE_CUSTOM_" and "CURSOR_"), then the custom names in the order they were added.
    int FindCursor(const char* name) const;
    // The slot of a cursor with a fixed name ("CURSOR_POINTER", "HAND"...), or -1.
    static int FindNamedCursorSlot(const char* name);
    // Appends a custom name; its slot follows the fixed ones.
    int AddCustomCursorName(const char* name);
    // Slot numbers stay below this; a custom name beyond it has no slot to fill.
    static constexpr int kCursorSlots = 32;
    // The previous cursor of the slot; slots outside the table are left alone.
    boost::intrusive_ptr<tesk::Cursor> SetCursorSlot(int slot, tesk::Cursor* cursor);
    tesk::Cursor* GetCursorSlot(int slot) const;
    // The cursor of the current slot, or none.
    tesk::Cursor* CurrentCursor() const;
    // Fills slots from the loaded "Cursors" group: each entry's id names its slot.
    void LoadCustomCursors();
    uint32_t LastTimerTick() const { return mLastTimerTick; }
    bool ScreenSaverPause() const { return mScreenSaverPause; }
    tesk::Render* Render() const { return mRender.get(); }
    WidgetManagerBase* WidgetManager() const { return mWidgetManager.get(); }
    WinPlatform* Platform() const { return mPlatform.get(); }

protected:
    // Developer-mode test of KeyDown; the application properties decide.
    virtual bool IsDeveloperMode() const;

private:
    friend class WIN_FendleAppBase;
    class MyImpl;

    static void Sleep(uint32_t ms);
    // Runs work on the main thread: at once there, else at the main thread's next pass
    // while this thread waits. False, with the work not done, when the program quits
    // before the main thread takes it.
    bool RunOnMainThread(const std::function<void()>& work);
    void RunMainThreadCalls();
    // Forgets the work handed over without waiting that the main thread has not run yet.
    void DropPostedCalls();
    static int MsgBoxHook(const char* text, const char* caption, unsigned type);
    bool DeveloperKeyDown(int key);
    void ReportDeveloperFatal();
    void PaceFrame(uint32_t start);
    void AnimateCursor(uint32_t ms);
    void RaiseLoopEvents(float hundredths);
    void TrackModifier(int key, bool down);

    std::unique_ptr<MyImpl> mImpl;
    int mMaximized = -1;
    bool mDefaultWindowed = true;
    int mWindowed = -1;
    bool mMouseInside = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mIconic = false;
    bool mDisabled = false;
    bool mEffectivelyActive = true;
    nstd::string mTitle;
    std::unique_ptr<tesk::Render> mRender;
    Font* mDebugFont = nullptr;
    std::unique_ptr<WidgetManagerBase> mWidgetManager;
    std::unique_ptr<WinPlatform> mPlatform;
    std::unique_ptr<ResourceManager> mResourceManager;

    bool mAspectCorrection = false;
    bool mModalBoxShown = false;
    bool mFrameOpen = false;
    bool mDrawingFailed = false;
    bool mLoadingFinished = false;
    bool mLoopRunning = false;
    bool mScreenSaverPause = false;
    bool mMaximizedForWorkArea = false;
    bool mNoMouseNeeded = false;

    uint32_t mUpdateCount = 0;
    uint32_t mBacklog = 0;
    uint32_t mRemainder = 0;
    uint32_t mLastFrameTime = 0;
    int mSingleStep = kStepOff;
    uint32_t mLastTimerTick = 0;
    uint32_t mLastScreenSaverCheck = 0;
    uint32_t mLastReinit = 0;

    bool mCtrlHeld = false;
    bool mAltHeld = false;
    bool mShiftHeld = false;
    bool mWinKeyHeld = false;
    int mModifierBits = 0;
    int mCursorIndex = 0;

    int (*mPreviousMsgBox)(const char*, const char*, unsigned) = nullptr;
};

} // namespace Fendle
