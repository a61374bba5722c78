// The application object: start-up, the frame loop with fixed steps and pacing, the
// loading thread, keyboard handling before the widgets, and shutdown.
#include "tesk/_fendle/FendleAppBase.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <strings.h>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <ctime>

#include "tesk/_fendle/AppSound.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManagerBase.h"
#include "tesk/_fendle/WinPlatform.h"
#include "tesk/core/AppCommand.h"
#include "tesk/core/AppLoopFinally.h"
#include "tesk/core/AppLoopN.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Random.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/misc/KbdBinds.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/render/Cursor.h"
#include "tesk/render/Render.h"
#include "tesk/render/StatsOverlay.h"
#include "tesk/render/TextureManager.h"
#include "tesk/thread/TeskThread.h"

namespace Fendle {

std::atomic<int> gBusyCount{0};
std::atomic<unsigned> gLoadingDone{0};
std::atomic<unsigned> gLoadingTotal{0};
std::atomic<bool> gShutdownRequested{false};
std::atomic<bool> gAppClosing{false};

namespace {

// One fixed update step.
constexpr uint32_t kStepMs = 20;
// Elapsed time beyond this is dropped, so a stall is not followed by a burst of steps.
constexpr uint32_t kMaxBacklogMs = 200;
// Pacing never sleeps longer than this (unless the minimum frame sleep is larger).
constexpr int32_t kMaxPaceSleepMs = 40;
// While loading, a frame lasts at least this long.
constexpr uint32_t kLoadingPeriodMs = 20;
// Frame settings used while there is no renderer: 100 frames a second, 1 ms minimum.
constexpr uint32_t kDefaultPeriodMs = 10;
constexpr int32_t kDefaultMinSleepMs = 1;
// A paused single-step loop idles this long per pass.
constexpr uint32_t kPausedSleepMs = 10;
// A failed device is set up again at most this often.
constexpr uint32_t kReinitIntervalMs = 1000;
constexpr uint32_t kScreenSaverCheckMs = 1000;
// Device set-up is retried this many times before the program gives up.
constexpr int kMaxSetupAttempts = 8;
constexpr int kResultInvalidColorDepth = 5;
constexpr uint32_t kRetrySleepMs = 50;
constexpr uint32_t kClearColor = 0xFF000000;
constexpr uint32_t kSeedMask = 0xAAAACAFE;
constexpr int kCursorNone = 11;
// Message-box flags of Popup: an OK button and the stop icon.
constexpr unsigned kPopupFlags = 0x10;

// Key codes the application object looks at.
enum Key : int {
    kKeyTab = 9, kKeyShift = 16, kKeyControl = 17, kKeyAlt = 18, kKeyEscape = 27,
    kKeyB = 66, kKeyM = 77, kKeyQ = 81, kKeyF3 = 114, kKeyF10 = 121, kKeyF11 = 122,
    kKeyMeta = 146, kKeyTilde = 192,
};

FendleAppBase* gApp = nullptr;
FendleAppBase::WidgetManagerFactory gWidgetManagerFactory = nullptr;

// A write to a page that allows no access: a real fault, which reaches the crash reporter
// the way any other fault does.
[[noreturn]] void RaiseAccessViolation()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 0;
    std::abort();
}

void ThreadSleep(uint32_t ms)
{
    tesk::thread::Sleep(ms);
}

FendleAppBase::SleepFunction gSleep = ThreadSleep;

} // namespace

// The private part: the application loading thread.
class FendleAppBase::MyImpl {
public:
    class AppLoadingThread : public tesk::thread::Thread {
    public:
        // The title waits for it.
        explicit AppLoadingThread(FendleAppBase& app) : mApp(app) { HoldClockWhileRunning(); }

    protected:
        void Run() override { mApp.LoadingThreadProc(); }

    private:
        FendleAppBase& mApp;
    };

    // Work that another thread hands to the main thread, which runs it at the start of its
    // next pass: a waiting caller's (work), or work handed over without waiting (posted).
    struct MainThreadCall {
        const std::function<void()>* work = nullptr;
        std::function<void()> posted;
        bool taken = false;
        bool done = false;
    };

    explicit MyImpl(FendleAppBase& app) : loadingThread(app) { customCursorNames.reserve(kReservedCursorNames); }

    std::mutex callLock;
    std::condition_variable callDone;
    std::deque<std::shared_ptr<MainThreadCall>> calls;

