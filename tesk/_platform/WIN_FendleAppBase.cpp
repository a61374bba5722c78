// The window half of the application object: queue of window messages, the window
// procedure, activity and muting, screen modes, the viewport, boxes, mouse and clipboard.
#include "tesk/_platform/WIN_FendleAppBase.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tesk/_fendle/AppSound.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/WidgetManagerBase.h"
#include "tesk/_platform/WinMessages.h"
#include "tesk/_platform/swdevice/D3DInterface.h"
#include "tesk/_platform/swdevice/SwSystem.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/render/Render.h"
#include "tesk/thread/MsTimer.h"

namespace Fendle {

using namespace tesk::win;

namespace {

// How often the running instance looks for a second start's notice.
constexpr uint32_t kNoticeCheckMs = 500;
// The window timer's period.
constexpr uint32_t kTimerPeriodMs = 10;
// Pauses around window re-creation and device set-up.
constexpr uint32_t kWindowSettleMs = 10;
// How long a window made again may wait for the focus its predecessor had.
constexpr uint32_t kFocusSettleMs = 1000;
// The screen-saver settings are read again after this long.
constexpr uint32_t kSettingsReadMs = 10000;
// The window must fit the work area with this margin, else it starts maximised.
constexpr int kWorkAreaMargin = 4;
// Share of the free work-area height above a new window, in 1024ths (three eighths).
constexpr int kAboveWindowShare = 384;
constexpr int kShareScale = 1024;

// A null rectangle stands for the whole frame, so the back end gets filled-in rectangles in either
// case.
TRect<int> RectOr(const tesk::gfx::Rect* rect, int width, int height)
{
    return rect ? TRect<int>(rect->x, rect->y, rect->width, rect->height) : TRect<int>(0, 0, width, height);
}

// Every frame the device presents goes to the window's back end.
void PresentToBackend(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch,
                      const tesk::gfx::Rect* source, const tesk::gfx::Rect* destination, void* context)
{
    // The frame only describes the picture: the pixel pointer is passed on as it came, and the
    // description itself lives no longer than this call.
    WindowBackend::Frame frame;
    frame.pixels = pixels;
    frame.width = width;
    frame.height = height;
    frame.pitch = pitch;
    frame.source = RectOr(source, width, height);
    frame.destination = RectOr(destination, width, height);
    // The context is the address that MakeDeviceRender stored as a WindowBackend pointer, so it
    // must be cast back to exactly that type.
    static_cast<WindowBackend*>(context)->PresentFrame(frame);
}

// The renderer over the software device, presenting into the back end.
tesk::Render* MakeDeviceRender(WindowBackend& backend)
{
    tesk::gfx::SwConfig config;
    // The display's real size: its shape decides whether full screen can keep the game's.
    int width = 0;
    int height = 0;
    // Without a known desktop size the configuration keeps its own default.
    if (backend.DesktopSize(width, height)) {
        config.desktop.width = width;
        config.desktop.height = height;
    }
    config.presentHook = PresentToBackend;
    // The device is handed a raw address and does not own the back end, which therefore has to
    // outlive the last frame presented.
    config.presentContext = &backend;
    return D3DInterface::Create(tesk::gfx::CreateSoftwareSystem(config));
}

// Holds a callable factory at all times, since SetRenderFactory turns null back into the default;
// MakeWindow calls it unchecked.
WIN_FendleAppBase::RenderFactory gRenderFactory = MakeDeviceRender;

// Relies on the button and move messages being numbered in one run; the wheel lies outside that
// run and is tested by itself.
bool IsMouseMessage(uint32_t message)
{
    return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) || message == WM_MOUSEWHEEL;
}

} // namespace

void WIN_FendleAppBase::SetRenderFactory(RenderFactory factory)
{
    gRenderFactory = factory ? factory : MakeDeviceRender;
}

void WIN_FendleAppBase::RunMainThreadCalls(FendleAppBase& app)
{
    app.RunMainThreadCalls();
}

WIN_FendleAppBase::WIN_FendleAppBase(FendleAppBase& app, std::unique_ptr<WindowBackend> backend)
    : mApp(app), mBackend(std::move(backend))
{
    MakeSystemCursors();
}

WIN_FendleAppBase::~WIN_FendleAppBase()
{
    // The cursors and the window are given up here in the body, while mBackend still exists;
    // members are destroyed after it.
    ReleaseSystemCursors();
    // Closing the descriptor also gives up the lock, so another start can claim the instance.
    if (mInstanceLock >= 0)
        ::close(mInstanceLock);
    if (mBackend->HasWindow())
        mBackend->DestroyMainWindow();
    mQueue.clear();
}

// There are no classes to register here; the step is used to claim the single instance. It returns
// true either way, and a refused claim is handed to the application to deal with.
bool WIN_FendleAppBase::RegisterWindowClasses(int /*argc*/, char** /*argv*/)
{
    if (!ClaimInstance())
        mApp.BroadcastInstanceMessage();
    return true;
}