    // Room for this many custom cursor names is made at start.
    static constexpr size_t kReservedCursorNames = 16;
    std::vector<nstd::string> customCursorNames;
    boost::intrusive_ptr<tesk::Cursor> cursorSlots[FendleAppBase::kCursorSlots];
    boost::intrusive_ptr<tesk::Cursor> systemCursors[WinPlatform::kSystemCursors];
    AppLoadingThread loadingThread;
};

namespace {

// The cursor slots with fixed names; custom names take the slots after them.
const char* const kCursorSlotNames[] = {"POINTER", "HAND", "DRAGGING", "TEXT", "CIRCLE_SLASH", "SIZEALL",
                                        "SIZENESW", "SIZENS", "SIZENWSE", "SIZEWE", "WAIT", "NONE", "CUSTOM"};
constexpr int kNamedCursorSlots = 13;

// Skips a prefix compared without regard to ASCII letter case.
const char* SkipPrefix(const char* text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return strncasecmp(text, prefix, length) == 0 ? text + length : text;
}

} // namespace

int FendleAppBase::FindNamedCursorSlot(const char* name)
{
    if (!name || !*name)
        return -1;
    const char* rest = SkipPrefix(SkipPrefix(name, "IMAGE_CUSTOM_"), "CURSOR_");
    for (int slot = 0; slot < kNamedCursorSlots; ++slot)
        if (strcasecmp(rest, kCursorSlotNames[slot]) == 0)
            return slot;
    return -1;
}

int FendleAppBase::FindCursor(const char* name) const
{
    if (!name || !*name)
        return -1;
    if (const int slot = FindNamedCursorSlot(name); slot >= 0)
        return slot;
    const auto& custom = mImpl->customCursorNames;
    for (size_t i = 0; i < custom.size(); ++i)
        if (strcasecmp(name, custom[i].c_str()) == 0)
            return kNamedCursorSlots + static_cast<int>(i);
    return -1;
}

boost::intrusive_ptr<tesk::Cursor> FendleAppBase::SetCursorSlot(int slot, tesk::Cursor* cursor)
{
    if (slot < 0 || slot >= kCursorSlots)
        return nullptr;
    boost::intrusive_ptr<tesk::Cursor> previous = std::move(mImpl->cursorSlots[slot]);
    mImpl->cursorSlots[slot] = cursor;
    UpdateCursor();
    return previous;
}

tesk::Cursor* FendleAppBase::GetCursorSlot(int slot) const
{
    return slot >= 0 && slot < kCursorSlots ? mImpl->cursorSlots[slot].get() : nullptr;
}

void FendleAppBase::LoadCustomCursors()
{
    ResourceManager* manager = ResourceManager::Get();
    ResourceManager::Group* group = manager ? manager->FindGroup("Cursors") : nullptr;
    if (group) {
        group->LinkIds();
        group->LoadAll();
        for (size_t i = 0; i < group->Size(); ++i) {
            ResourceManager::BaseRes* entry = group->At(i);
            int slot = FindCursor(entry->mId.c_str());
            if (slot == -1)
                slot = AddCustomCursorName(entry->mId.c_str());
            SetCursorSlot(slot, CursorRes::CursorOf(entry));
        }
    }
    UpdateCursor();
}

int FendleAppBase::AddCustomCursorName(const char* name)
{
    mImpl->customCursorNames.push_back(nstd::string(name));
    return kNamedCursorSlots + static_cast<int>(mImpl->customCursorNames.size()) - 1;
}

void FendleAppBase::SetWidgetManagerFactory(WidgetManagerFactory factory)
{
    gWidgetManagerFactory = factory;
}

void FendleAppBase::SetSleepFunction(SleepFunction sleep)
{
    gSleep = sleep ? sleep : ThreadSleep;
}

FendleAppBase* FendleAppBase::Instance()
{
    return gApp;
}

TRect<int>& FendleAppBase::LogicalScreen()
{
    static TRect<int> screen(0, 0, 640, 480);
    return screen;
}

void FendleAppBase::Sleep(uint32_t ms)
{
    gSleep(ms);
}

FendleAppBase::FendleAppBase()
{
    gApp = this;
    mImpl = std::make_unique<MyImpl>(*this);
    LogicalScreen() = TRect<int>(0, 0, 640, 480);
    gBusyCount = 0;
    gLoadingDone = 0;
    gLoadingTotal = 0;
    gShutdownRequested = false;
    gAppClosing = false;
    if (tesk::AppProps* props = tesk::AppProps::Instance())
        mNoMouseNeeded = props->GetBool("NoMouseNeeded", false);
    if (gWidgetManagerFactory)
        mWidgetManager.reset(gWidgetManagerFactory());
    mResourceManager = std::make_unique<ResourceManager>();
    mPreviousMsgBox = tesk::SetMessageBoxHook(&FendleAppBase::MsgBoxHook);
    mPlatform.reset(WinPlatform::Create(*this));
    if (mPlatform)
        for (int i = 0; i < WinPlatform::kSystemCursors; ++i)
            mImpl->systemCursors[i] = mImpl->cursorSlots[i] = mPlatform->SystemCursorAt(i);
}

FendleAppBase::~FendleAppBase()
{
    if (mRender)
        mRender->Cleanup();
    mWidgetManager.reset();
    mDebugFont = nullptr;
    for (auto& cursor : mImpl->cursorSlots)
        cursor = nullptr;
    for (auto& cursor : mImpl->systemCursors)
        cursor = nullptr;
    mPlatform.reset();
    // Work handed over without waiting may use the derived class, which is gone here.
    DropPostedCalls();
    // The base behaviour: a derived class is already gone here.
    FendleAppBase::Shutdown();
    EndLoadingThread();
    if (gApp == this) {
        gApp = nullptr;
        tesk::SetMessageBoxHook(mPreviousMsgBox);
    }
    mRender.reset();
    mResourceManager.reset();
}

bool FendleAppBase::Init(int argc, char** argv)
{
    tesk::SeedRandom(tesk::TimeMs() ^ kSeedMask);
    if (!PreInit())
        return false;
    if (IsQuitting())
        return false;
    for (int i = 1; i < argc; ++i)
        HandleCmdLineParam(argv[i]);
    if (mPlatform)
        mPlatform->RegisterWindowClasses(argc, argv);
    if (mWidgetManager)
        mWidgetManager->SetScreenMapping(LogicalScreen(), LogicalScreen());
    if (mPlatform)
        mPlatform->MakeWindow();
    mCursorIndex = kCursorNone;
    UpdateCursor();
    tesk::SetMousePos(LogicalScreen().mWidth / 2, LogicalScreen().mHeight / 2);
    if (!InitGame(argc, argv))
        return false;
    if (mDebugFont == nullptr && ResourceManager::Get() != nullptr)
        mDebugFont = ResourceManager::Get()->GetFontIfLoaded("FONT_SYS");
    tesk::StatsOverlay::SizeBox(mDebugFont, LogicalScreen().mWidth, LogicalScreen().mHeight);
    mMouseInside = true;
    if (mWidgetManager)
        mWidgetManager->RehupMouse();
    return StartLoading();
}

bool FendleAppBase::UpdateAppStep()
{
    if (!mLoopRunning) {
        mLastTimerTick = tesk::TimeMs();
        mLoopRunning = true;
    }
    if (UpdateApp())
        return true;
    EndLoadingThread();
    // What the loading thread handed over as it ended (a content error's box) still comes.
    RunMainThreadCalls();
    mLoopRunning = false;
    return false;
}

bool FendleAppBase::UpdateApp()
{
    if (IsQuitting())
        return false;
    ProcessMessages();
    RunMainThreadCalls();
    // A close request (a signal, another thread) ends single stepping: the timed step
    // takes it up and the frames run on until the program has ended.
    if (mSingleStep != kStepOff && gShutdownRequested.load())
        mSingleStep = kStepOff;
    switch (mSingleStep) {
    case kStepPaused:
        Sleep(kPausedSleepMs);
        break;
    case kStepRequested:
        mSingleStep = kStepPaused;
        UpdateFrames();
        UpdateF(1.0f);
        DrawFrame();
        Ovek::GenerateEvent(tesk::AppLoopFinally{});
        break;
    default: {
        uint32_t countBefore = mUpdateCount;
        TimedStep();
        if (mUpdateCount != countBefore)
            Ovek::GenerateEvent(tesk::AppLoopFinally{});
        break;
    }
    }
    return !IsQuitting();
}