// One program per application-data folder: a lock file named after the title. False when
// another process holds it.
bool WIN_FendleAppBase::ClaimInstance()
{
    const tesk::AppPaths* paths = tesk::AppPaths::Instance();
    // Without paths there is no name for the lock, so the claim counts as granted, and the empty
    // notice path turns the notice check off.
    if (!paths)
        return true;
    // With a host folder of /data and the title Game, the files are /data/NotifyGame.lock and
    // /data/NotifyGame.notice.
    std::string base = tesk::ToHostPath(paths->AppDataFolder().c_str()) + "/Notify" + paths->Title().c_str();
    mNoticePath = base + ".notice";
    // The descriptor stays open as long as this object, because the lock lives with it.
    // Close-on-exec keeps programs started by the game from inheriting it and holding the lock
    // after the game has ended.
    mInstanceLock = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file that cannot be opened does not keep the game from starting; it then runs without
    // the single-instance check.
    if (mInstanceLock < 0)
        return true;
    // Does not wait: a held lock fails at once. The system drops the lock when its process ends,
    // even by a crash, so a leftover lock file does not block the next start.
    return ::flock(mInstanceLock, LOCK_EX | LOCK_NB) == 0;
}

// The second start leaves its notice for the running one and ends.
void WIN_FendleAppBase::BroadcastInstanceMessage()
{
    if (!mNoticePath.empty()) {
        // The file stays empty, since its existence is the whole message. CheckInstanceNotice in
        // the running instance removes it.
        int notice = ::open(mNoticePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (notice >= 0)
            ::close(notice);
    }
    // Reached even when the notice could not be written, so the second start ends in any case.
    mApp.Terminate(0);
}

void WIN_FendleAppBase::CheckInstanceNotice()
{
    uint32_t now = tesk::TimeMs();
    if (mNoticePath.empty() || now - mLastNoticeCheck < kNoticeCheckMs)
        return;
    mLastNoticeCheck = now;
    // Removing the file is both the test and the receipt: success means a notice was there, and it
    // cannot be seen twice. Several starts between two checks count as one. The message goes
    // straight to the window procedure, which handles it without queueing.
    if (::unlink(mNoticePath.c_str()) == 0)
        WindowProc(kMainWindow, WM_INSTANCE_NOTIFY, 0, 0);
}

void WIN_FendleAppBase::ActivateOnNotify(uintptr_t wParam, intptr_t /*lParam*/)
{
    if (wParam != 0)
        return;
    if (mBackend->IsShownMinimized())
        mBackend->ShowWindow(WindowBackend::Show::Restore);
    mBackend->ShowWindow(WindowBackend::Show::Normal);
}

bool WIN_FendleAppBase::HasMainWindow() const
{
    return mBackend->HasWindow();
}

bool WIN_FendleAppBase::IsShownMinimized() const
{
    return mBackend->HasWindow() && mBackend->IsShownMinimized();
}

void WIN_FendleAppBase::MinimizeWindow()
{
    mBackend->ShowWindow(WindowBackend::Show::Minimized);
}

void WIN_FendleAppBase::HideWindow()
{
    if (mBackend->HasWindow())
        mBackend->ShowWindow(WindowBackend::Show::Hidden);
}

// A window that does not fit the work area (with a margin) starts maximised. The
// window is centred across and sits three eighths down the free height, kept 4 pixels
// inside the work area.
void WIN_FendleAppBase::PlaceWindowed(int& x, int& y, int& width, int& height)
{
    const TRect<int>& logical = FendleAppBase::LogicalScreen();
    width = logical.mWidth;
    height = logical.mHeight;
    TRect<int> work = mBackend->WorkArea();
    // Only an undecided state of -1 is settled here, so an explicit 0 or 1 stands. The second flag
    // records why the window was maximised; SwitchScreenMode reads it when it is asked to keep the
    // present state.
    if (mApp.mMaximized == -1 &&
        (work.mWidth < logical.mWidth || work.mHeight < logical.mHeight + kWorkAreaMargin)) {
        mApp.mMaximized = 1;
        mApp.mMaximizedForWorkArea = true;
    }
    const int right = work.mX + work.mWidth;
    const int bottom = work.mY + work.mHeight;
    // For an 800 by 600 window in a 1920 by 1040 work area at the origin, x is 1120 / 2 = 560 and
    // y is 440 * 384 / 1024 = 165.
    x = work.mX + (work.mWidth - width) / 2;
    y = work.mY + ((work.mHeight - height) * kAboveWindowShare) / kShareScale;
    // The right and bottom edges are corrected first, and the left and top have the last word. A
    // window 1040 wide in an area 1024 wide is pushed to -20, then brought back to 4, so its top
    // left corner stays in view.
    if (x + width >= right - kWorkAreaMargin)
        x = right - kWorkAreaMargin - width;
    if (y + height >= bottom - kWorkAreaMargin)
        y = bottom - kWorkAreaMargin - height;
    x = std::max(x, work.mX + kWorkAreaMargin);
    y = std::max(y, work.mY + kWorkAreaMargin);
}

void WIN_FendleAppBase::MakeWindow()
{
    TESK_LOG << "1.makeWindow_()\n";
    // Resolves the undecided -1 before anything else, as later code tests for exactly 0 or 1.
    if (mApp.mWindowed == -1)
        mApp.mWindowed = mApp.mDefaultWindowed ? 1 : 0;
    mApp.BeforeMakeWindow();
    // The game's own switch of screen mode makes the window again: the new one inherits the
    // focus of the old, which the system gives it only once it is shown.
    const bool carryFocus = mBackend->HasWindow() && mApp.mEffectivelyActive;
    // The old window goes before the new one is created. Whether it was active had to be read
    // first, since its loss can change that state.
    if (mBackend->HasWindow()) {
        TESK_LOG << "2.makeWindow_()\n";
        mBackend->DestroyMainWindow();
        FendleAppBase::Sleep(kWindowSettleMs);
    }
    TESK_LOG << "3.makeWindow_()" << mApp.mWindowed << '\n';
    const TRect<int>& logical = FendleAppBase::LogicalScreen();
    int width = logical.mWidth;
    int height = logical.mHeight;
    if (mApp.mWindowed != 0) {
        int x = 0;
        int y = 0;
        // May also decide that the window starts maximised, which the showing near the end of this
        // method takes up.
        PlaceWindowed(x, y, width, height);
        mBackend->CreateMainWindow(mApp.mTitle.c_str(), width, height, false);
        mBackend->MoveWindow(x, y);
        mApp.mWindowed = 1;
    } else {
        mBackend->CreateMainWindow(mApp.mTitle.c_str(), width, height, true);
        mApp.mWindowed = 0;
    }
    // The renderer is made once and kept when the window is made again; InitDDInterface then sets
    // it up on the new window.
    if (!mApp.mRender)
        mApp.mRender.reset(gRenderFactory(*mBackend));
    TESK_LOG << "4.makeWindow_()\n";
    tesk::FlushLog();
    FendleAppBase::Sleep(kWindowSettleMs);
    int result = InitDDInterface();
    // Ends only when the set-up returns 0. OnRenderInitFailed gets the error each time round, and
    // anything that is to change the outcome has to happen there.
    while (result != 0) {
        TESK_LOG << "5.makeWindow_()" << result << '\n';
        TESK_LOG << "5.makeWindow_() - onDDInterfaceError_\n";
        mApp.OnRenderInitFailed(result);
        FendleAppBase::Sleep(kWindowSettleMs);
        result = InitDDInterface();
    }
    FendleAppBase::Sleep(kWindowSettleMs);
    TESK_LOG << "6.makeWindow_()" << mApp.mWindowed << '\n';
    // The window has not been shown yet, so the system may not call it active; a carried focus
    // stands in for that answer.
    SyncActivity(carryFocus);
    mApp.NotifyImagesDeviceReset();
    if (mApp.mWidgetManager)
        mApp.mWidgetManager->MarkAllDirty();
    // Starts the timer's period afresh, so the time spent on making the window does not count
    // towards it.
    mLastTimerEmit = tesk::TimeMs();
    mBackend->ShowWindow(mApp.mMaximized == 1 ? WindowBackend::Show::Maximized
                                              : WindowBackend::Show::Normal);
    // Comes after the showing, and with false as well, which drops a hand-over left from before.
    CarryFocus(carryFocus);
    TESK_LOG << "7.makeWindow_()" << mApp.mWindowed << '\n';
    tesk::LogEnd();
    tesk::FlushLog();
}

// After a window is made: take the system's word on activity, unless the window replaces one
// that was active; a window that was minimised is restored, so its mute is lifted.
void WIN_FendleAppBase::SyncActivity(bool keepActive)
{
    bool wasActive = mApp.mActive;
    // Both flags are set before UpdateActiveState, which works out the activity from mActive and
    // mMinimized.
    mApp.mIconic = false;
    mApp.mActive = keepActive || mBackend->IsActiveWindow();
    if (mApp.mMinimized) {
        // Takes away every mute that is counted, not just the one that minimising raised.
        while (MuteCount() > 0)
            LowerMute();
        // Made equal to the new state so that the test below does not update the activity a second
        // time.
        wasActive = mApp.mActive;
        mApp.mMinimized = false;
        UpdateActiveState();
    }
    if (wasActive != mApp.mActive)
        UpdateActiveState();
}

int WIN_FendleAppBase::InitDDInterface()
{
    TESK_LOG << "1.initDDInterface_()\n";
    const TRect<int>& logical = FendleAppBase::LogicalScreen();
    tesk::Render* render = mApp.mRender.get();
    // Without a renderer the result is 0, which counts as success and lets the loop in MakeWindow
    // end.
    int result = render ? render->Setup(mBackend->NativeWindow(), logical.mWidth, logical.mHeight,
                                        mApp.mWindowed == 1, tesk::AppProps::Instance())
                        : 0;
    if (result == 0 && render) {
        // A window's back buffer is its client area (the frame is scaled into it).
        int width = 0;
        int height = 0;
        mBackend->ClientSize(width, height);
        // An empty client area is passed over, so the back buffer keeps the size it got from the
        // set-up.
        if (render->Windowed() && width > 0 && height > 0)
            render->SetBackBufferSize(width, height);
        // Must follow the change of back buffer size, because the viewport is worked out from it.
        RecalcViewport();
    }
    TESK_LOG << "2.initDDInterface_()==" << result << '\n';
    tesk::LogEnd();
    return result;
}

// For windowed, -1 keeps the present mode. For maximized, it means maximised if the work area once
// forced that, and the present state otherwise. A call that changes nothing returns before any
// button is released or window touched.
void WIN_FendleAppBase::SwitchScreenMode(int windowed, bool aspectCorrection, int maximized)
{
    if (windowed == -1)
        windowed = mApp.mWindowed;
    if (maximized == -1)
        maximized = mApp.mMaximizedForWorkArea ? 1 : mApp.mMaximized;
    if (windowed == mApp.mWindowed && aspectCorrection == mApp.mAspectCorrection &&
        maximized == mApp.mMaximized)
        return;
    // Buttons are let go before the switch, since their release may not reach the window that
    // follows.
    if (mApp.mWidgetManager)
        mApp.mWidgetManager->ReleaseAllButtons();
    // The differences are taken before the fields are overwritten, and the fields are stored
    // before the change is applied, because MakeWindow and RecalcViewport read them from the
    // application.
    bool windowedChanged = windowed != mApp.mWindowed;
    bool aspectChanged = aspectCorrection != mApp.mAspectCorrection;
    bool maximizedChanged = maximized != mApp.mMaximized;
    mApp.mWindowed = windowed;
    mApp.mAspectCorrection = aspectCorrection;
    mApp.mMaximized = maximized;
    ApplyScreenModeChange(windowedChanged, aspectChanged, maximizedChanged);
    mApp.ResetInputState();
    mApp.DisplayModeChanged(mApp.mWindowed, mApp.mAspectCorrection, mApp.mMaximized);
}

bool WIN_FendleAppBase::ApplyScreenModeChange(bool windowedChanged, bool /*aspectChanged*/,
                                              bool maximizedChanged)
{
    // With the same window kind and a renderer in place, showing the window differently and
    // fitting the viewport is enough. Otherwise the window is made again, which fits the viewport
    // as part of its set-up.
    if (!windowedChanged && mApp.mRender) {
        if (mApp.mWindowed != 0 && maximizedChanged)
            mBackend->ShowWindow(mApp.mMaximized == 1 ? WindowBackend::Show::Maximized
                                                      : WindowBackend::Show::Normal);
        RecalcViewport();
    } else {
        MakeWindow();
    }
    return true;
}

// Goes from a window to full screen with the aspect kept, then to full screen stretched, then back
// to a window that is not maximised. The stretched stage is skipped when the display has the
// picture's shape, as it would look the same.
void WIN_FendleAppBase::CycleScreenMode()
{
    if (mApp.mWindowed == 1)
        SwitchScreenMode(0, true, -1);
    else if (DisplayAspectDiffers() && mApp.mAspectCorrection)
        SwitchScreenMode(0, false, -1);
    else
        SwitchScreenMode(1, false, 0);
}

bool WIN_FendleAppBase::DisplayAspectDiffers() const
{
    return mApp.mRender && mApp.mRender->ShownAspectDiffers();
}

void WIN_FendleAppBase::RecalcViewport()
{
    tesk::Render* render = mApp.mRender.get();
    if (!render)
        return;
    const TRect<int>& logical = FendleAppBase::LogicalScreen();
    if (render->Windowed()) {
        const int w = render->BackBufferWidth();
        const int h = render->BackBufferHeight();
        const int aw = render->LogicalAspectWidth();
        const int ah = render->LogicalAspectHeight();
        TRect<int> window(0, 0, w, h);
        if (mApp.mAspectCorrection && aw > 0 && ah > 0) {
            // The width that the full height allows at the logical aspect. At 4 to 3, a back
            // buffer of 1000 by 600 gives 800, so the view is 800 wide at x 100, between side
            // bars. One of 600 by 600 also gives 800, which is too wide: the height becomes 450 at
            // y 75.
            int e = h * aw / ah;
            if (w > e) {
                window.mX = (w - e) / 2;
                window.mWidth = e;
            } else if (w < e) {
                int barred = ah * w / aw;
                window.mY = (h - barred) / 2;
                window.mHeight = barred;
            }
        }
        render->SetWindowViewport(window);
    } else {
        // An older confinement is lifted first; a new one is set below only when the view leaves
        // part of the back buffer uncovered.
        ClipMouseToRect(nullptr);
        render->FitViewport(mApp.mAspectCorrection && DisplayAspectDiffers());
        // The back end scales the frame onto the display: with bars, or stretched over a
        // display of another shape when the picture need not keep its own.
        mBackend->SetFullScreenFill(!mApp.mAspectCorrection && DisplayAspectDiffers());
        const TRect<int>& view = render->WindowViewport();
        if (!(view == TRect<int>(0, 0, render->BackBufferWidth(), render->BackBufferHeight())))
            ClipMouseToRect(&view);
    }
    // Done last, so that the widgets convert mouse positions with the viewport just chosen.
    if (mApp.mWidgetManager)
        mApp.mWidgetManager->SetScreenMapping(logical, render->WindowViewport());
}

// Keeps the held state of Ctrl, Alt and the Windows keys. It runs as a message arrives, not when
// it is dispatched, so the flags can be ahead of key messages still in the queue.
void WIN_FendleAppBase::TrackKeys(uint32_t message, uintptr_t wParam)
{
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (!down && message != WM_KEYUP && message != WM_SYSKEYUP)
        return;
    if (wParam == VK_CONTROL)
        mApp.mCtrlHeld = down;
    else if (wParam == VK_MENU)
        mApp.mAltHeld = down;
    else if (wParam == VK_LWIN || wParam == VK_RWIN)
        mApp.mWinKeyHeld = down;
}

// The queue step: false when the message was not queued.
bool WIN_FendleAppBase::Enqueue(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // While a box is up over the full screen, nothing is queued and no modifier key is followed.
    if (mApp.mModalBoxShown)
        return false;
    TrackKeys(message, wParam);
    if (!mQueue.empty()) {
        uint32_t last = mQueue.back().message;
        // A close stays the last entry: what came before it is still dispatched, and what comes
        // after it is refused until it has been taken out.
        if (last == WM_CLOSE)
            return false;
        // Timers that follow one another directly are merged, so a slow frame does not leave a row
        // of them behind.
        if (message == WM_TIMER && last == WM_TIMER)
            return false;
    }
    if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
        // One entry of either kind anywhere in the queue is enough, because both are dispatched
        // the same way.
        for (const Record& record : mQueue)
            if (record.message == WM_SYSCOLORCHANGE || record.message == WM_DISPLAYCHANGE)
                return false;
    }
    mQueue.push_back(Record{window, message, wParam, lParam});
    return true;
}