void FendleAppBase::TimedStep()
{
    if (gShutdownRequested.load())
        Shutdown();
    uint32_t start = tesk::TimeMs();
    uint32_t now = start;
    if (mLastFrameTime != 0) {
        mBacklog += now - mLastFrameTime;
        if (mBacklog > kMaxBacklogMs)
            mBacklog = kMaxBacklogMs;
    }
    mLastFrameTime = now;
    uint32_t total = mRemainder + mBacklog;
    uint32_t rest = total;
    for (uint32_t steps = total / kStepMs; steps > 0; --steps) {
        UpdateFrames();
        rest -= kStepMs;
    }
    AnimateCursor(total - rest);
    mRemainder = rest;
    UpdateF(static_cast<float>(mBacklog) * 0.1f);
    mBacklog = 0;
    DrawFrame();
    PaceFrame(start);
}

// Sleeps to the renderer's frame period (unless it waits for the vertical blank) and,
// while a loading thread works, about twice the frame's own work time more.
void FendleAppBase::PaceFrame(uint32_t start)
{
    bool vsync = mRender && mRender->VSync();
    int32_t slept = 0;
    if (!vsync) {
        uint32_t period = mRender ? static_cast<uint32_t>(mRender->FramePeriod()) : kDefaultPeriodMs;
        int32_t minSleep = mRender ? mRender->MinFrameSleep() : kDefaultMinSleepMs;
        if (gBusyCount.load() > 0 && period < kLoadingPeriodMs)
            period = kLoadingPeriodMs;
        int32_t s = static_cast<int32_t>(start + period - tesk::TimeMs());
        if (s > kMaxPaceSleepMs)
            s = kMaxPaceSleepMs;
        if (s < minSleep)
            s = minSleep;
        if (s > 0) {
            Sleep(static_cast<uint32_t>(s));
            slept = s;
        }
    }
    if (gBusyCount.load() > 0) {
        int32_t work = static_cast<int32_t>(tesk::TimeMs() - static_cast<uint32_t>(slept) - start);
        int32_t t = work * 2 - slept;
        if (t >= kMaxPaceSleepMs)
            t = kMaxPaceSleepMs;
        if (t > 0)
            Sleep(static_cast<uint32_t>(t));
    }
}

bool FendleAppBase::UpdateFrames()
{
    if (mScreenSaverPause)
        return false;
    if (!mLoadingFinished && mImpl->loadingThread.GetState() == tesk::thread::Thread::kFinished) {
        // What the loading thread handed over comes before its end is taken up.
        RunMainThreadCalls();
        mLoadingFinished = true;
        LoadingThreadCompleted();
    }
    ++mUpdateCount;
    if (!mMinimized) {
        UpdateCursor();
        if (mWidgetManager)
            mWidgetManager->UpdateFrame();
    }
    return true;
}

void FendleAppBase::UpdateF(float hundredths)
{
    if (!mMinimized && mWidgetManager)
        mWidgetManager->UpdateFrameF(mActive ? hundredths : 0.0f);
    RaiseLoopEvents(hundredths);
}

// Every phase gets its own copy of the same three values.
void FendleAppBase::RaiseLoopEvents(float hundredths)
{
    int32_t flags = (mMinimized ? 2 : 0) | (mActive ? 1 : 0);
    float dt = hundredths * 0.01f;
    uint32_t elapsed = mBacklog;
    Ovek::GenerateEvent(tesk::AppLoopN<-10>{flags, dt, elapsed});
    Ovek::GenerateEvent(tesk::AppLoopN<0>{flags, dt, elapsed});
    Ovek::GenerateEvent(tesk::AppLoopN<1>{flags, dt, elapsed});
    Ovek::GenerateEvent(tesk::AppLoopN<2>{flags, dt, elapsed});
    Ovek::GenerateEvent(tesk::AppLoopN<10>{flags, dt, elapsed});
}

bool FendleAppBase::DrawFrame()
{
    if (mDrawingFailed || mIconic || !mRender || !mRender->DeviceReady()) {
        CheckDeviceAfterDraw(false);
        return false;
    }
    uint32_t now = tesk::TimeMs();
    if (now - mLastScreenSaverCheck > kScreenSaverCheckMs) {
        mLastScreenSaverCheck = now;
        if (mPlatform)
            mPlatform->CheckScreenSaver(now);
    }
    if (mScreenSaverPause)
        return false;
    bool ok = RenderFrame(nullptr);
    mDrawingFailed = !ok;
    CheckDeviceAfterDraw(ok);
    return true;
}