// Splits the work in two: simple state is noted at once, while work that touches widgets or the
// game mostly waits in the queue for Dispatch.
intptr_t WIN_FendleAppBase::WindowProc(uintptr_t window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam)
{
    switch (message) {
    case WM_SIZE:
        Enqueue(window, message, wParam, lParam);
        // Set on arrival, whereas mMinimized follows when OnSize handles the queued message.
        mApp.mIconic = wParam == SIZE_MINIMIZED;
        return 0;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP: {
        // The low half tells activation and the high half a minimised window; being activated
        // while minimised does not count as active.
        const bool active = LowSigned(wParam) != 0 && HighSigned(wParam) == 0;
        // While the focus is carried, a loss is the hand-over's, which the settling weighs.
        if (window == kMainWindow && mFocusCarried && !active) {
            TESK_LOG << "Focus: lost while handed over\n";
            tesk::LogEnd();
            tesk::FlushLog();
            return 0;
        }
        Enqueue(window, message, wParam, lParam);
        // Noted at once, even if the queue refused the message. A loss and a gain read in one go
        // therefore leave the flag true by the time both are dispatched, and no change of focus is
        // reported.
        if (window == kMainWindow)
            mApp.mActive = active;
        return 0;
    }
    case WM_ENABLE:
        mApp.mDisabled = wParam == 0;
        return 0;
    case WM_CLOSE:
        Enqueue(window, message, wParam, lParam);
        return 0;
    case WM_ENDSESSION:
        mApp.Shutdown();
        return 0;
    case WM_SETCURSOR:
        if (!mApp.IsQuitting())
            mApp.UpdateCursor();
        // By the convention of this message, a non-zero result says that the pointer has been
        // dealt with.
        return 1;
    case WM_NCLBUTTONDOWN:
        mApp.ResetFrameClock();
        return 0;
    case WM_MOVE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_TIMER:
        Enqueue(window, message, wParam, lParam);
        return 0;
    case WM_INSTANCE_NOTIFY:
        if (window == kMainWindow)
            ActivateOnNotify(wParam, lParam);
        return 0;
    default:
        if (IsMouseMessage(message))
            Enqueue(window, message, wParam, lParam);
        return 0;
    }
}