bool FendleAppBase::RenderFrame(Image* target)
{
    if (!mRender)
        return false;
    bool ok = mRender->BeginFrame(target, kClearColor);
    mFrameOpen = ok;
    if (ok) {
        Graphics graphics(mRender.get());
        graphics.SetFont(mDebugFont);
        DrawUnderWidgets(graphics);
        if (mWidgetManager)
            mWidgetManager->DrawScreen(graphics);
        DrawOverWidgets(graphics);
        if (target == nullptr)
            DrawDebugOverlay(graphics);
    }
    mRender->EndFrame(GetCursorSlot(mCursorIndex));
    mFrameOpen = false;
    return ok;
}

void FendleAppBase::CheckDeviceAfterDraw(bool ok)
{
    if (mFrameOpen || IsQuitting() || mScreenSaverPause)
        return;
    if (ok && mRender && mRender->DeviceReady()) {
        mDrawingFailed = false;
        mLastReinit = 0;
        return;
    }
    mDrawingFailed = true;
    uint32_t now = tesk::TimeMs();
    bool shownMinimized = mPlatform && mPlatform->IsShownMinimized();
    if (!mActive || now - mLastReinit <= kReinitIntervalMs || mWindowed == -1 || shownMinimized ||
        mMinimized || !mPlatform)
        return;
    mLastReinit = now;
    int result = mPlatform->InitDDInterface();
    if (result != 0) {
        OnRenderInitFailed(result);
        return;
    }
    mDrawingFailed = false;
    NotifyImagesDeviceReset();
    if (mWidgetManager)
        mWidgetManager->MarkAllDirty();
}

void FendleAppBase::OnRenderInitFailed(int code)
{
    if (mRender && mRender->SetupAttempts() <= kMaxSetupAttempts && code != kResultInvalidColorDepth) {
        Sleep(kRetrySleepMs);
        return;
    }
    nstd::string text = "Failed to initialize Direct3D: ";
    if (mRender) {
        text += tesk::Render::GetResultName(code);
        text += " ";
        text += mRender->ErrorText();
    }
    Popup(text.c_str(), "Popup");
    Terminate(1);
}

void FendleAppBase::StartLoadingThread()
{
    if (mImpl->loadingThread.GetState() != tesk::thread::Thread::kCreated)
        return;
    gBusyCount.fetch_add(1);
    mImpl->loadingThread.Start();
}

void FendleAppBase::EndLoadingThread()
{
    if (mImpl->loadingThread.GetState() == tesk::thread::Thread::kStarted) {
        // It stops between its steps once it sees the program quit.
        gAppClosing = true;
        CancelLoadingWork();
    }
    mImpl->loadingThread.Join();
}

void FendleAppBase::CancelLoadingWork() {}

void FendleAppBase::LoadingThreadCompleted()
{
    gBusyCount.fetch_sub(1);
}

float FendleAppBase::GetLoadingProgress()
{
    if (mLoadingFinished)
        return 1.0f;
    unsigned total = gLoadingTotal.load();
    if (mImpl->loadingThread.GetState() == tesk::thread::Thread::kCreated || total == 0)
        return 0.0f;
    return std::min(static_cast<float>(gLoadingDone.load()) / static_cast<float>(total), 1.0f);
}

void FendleAppBase::ResetFrameClock()
{
    mBacklog = 0;
    mRemainder = 0;
    mLastFrameTime = tesk::TimeMs();
}

void FendleAppBase::ResetInputState()
{
    if (mWidgetManager)
        mWidgetManager->ClearKeys();
    mCtrlHeld = mAltHeld = mShiftHeld = mWinKeyHeld = false;
    mModifierBits = 0;
}

void FendleAppBase::Shutdown()
{
    // Logged once: later calls (the destructor's among them) find the program quitting.
    if (!tesk::thread::IsMainThread()) {
        gShutdownRequested = true;
    } else if (!IsQuitting()) {
        TESK_LOG << "1.Shutdown()" << mWindowed << '\n';
        gAppClosing = true;
        StopAllMusic();
        BeforeExit();
        HideWindow();
        TESK_LOG << "2.Shutdown()\n";
    }
    tesk::LogEnd();
    tesk::FlushLog();
}

void FendleAppBase::SEHOccured()
{
    SilenceSound();
    HideWindow();
    gAppClosing = true;
    UpdateCursor();
    TESK_LOG << "SEHOccured()\n";
    tesk::LogEnd();
    tesk::FlushLog();
}

bool FendleAppBase::RunOnMainThread(const std::function<void()>& work)
{
    if (tesk::thread::IsMainThread()) {
        work();
        return true;
    }
    // The main thread looks at the queue once a pass; quitting is set without a signal, so
    // the wait wakes now and then to see it. A main thread that waits for this thread to end
    // (a close while a location loads) will not look again either.
    constexpr auto kQuitCheck = std::chrono::milliseconds(20);
    auto call = std::make_shared<MyImpl::MainThreadCall>();
    call->work = &work;
    std::unique_lock<std::mutex> lock(mImpl->callLock);
    mImpl->calls.push_back(call);
    while (!call->done) {
        if ((IsQuitting() || tesk::thread::Thread::CurrentIsAwaited()) && !call->taken) {
            // The loop has ended or is ending: nobody will run it.
            mImpl->calls.erase(std::find(mImpl->calls.begin(), mImpl->calls.end(), call));
            return false;
        }
        mImpl->callDone.wait_for(lock, kQuitCheck);
    }
    return true;
}

void FendleAppBase::PostToMainThread(std::function<void()> work)
{
    if (tesk::thread::IsMainThread()) {
        // What other threads handed over first comes first.
        RunMainThreadCalls();
        work();
        return;
    }
    auto call = std::make_shared<MyImpl::MainThreadCall>();
    call->posted = std::move(work);
    std::lock_guard<std::mutex> lock(mImpl->callLock);
    mImpl->calls.push_back(std::move(call));
}

bool FendleAppBase::AwaitHandedOver()
{
    return RunOnMainThread([] {});
}

void FendleAppBase::RunMainThreadCalls()
{
    std::unique_lock<std::mutex> lock(mImpl->callLock);
    while (!mImpl->calls.empty()) {
        std::shared_ptr<MyImpl::MainThreadCall> call = std::move(mImpl->calls.front());
        mImpl->calls.pop_front();
        call->taken = true;
        lock.unlock();
        if (call->work)
            (*call->work)();
        else
            call->posted();
        lock.lock();
        call->done = true;
        mImpl->callDone.notify_all();
    }
}

void FendleAppBase::DropPostedCalls()
{
    std::lock_guard<std::mutex> lock(mImpl->callLock);
    auto& calls = mImpl->calls;
    calls.erase(std::remove_if(calls.begin(), calls.end(), [](const auto& call) { return !call->work; }),
                calls.end());
}

void FendleAppBase::Popup(const char* text, const char* caption)
{
    // The modal box, the key and button state and the frame clock belong to the main
    // thread: a loading thread's pop-up is shown there, and the loading thread goes on (it
    // may hold a lock that the main thread waits for).
    if (!tesk::thread::IsMainThread()) {
        PostToMainThread([this, shown = nstd::string(text ? text : ""), title = nstd::string(caption ? caption : "")] {
            Popup(shown.c_str(), title.c_str());
        });
        return;
    }
    if (mPlatform)
        mPlatform->BeginModalBox();
    if (!IsQuitting())
        MsgBox(text, caption, kPopupFlags);
    if (mPlatform)
        mPlatform->EndModalBox();
}

void FendleAppBase::Terminate(int exitCode)
{
    tesk::LogEnd();
    tesk::FlushLog();
    std::_Exit(exitCode);
}

int FendleAppBase::MsgBoxHook(const char* text, const char* caption, unsigned type)
{
    // An assertion on another thread may hold a lock that the main thread waits for, so
    // its box is not handed over: it takes the form that needs no window.
    if (gApp && tesk::thread::IsMainThread())
        return gApp->MsgBox(text, caption, type);
    return tesk::ShowMessageBox(text, caption, type, nullptr);
}

int FendleAppBase::MsgBox(const char* text, const char* caption, unsigned flags)
{
    if (!tesk::thread::IsMainThread()) {
        int answer = 0;
        if (RunOnMainThread([&] { answer = MsgBox(text, caption, flags); }))
            return answer;
        return tesk::ShowMessageBox(text, caption, flags, nullptr);
    }
    if (mPlatform)
        return mPlatform->MsgBox(text, caption, flags);
    return tesk::ShowMessageBox(text, caption, flags, nullptr);
}

void FendleAppBase::HandleCmdLineParam(const char* argument)
{
    if (std::strcmp(argument, "-crash") == 0)
        RaiseAccessViolation();
}