void WIN_FendleAppBase::EmitTimer()
{
    uint32_t now = tesk::TimeMs();
    if (now - mLastTimerEmit < kTimerPeriodMs)
        return;
    // The next period counts from now, so a long pause yields a single timer message instead of a
    // burst.
    mLastTimerEmit = now;
    WindowProc(kMainWindow, WM_TIMER, 100, 0);
}

void WIN_FendleAppBase::ProcessMessages()
{
    if (!mApp.IsQuitting()) {
        // The quit test is repeated for each event, because an earlier event of the same batch may
        // have begun the shutdown.
        mBackend->PumpEvents([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
            if (!mApp.IsQuitting())
                WindowProc(kMainWindow, message, wParam, lParam);
        });
        if (mBackend->HasWindow()) {
            EmitTimer();
            CheckInstanceNotice();
        }
        SettleFocus();
    }
    // The queue is emptied even while quitting. Each record is copied and removed before it is
    // dispatched, so a handler that adds messages or comes back here does not meet it again; what
    // it adds is handled in this same loop.
    while (!mQueue.empty()) {
        Record record = mQueue.front();
        mQueue.pop_front();
        Dispatch(record);
    }
}

void WIN_FendleAppBase::Dispatch(const Record& record)
{
    WidgetManagerBase* widgets = mApp.mWidgetManager.get();
    switch (record.message) {
    case WM_SIZE:
        OnSize(record);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (record.window == kMainWindow && !mApp.IsQuitting()) {
            // Does not look at the record's own parameters: the window procedure has already
            // stored the newest state in mActive.
            UpdateActiveState();
            if (mApp.mActive && widgets)
                widgets->MarkAllDirty();
        }
        break;
    case WM_CLOSE:
        // The frames must run for a quit that waits on a loading thread: no single stepping.
        if (record.window == kMainWindow || record.window == kInvisibleWindow) {
            mApp.mSingleStep = FendleAppBase::kStepOff;
            mApp.Shutdown();
        }
        break;
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        if (widgets) {
            widgets->VisitAll();
            widgets->MarkAllDirty();
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Input is stamped with the time of the last timer tick, which comes from the same clock
        // that OnTimer reads.
        mLastInputTime = mApp.mLastTimerTick;
        mApp.KeyDown(static_cast<int>(record.wParam));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        mLastInputTime = mApp.mLastTimerTick;
        mApp.KeyUp(static_cast<int>(record.wParam));
        break;
    case WM_CHAR:
        mLastInputTime = mApp.mLastTimerTick;
        if (widgets)
            widgets->KeyChar(static_cast<int>(record.wParam));
        break;
    case WM_TIMER:
        OnTimer(record);
        break;
    case WM_MOUSEWHEEL:
        // Whole notches only: a turn smaller than kWheelDelta divides to 0, and the sign keeps the
        // direction.
        if (widgets)
            widgets->MouseWheel(HighSigned(record.wParam) / kWheelDelta);
        break;
    default:
        if (IsMouseMessage(record.message))
            OnMouse(record);
        break;
    }
}

void WIN_FendleAppBase::OnSize(const Record& record)
{
    bool minimized = record.wParam == SIZE_MINIMIZED;
    // Acting only on a change keeps the mutes paired: one raised on minimising, one lowered on
    // coming back, however many size messages arrive.
    if (record.window == kMainWindow && !mApp.IsQuitting() && minimized != mApp.mMinimized) {
        mApp.mMinimized = minimized;
        if (minimized) {
            RaiseMute();
        } else {
            LowerMute();
            if (mApp.mWidgetManager)
                mApp.mWidgetManager->MarkAllDirty();
        }
    }
    // Follows the new mMinimized, since a minimised window counts as inactive even while it has
    // the focus.
    UpdateActiveState();
    if (record.wParam != SIZE_MAXIMIZED && record.wParam != SIZE_RESTORED)
        return;
    // The low half carries the width and the high half the height.
    int w = LowSigned(static_cast<uintptr_t>(record.lParam));
    int h = HighSigned(static_cast<uintptr_t>(record.lParam));
    tesk::Render* render = mApp.mRender.get();
    if (!render || !mApp.mWidgetManager)
        return;
    // A full-screen back buffer keeps the logical size, whatever the window's: the back end
    // scales the frame to the screen. A window shrunk to nothing keeps its last aspect.
    if (render->Windowed())
        render->SetBackBufferSize(w, h);
    // Follows the new back buffer size, from which the windowed viewport is computed.
    RecalcViewport();
    mApp.DisplayModeChanged(-1, mApp.mAspectCorrection, record.wParam == SIZE_MAXIMIZED);
}

// Notices the mouse leaving the window: no message says so.
void WIN_FendleAppBase::OnTimer(const Record& record)
{
    WidgetManagerBase* widgets = mApp.mWidgetManager.get();
    if (mApp.IsQuitting() || !mApp.mLoopRunning || !widgets)
        return;
    // This tick is what the input handlers use as their time, so it moves on even when the pointer
    // has not crossed an edge.
    mApp.mLastTimerTick = tesk::TimeMs();
    TRect<int> area = widgets->WindowRect();
    int x = 0;
    int y = 0;
    bool inside = record.window == kMainWindow && mBackend->PointerInWindow(x, y) && area.Contains(x, y);
    // Only a crossing goes further; a pointer that stays in or stays out costs nothing more.
    if (inside == mApp.mMouseInside)
        return;
    if (!inside) {
        // The position is made relative to the window area and then converted in place, as
        // MouseExit gets logical coordinates.
        int lx = x - area.mX;
        int ly = y - area.mY;
        widgets->WindowToLogical(lx, ly);
        widgets->MouseExit(lx, ly);
    }
    mApp.mMouseInside = inside;
    mApp.UpdateCursor();
}

void WIN_FendleAppBase::OnMouse(const Record& record)
{
    WidgetManagerBase* widgets = mApp.mWidgetManager.get();
    if (mApp.IsQuitting() || !widgets)
        return;
    int x = LowSigned(static_cast<uintptr_t>(record.lParam));
    int y = HighSigned(static_cast<uintptr_t>(record.lParam));
    widgets->WindowToLogical(x, y);
    mLastInputTime = mApp.mLastTimerTick;
    // The move is reported ahead of the button, so the widgets know what lies under the pointer
    // when the press or release reaches them.
    widgets->MouseMove(x, y);
    // Entry is noticed here straight away, without waiting for the next timer.
    if (!mApp.mMouseInside) {
        mApp.mMouseInside = true;
        mApp.UpdateCursor();
    }
    // Called before MouseUp, so DownButtons may still count the button that is going up, which is
    // why it is masked out. With left and right held, letting go of the left keeps the capture for
    // the right.
    auto releaseUnlessOthers = [&](int button) {
        if ((widgets->DownButtons() & ~button) == 0)
            mBackend->SetCapture(false);
    };
    // The last argument joins button and click count: 1 and 2 are single and double clicks of the
    // left button, the negatives are those of the right, and 3 is the middle.
    switch (record.message) {
    case WM_LBUTTONDOWN: mBackend->SetCapture(true); widgets->MouseDown(x, y, 1); break;
    case WM_LBUTTONDBLCLK: mBackend->SetCapture(true); widgets->MouseDown(x, y, 2); break;
    case WM_RBUTTONDOWN: mBackend->SetCapture(true); widgets->MouseDown(x, y, -1); break;
    case WM_RBUTTONDBLCLK: mBackend->SetCapture(true); widgets->MouseDown(x, y, -2); break;
    case WM_MBUTTONDOWN: mBackend->SetCapture(true); widgets->MouseDown(x, y, 3); break;
    case WM_LBUTTONUP:
        releaseUnlessOthers(WidgetManagerBase::kLeftButton);
        widgets->MouseUp(x, y, 1);
        break;
    case WM_RBUTTONUP:
        releaseUnlessOthers(WidgetManagerBase::kRightButton);
        widgets->MouseUp(x, y, -1);
        break;
    case WM_MBUTTONUP:
        releaseUnlessOthers(WidgetManagerBase::kMiddleButton);
        widgets->MouseUp(x, y, 3);
        break;
    default:
        break;
    }
}

// Clearing the settling flag gives each hand-over its full waiting time, even when one begins
// while another is pending.
void WIN_FendleAppBase::CarryFocus(bool carry)
{
    mFocusCarried = carry;
    mFocusSettling = false;
}

// A window made again, or one that a box of the program's own has had the focus of, that does
// not have the focus at the end of the settling time has lost it for real: the system's word
// is taken. The settling starts once the events of the hand-over have been read: the box held
// the main thread, and the game's first frame after a switch may take long.
void WIN_FendleAppBase::SettleFocus()
{
    if (!mFocusCarried)
        return;
    // The first call only sets the deadline; the verdict falls in a later one.
    if (!mFocusSettling) {
        mFocusSettling = true;
        mFocusSettleEnd = tesk::TimeMs() + kFocusSettleMs;
        return;
    }
    // The signed difference copes with the clock wrapping: with the deadline at 5 just past the
    // wrap and the time at 0xFFFFFFF0, it is -21, so the wait goes on.
    if (static_cast<int32_t>(tesk::TimeMs() - mFocusSettleEnd) < 0)
        return;
    mFocusCarried = false;
    // With no window there is no focus to judge, so the state is left as it is.
    const bool kept = !mBackend->HasWindow() || mBackend->IsActiveWindow();
    TESK_LOG << (kept ? "Focus: handed over\n" : "Focus: not back after the hand-over\n");
    tesk::LogEnd();
    tesk::FlushLog();
    if (!kept) {
        // The window procedure ignored losses during the hand-over, so the flag may still say
        // active and is put right here.
        mApp.mActive = false;
        UpdateActiveState();
    }
}

void WIN_FendleAppBase::UpdateActiveState()
{
    bool active = mApp.mActive && !mApp.mMinimized;
    // Only real changes pass, which keeps the mute raised on a loss matched by the one lowered on
    // the next gain.
    if (active == mApp.mEffectivelyActive)
        return;
    // Stored before the calls below, so that one of them coming back here finds the change already
    // made.
    mApp.mEffectivelyActive = active;
    WidgetManagerBase* widgets = mApp.mWidgetManager.get();
    if (active) {
        LowerMute();
        if (widgets)
            widgets->AppGotFocus();
        mApp.GotFocus();
        mApp.ResetInputState();
        mApp.UpdateCursor();
    } else {
        RaiseMute();
        if (widgets)
            widgets->AppLostFocus();
        mApp.ResetInputState();
        mApp.LostFocus();
        // Lets go of the mouse and the held buttons, because their release may now go to another
        // window.
        mBackend->SetCapture(false);
        if (widgets)
            widgets->ReleaseAllButtons();
    }
}

void WIN_FendleAppBase::CheckScreenSaver(uint32_t now)
{
    if (mApp.mWindowed != 1)
        return;
    // The settings are read again at intervals, not on each call, to spare the query.
    if (now - mLastSettingsRead > kSettingsReadMs) {
        mLastSettingsRead = now;
        WindowBackend::ScreenSaver saver = mBackend->QueryScreenSaver();
        mScreenSaverActive = saver.active;
        // The pause starts two seconds ahead of the screen saver, and after one second at the
        // least: a timeout of 60 gives 58000 ms, one of 2 gives 1000 ms.
        mScreenSaverThreshold = static_cast<uint32_t>(std::max(saver.timeoutSeconds - 2, 1)) * 1000;
        // The return further down would otherwise leave a pause standing once the saver has been
        // switched off.
        if (!mScreenSaverActive)
            mApp.mScreenSaverPause = false;
    }
    uint32_t systemInput = 0;
    // When the back end knows the system's last input, that replaces the game's own. It is capped
    // at now, as a later time would make the unsigned idle time below enormous.
    if (mBackend->LastInputTime(systemInput))
        mLastInputTime = std::min(systemInput, now);
    if (!mScreenSaverActive)
        return;
    uint32_t idle = now - mLastInputTime;
    if (mApp.mScreenSaverPause) {
        // While the saver is running the pause stays, whatever the idle time says.
        if (mBackend->QueryScreenSaver().running)
            return;
        if (idle < mScreenSaverThreshold) {
            mApp.mScreenSaverPause = false;
            if (mApp.mWidgetManager)
                mApp.mWidgetManager->MarkAllDirty();
        }
    } else if (idle > mScreenSaverThreshold) {
        mApp.mScreenSaverPause = true;
    }
}

// The box is the program's own window: the focus it takes from the game, and gives back once
// it is answered, is handed over as in a switch of screen mode.
int WIN_FendleAppBase::MsgBox(const char* text, const char* caption, unsigned flags)
{
    // Set before the box opens, so that the loss it causes is already ignored. A game that was not
    // active has no focus to get back.
    if (mBackend->HasWindow() && mApp.mEffectivelyActive)
        CarryFocus(true);
    BeginModalBox();
    int answer = mBackend->MessageBox(text, caption, flags);
    EndModalBox();
    return answer;
}

void WIN_FendleAppBase::BeginModalBox()
{
    // Only a full screen that has a renderer closes the queue for the length of the box; a
    // windowed game goes on queueing its messages.
    if (mApp.mWindowed == 0 && mApp.mRender)
        mApp.mModalBoxShown = true;
}

void WIN_FendleAppBase::EndModalBox()
{
    if (mApp.mWindowed == 0)
        mApp.mModalBoxShown = false;
    // The box held the main thread until it was answered, so the frame clock and the input state
    // start afresh.
    mApp.ResetFrameClock();
    mApp.ResetInputState();
    if (WidgetManagerBase* widgets = mApp.mWidgetManager.get()) {
        // The release of a button held when the box opened may have gone to the box.
        if (widgets->DownButtons() != 0) {
            widgets->ReleaseAllButtons();
            mBackend->SetCapture(false);
        }
        widgets->AppGotFocus();
    }
}

WinPlatform::CursorHandle WIN_FendleAppBase::CreateSystemCursor(SystemCursor shape)
{
    return mBackend->CreatePointer(shape);
}

WinPlatform::CursorHandle WIN_FendleAppBase::CreateCursor(const tesk::CursorFrames& frames)
{
    return mBackend->CreatePointer(frames);
}

void WIN_FendleAppBase::SetCursor(CursorHandle cursor)
{
    mBackend->SetPointer(cursor);
}

void WIN_FendleAppBase::DestroyCursor(CursorHandle cursor)
{
    mBackend->DestroyPointer(cursor);
}

bool WIN_FendleAppBase::GetCursorPos(int& x, int& y) const
{
    // The result tells whether there is a window, not whether the pointer is inside it, so the
    // back end's own answer is dropped.
    mBackend->PointerInWindow(x, y);
    return mBackend->HasWindow();
}

void WIN_FendleAppBase::ReleaseCapture()
{
    mBackend->SetCapture(false);
}

void WIN_FendleAppBase::SetMousePos(int x, int y)
{
    if (tesk::Render* render = mApp.mRender.get()) {
        const TRect<int>& view = render->WindowViewport();
        const TRect<int>& logical = FendleAppBase::LogicalScreen();
        if (logical.mWidth > 0 && logical.mHeight > 0) {
            // The reverse of the mapping used for incoming mouse positions. With a view of 800 by
            // 600 at x 100 and a logical screen of 640 by 480, the point 320, 240 goes to 500,
            // 300. Without a renderer the position is passed on unchanged.
            x = view.mWidth * x / logical.mWidth + view.mX;
            y = view.mHeight * y / logical.mHeight + view.mY;
        }
    }
    mBackend->WarpPointer(x, y);
}

void WIN_FendleAppBase::ClipMouseToRect(const TRect<int>* rect)
{
    mBackend->ConfinePointer(rect);
}

void WIN_FendleAppBase::SetClipboardText(const char* text)
{
    // A null text is taken as an empty one, since a string cannot be built from a null pointer.
    mBackend->SetClipboard(text ? text : "");
}

nstd::string WIN_FendleAppBase::GetClipboardText()
{
    std::string text = mBackend->GetClipboard();
    // Copied through a C string, so the text ends at its first zero character.
    return nstd::string(text.c_str());
}

} // namespace Fendle