void FendleAppBase::TrackModifier(int key, bool down)
{
    auto apply = [&](bool& held, int bit) {
        held = down;
        mModifierBits = down ? (mModifierBits | bit) : (mModifierBits & ~bit);
    };
    switch (key) {
    case kKeyMeta: apply(mWinKeyHeld, 16); break;
    case kKeyControl: apply(mCtrlHeld, 8); break;
    case kKeyAlt: apply(mAltHeld, 4); break;
    case kKeyShift: apply(mShiftHeld, 2); break;
    default: break;
    }
}

bool FendleAppBase::KeyDown(int key)
{
    TrackModifier(key, true);
    if ((key == kKeyTab && mWinKeyHeld) || (key == kKeyEscape && mWinKeyHeld && mAltHeld)) {
        SwitchToWindowed(true);
        return true;
    }
    if (IsDeveloperMode() && DeveloperKeyDown(key))
        return true;
    if (mWidgetManager) {
        if (tesk::KbdBinds* bindings = tesk::GetKbdBinds()) {
            uint32_t bits = (mWidgetManager->IsKeyDown(kKeyAlt) ? 4 : 0) |
                            (mWidgetManager->IsKeyDown(kKeyShift) ? 2 : 0) |
                            (mWidgetManager->IsKeyDown(kKeyControl) ? 8 : 0) |
                            (mWidgetManager->IsKeyDown(kKeyMeta) ? 16 : 0);
            bindings->OnKey(static_cast<uint32_t>(key), bits);
        }
        mWidgetManager->KeyDown(key);
    }
    return false;
}

bool FendleAppBase::KeyUp(int key)
{
    TrackModifier(key, false);
    if (mWidgetManager)
        mWidgetManager->KeyUp(key);
    return true;
}

// The developer keys; true when the key was used.
bool FendleAppBase::DeveloperKeyDown(int key)
{
    WidgetManagerBase* keys = mWidgetManager.get();
    auto shown = [keys](int k) { return keys && keys->IsKeyDown(k); };
    switch (key) {
    case kKeyF3:
        tesk::CycleDrawFpsMode();
        return true;
    case kKeyF11:
        return mCtrlHeld;
    case kKeyB:
        return mShiftHeld;
    case kKeyTilde:
        if (!shown(kKeyControl))
            return false;
        if (shown(kKeyAlt)) {
            ReportDeveloperFatal();
            return true;
        }
        if (shown(kKeyShift)) {
            TESK_RTNEVER("Ctrl Shift ~");
            return true;
        }
        return false;
    case kKeyQ:
        if (mShiftHeld)
            tesk::CycleDrawFpsMode();
        else if (mCtrlHeld)
            tesk::MoveDebugOverlay();
        else
            return false;
        return true;
    case kKeyM:
        if (!keys)
            return false;
        if (!shown(kKeyShift))
            return false;
        tesk::SetMousePos(keys->LastMouseX(), keys->LastMouseY());
        return true;
    case kKeyF10:
        if (mCtrlHeld)
            return true;
        if (shown(kKeyShift)) {
            mSingleStep = kStepOff;
            ResetFrameClock();
            TESK_LOG << "Developer: single steps off\n";
        } else {
            mSingleStep = kStepRequested;
            TESK_LOG << "Developer: single step\n";
        }
        return true;
    default:
        return false;
    }
}

// Ctrl+Alt+~: a fatal report with the time and the working folder.
void FendleAppBase::ReportDeveloperFatal()
{
    std::time_t now = std::time(nullptr);
    char when[64] = {};
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y\n", &local);
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = 0;
    nstd::string appData;
    nstd::string resources;
    if (const tesk::AppPaths* paths = tesk::AppPaths::Instance()) {
        appData = paths->AppDataFolder().c_str();
        resources = paths->ResourceFolder().c_str();
    }
    TESK_FATAL("Ctrl Alt ~ - Pressed\n" << when << "\n cwd=" << cwd << "\n add=" << appData
                                         << "\n ard=" << resources);
}

bool FendleAppBase::IsDeveloperMode() const
{
    return tesk::gDeveloperMode != 0;
}

bool FendleAppBase::PostCommand(const char* command, Widget* /*sender*/)
{
    Ovek::GenerateEvent(tesk::AppCommand{command, nstd::string(), 0});
    return true;
}

// Inside the window the current slot's cursor shows (slot 11 without one hides the
// pointer, any other empty slot shows the arrow); outside, or while quitting, the slot's
// cursor is hidden and the system arrow returns.
void FendleAppBase::UpdateCursor()
{
    if (!mRender)
        return;
    tesk::Cursor* current = CurrentCursor();
    tesk::Cursor* arrow = mImpl->systemCursors[0].get();
    if (!IsQuitting() && mMouseInside) {
        if (current)
            current->Show();
        else if (mCursorIndex == kCursorNone)
            tesk::HideCursor();
        else if (arrow)
            arrow->Show();
        return;
    }
    if (current)
        current->Hide();
    if (arrow)
        arrow->Show();
}

tesk::Cursor* FendleAppBase::CurrentCursor() const
{
    return GetCursorSlot(mCursorIndex);
}

// The shown cursor of the current slot advances by the time the fixed steps used.
void FendleAppBase::AnimateCursor(uint32_t ms)
{
    boost::intrusive_ptr<tesk::Cursor> cursor = CurrentCursor();
    if (cursor && cursor->IsShown())
        cursor->Update(ms);
}

nstd::string FendleAppBase::GetExtraText()
{
    return nstd::string();
}

void FendleAppBase::MinimizeWindow()
{
    if (mPlatform)
        mPlatform->MinimizeWindow();
}

void FendleAppBase::SwitchToWindowed(bool /*unused*/)
{
    if (mWindowed == 0)
        SwitchScreenMode(1, mAspectCorrection, -1);
}

void FendleAppBase::BroadcastInstanceMessage()
{
    if (mPlatform)
        mPlatform->BroadcastInstanceMessage();
}

// Images not drawn in the last pass give their textures back; they are rebuilt when
// drawn again. Images flagged 0x100 keep theirs.
void FendleAppBase::ReleaseUnusedTextures()
{
    constexpr uint32_t kKeepTexturesFlag = 0x100;
    if (!mRender)
        return;
    int pass = mRender->PassCounter();
    Image::VisitAll([pass](Image& image) {
        if (image.GetPassStamp() != pass && (image.GetFlags() & kKeepTexturesFlag) == 0)
            image.NotifyChanged();
    });
}

void FendleAppBase::NotifyImagesDeviceReset()
{
    Image::VisitAll([](Image& image) { image.NotifyOwnListeners(); });
}
void FendleAppBase::DrawUnderWidgets(Graphics& /*graphics*/) {}
void FendleAppBase::DrawOverWidgets(Graphics& /*graphics*/) {}

void FendleAppBase::DrawDebugOverlay(Graphics& graphics)
{
    tesk::StatsOverlay::Inputs inputs;
    inputs.render = graphics.GetRender();
    inputs.textureBytes = tesk::TextureManager::sTextureBytes;
    inputs.tileBytes = tesk::TextureManager::sTileBytes;
    inputs.developerMode = IsDeveloperMode();
    if (mWidgetManager) {
        inputs.hasWidgetManager = true;
        inputs.lastMouseX = mWidgetManager->LastMouseX();
        inputs.lastMouseY = mWidgetManager->LastMouseY();
        inputs.lastDownX = mWidgetManager->LastDownX();
        inputs.lastDownY = mWidgetManager->LastDownY();
    }
    tesk::StatsOverlay::Instance().Draw(graphics, mDebugFont, inputs, tesk::TimeMs());
}
void FendleAppBase::GotFocus() {}
void FendleAppBase::LostFocus() {}
void FendleAppBase::BeforeExit() {}
void FendleAppBase::BeforeMakeWindow() {}
void FendleAppBase::DisplayModeChanged(int /*windowed*/, bool /*aspect*/, int /*maximized*/) {}

bool FendleAppBase::PreInit()
{
    return true;
}

bool FendleAppBase::StartLoading()
{
    return true;
}

void FendleAppBase::ProcessMessages()
{
    if (mPlatform)
        mPlatform->ProcessMessages();
}

void FendleAppBase::SwitchScreenMode(int windowed, bool aspectCorrection, int maximized)
{
    if (mPlatform)
        mPlatform->SwitchScreenMode(windowed, aspectCorrection, maximized);
}

void FendleAppBase::CycleScreenMode()
{
    if (mPlatform)
        mPlatform->CycleScreenMode();
}

bool FendleAppBase::DisplayAspectDiffers() const
{
    return mRender && mRender->ShownAspectDiffers();
}

void FendleAppBase::HideWindow()
{
    if (mPlatform)
        mPlatform->HideWindow();
}

} // namespace Fendle
