// The desktop back end over SDL2: window, input, focus, screen modes, pointer, clipboard.
#include "tesk/_platform/SdlBackend.h"
// Before the X library's internals, whose "min" and "max" macros the standard headers it
// includes cannot take.
#include "tesk/_platform/XWindowWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <setjmp.h>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_platform/FrameScale.h"
#include "tesk/_platform/InputTranslate.h"
#include "tesk/_platform/WinMessages.h"
#include "tesk/_platform/XMessageBox.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileOpenMe.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Fendle {

using namespace tesk::win;

namespace {

struct KeyPair {
    SDL_Keycode sdl;
    uint32_t vk;
};

// Keys whose code is not a letter, digit or function key.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE}, {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE}, {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME}, {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN}, {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN}, {SDLK_RGUI, VK_RWIN}, {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD}, {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE}, {SDLK_SEMICOLON, VK_OEM_1}, {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA}, {SDLK_MINUS, VK_OEM_MINUS}, {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2}, {SDLK_BACKQUOTE, VK_OEM_3}, {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5}, {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
};

int ButtonOf(uint8_t sdlButton)
{
    return sdlButton == SDL_BUTTON_RIGHT ? input::kRight
         : sdlButton == SDL_BUTTON_MIDDLE ? input::kMiddle : input::kLeft;
}

// Shell-style results of the desktop opener: above 32 is success.
constexpr int kOpenDone = 42;
constexpr int kOpenFailed = 2;

// Hands a link or a file (already checked by FileOpenMe) to the desktop's opener.
int OpenWithDesktop(const char* target)
{
    std::string url = target;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        url = "file://" + url;
    if (SDL_OpenURL(url.c_str()) != 0) {
        TESK_LOG << "open \"" << url << "\": " << SDL_GetError() << '\n';
        return kOpenFailed;
    }
    return kOpenDone;
}

tesk::ShellOpenHandler gPreviousOpenHandler = nullptr;

// The X display went away (its server ended, or it dropped the connection). The X library
// would end the process from inside the call that found out, with the sound thread still
// running over objects the exit is tearing down and the game unsaved. Instead the game takes
// the road of a window close, which saves; the library's calls on the lost display fail
// from here on.
int OnDisplayError(Display*)
{
    return 0;
}

std::atomic<bool> gDisplayLost{false};
Display* gWatchedDisplay = nullptr;

// Set while this thread is inside an SDL call that waits for the server's answer (a window
// shown, hidden or destroyed waits for the server to say it is done): the X library, once the
// display is lost, would wait there for ever, so the call is left through here instead.
thread_local sigjmp_buf* tLeaveWaitingCall = nullptr;

void OnDisplayLost(Display* display, void*)
{
    if (!gDisplayLost.exchange(true)) {
        TESK_LOG << "The display was lost: the game closes.\n";
        // Told at once: the rest of the way out may still be held up.
        tesk::FlushLog();
    }
    gShutdownRequested = true;
    // The library keeps the display locked for the exit it expects; another thread's call on
    // it would wait for ever.
    XUnlockDisplay(display);
    if (sigjmp_buf* leave = tLeaveWaitingCall) {
        tLeaveWaitingCall = nullptr;
        siglongjmp(*leave, 1);
    }
    // The library has let the display's own lock go, and the call that met the loss lets it go
    // once more on its way out: it is taken again for that.
    LockDisplay(display);
}

// The game's window on the X server, watched from its making to its end. Another client may
// destroy it (a desktop tool that closes windows by force): every later request on it fails,
// which tells that the window is gone, and the game closes in order, as for a close of the
// window; every error on the game's connection after that is taken as part of the loss (SDL, its
// question about the lost window failed, goes on with what the answer left unset, and asks about
// resources that never were). Any other error is logged and the game goes on, the window asked
// about at the next pump of events.
XWindowWatch gGameWindow("The game's window was destroyed by another program: the game closes.\n", nullptr,
                         [] { gShutdownRequested = true; });

// SDL puts its own error handler in place as its video starts (which hands the error on to
// the library's, after it, which ends the process), and its own back as it ends.
void WatchErrors()
{
    XWindowWatch::InstallErrorHandler();
}

// The lost display is noticed in whichever call meets it first, from the video's start on.
void WatchDisplay(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    WatchErrors();
    if (info.info.x11.display == gWatchedDisplay)
        return;
    gWatchedDisplay = info.info.x11.display;
    // The library's own error handler ends the process before the exit handler is asked.
    XSetIOErrorHandler(OnDisplayError);
    XSetIOErrorExitHandler(gWatchedDisplay, OnDisplayLost, nullptr);
}

// The game's window on the X server and its display; false without one.
bool XWindowOf(SDL_Window* window, Display*& display, Window& xwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display || info.info.x11.window == 0)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return true;
}

// SDL names its display only through a window: a hidden one is made for that and dropped.
void WatchVideoDisplay()
{
    if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN)) {
        WatchDisplay(probe);
        SDL_DestroyWindow(probe);
    }
}

} // namespace

// Runs call(data) unless the display is lost; false when it is, or is lost during the call.
// Nothing that needs destroying may live in this frame or in the call's: a display lost
// inside the call leaves it by a jump back here.
bool SdlBackend::CallWaitingOnServer(void (*call)(void*), void* data)
{
    if (gDisplayLost.load())
        return false;
    sigjmp_buf leave;
    if (sigsetjmp(leave, 0) != 0)
        return false;
    tLeaveWaitingCall = &leave;
    call(data);
    tLeaveWaitingCall = nullptr;
    return true;
}

uint32_t VirtualKeyOf(int sdlKey)
{
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<uint32_t>('A' + (sdlKey - SDLK_a));
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return static_cast<uint32_t>('0' + (sdlKey - SDLK_0));
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(sdlKey - SDLK_F1);
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(sdlKey - SDLK_KP_1);
    if (sdlKey == SDLK_KP_0)
        return VK_NUMPAD0;
    for (const KeyPair& pair : kKeys)
        if (pair.sdl == sdlKey)
            return pair.vk;
    return 0;
}

bool SdlBackend::Available()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Without a display the library falls back to drivers that show nothing ("offscreen",
    // "dummy"): a window there would play on unseen. Only a run that names such a driver
    // (SDL_VIDEODRIVER) gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool unseen = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (unseen && (asked == nullptr || std::strcmp(asked, driver) != 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    WatchVideoDisplay();
    return true;
}

SdlBackend::SdlBackend()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        TESK_LOG << "SDL video: " << SDL_GetError() << '\n';
    else
        WatchVideoDisplay();
    // The game pauses on focus loss itself; the system must not minimise a full screen.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    gPreviousOpenHandler = tesk::SetShellOpenHandler(&OpenWithDesktop);
}

SdlBackend::~SdlBackend()
{
    tesk::SetShellOpenHandler(gPreviousOpenHandler);
    DestroyMainWindow();
    mPointers.reset();
    if (DisplayLost())
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gWatchedDisplay = nullptr;
}

// Once the display is lost, or another client has destroyed the game's window, SDL must not
// be asked to change the window: hiding it (also on the way to destroying it) waits for an
// answer that never comes. The window and what belongs to it are left to the end of the
// process.
bool SdlBackend::DisplayLost()
{
    if (!gDisplayLost.load() && !gGameWindow.Lost())
        return false;
    if (mWindow) {
        mWindow = nullptr;
        mRenderer = nullptr;
        mTexture = nullptr;
        mScaled = nullptr;
    }
    return true;
}

// Asks the X server whether the game's window still exists: a window another client has
// destroyed makes the question fail, which the error handler takes for the window's loss. SDL,
// asked to hide such a window, would wait for ever for the server to say it is hidden.
bool SdlBackend::WindowLost()
{
    if (DisplayLost())
        return true;
    if (mWindow)
        gGameWindow.Ask();
    return DisplayLost();
}

bool SdlBackend::CreateMainWindow(const char* title, int width, int height, bool fullScreen)
{
    if (DisplayLost())
        return false;
    DestroyMainWindow();
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    // Full screen covers the desktop from the start: without a window manager to grow it,
    // a window of the game's size would show only a corner of the scaled frame.
    SDL_DisplayMode desktop{};
    if (fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        x = 0;
        y = 0;
        width = desktop.w;
        height = desktop.h;
    }
    mWindow = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!mWindow) {
        TESK_LOG << "SDL window: " << SDL_GetError() << '\n';
        return false;
    }
    WatchDisplay(mWindow);
    Display* display = nullptr;
    Window xwindow = 0;
    if (XWindowOf(mWindow, display, xwindow))
        gGameWindow.Watch(display, xwindow);
    else
        gGameWindow.Watch(nullptr);
    // The frame is finished in memory: SDL's own renderer copies it into the window's shared
    // image, with no graphics library loaded (whose threads, code and buffers would cost more
    // memory than the game and more time than the copy). The environment may ask for another.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    mRenderer = SDL_CreateRenderer(mWindow, -1, 0);
    mFullScreen = fullScreen;
    // Full screen: SDL scales the frame to fit with bars, and maps the mouse back into it.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_StartTextInput();
    return true;
}

void SdlBackend::DestroyMainWindow()
{
    if (WindowLost())
        return;
    gGameWindow.Watch(nullptr);
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    mTexture = nullptr;
    if (mScaled)
        SDL_DestroyTexture(mScaled);
    mScaled = nullptr;
    mClearedWidth = mClearedHeight = 0;
    if (mRenderer)
        SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    // Destroying a shown window waits for the server to hide it.
    if (mWindow)
        CallWaitingOnServer([](void* window) { SDL_DestroyWindow(static_cast<SDL_Window*>(window)); }, mWindow);
    mWindow = nullptr;
}

void SdlBackend::ShowWindow(Show how)
{
    if (WindowLost() || !mWindow)
        return;
    // Showing and hiding wait for the server to say it is done.
    struct Change {
        SDL_Window* window;
        Show how;
    } change{mWindow, how};
    CallWaitingOnServer(
        [](void* data) {
            const auto& c = *static_cast<Change*>(data);
            switch (c.how) {
            case Show::Hidden: SDL_HideWindow(c.window); break;
            case Show::Minimized: SDL_MinimizeWindow(c.window); break;
            case Show::Maximized: SDL_ShowWindow(c.window); SDL_MaximizeWindow(c.window); break;
            case Show::Restore: SDL_RestoreWindow(c.window); break;
            case Show::Normal: SDL_ShowWindow(c.window); SDL_RaiseWindow(c.window); break;
            }
        },
        &change);
    DisplayLost();
}

bool SdlBackend::IsShownMinimized() const
{
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlBackend::IsActiveWindow() const
{
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

TRect<int> SdlBackend::WorkArea() const
{
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0)
        SDL_GetDisplayBounds(0, &area);
    return TRect<int>(area.x, area.y, area.w, area.h);
}

bool SdlBackend::DesktopSize(int& width, int& height) const
{
    SDL_DisplayMode desktop{};
    width = height = 0;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0)
        return false;
    width = desktop.w;
    height = desktop.h;
    return true;
}

void SdlBackend::ClientSize(int& width, int& height) const
{
    width = height = 0;
    if (mWindow)
        SDL_GetWindowSize(mWindow, &width, &height);
}

void SdlBackend::MoveWindow(int x, int y)
{
    if (!DisplayLost() && mWindow)
        SDL_SetWindowPosition(mWindow, x, y);
}

void SdlBackend::PumpEvents(const Emit& emit)
{
    if (DisplayLost() || (gGameWindow.AskAfterError() && DisplayLost()))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event, emit);
    mPointers->Animate(SDL_GetTicks());
}

bool SdlBackend::ClosePending()
{
    // A window destroyed by another client is a close as well (its loss asks for it).
    if (WindowLost())
        return gGameWindow.Lost();
    SDL_PumpEvents();
    SDL_Event events[64];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
        return true;
    const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE && mWindow &&
            events[i].window.windowID == SDL_GetWindowID(mWindow))
            return true;
    return false;
}

void SdlCommandModifiers::Track(int sdlKey, bool down)
{
    if (sdlKey == SDLK_LCTRL || sdlKey == SDLK_RCTRL)
        ctrl = down;
    else if (sdlKey == SDLK_LALT)
        alt = down;
}

void SdlBackend::Translate(const SDL_Event& event, const Emit& emit)
{
    switch (event.type) {
    case SDL_QUIT:
        emit(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event, emit);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        uint32_t vk = VirtualKeyOf(event.key.keysym.sym);
        mModifiers.Track(event.key.keysym.sym, event.type == SDL_KEYDOWN);
        if (vk == 0)
            break;
        bool alt = mModifiers.alt && vk != VK_MENU;
        if (event.type == SDL_KEYDOWN)
            input::EmitKeyDown(vk, mModifiers.ctrl, alt, emit);
        else
            input::EmitKeyUp(vk, alt, emit);
        break;
    }
    case SDL_TEXTINPUT:
        // Ctrl and Alt combinations type their control characters with the key instead.
        if (mModifiers.TypesText())
            input::EmitText(event.text.text, emit);
        break;
    case SDL_MOUSEMOTION: {
        int x = event.motion.x;
        int y = event.motion.y;
        StretchedToFrame(x, y);
        input::EmitMouseMove(x, y, emit);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int x = event.button.x;
        int y = event.button.y;
        StretchedToFrame(x, y);
        if (event.type == SDL_MOUSEBUTTONDOWN)
            input::EmitButtonDown(ButtonOf(event.button.button), event.button.clicks, x, y, emit);
        else
            input::EmitButtonUp(ButtonOf(event.button.button), x, y, emit);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        StretchedToFrame(x, y);
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        input::EmitWheel(notches * kWheelDelta, x, y, emit);
        break;
    }
    default:
        break;
    }
}

void SdlBackend::TranslateWindowEvent(const SDL_Event& event, const Emit& emit)
{
    // A window the game has since made again (a switch of screen mode), or one of SDL's own,
    // tells nothing about the main window: its focus lost on the way out above all.
    if (!mWindow || event.window.windowID != SDL_GetWindowID(mWindow))
        return;
    int w = 0;
    int h = 0;
    ClientSize(w, h);
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        emit(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        emit(WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        emit(WM_SIZE, SIZE_MAXIMIZED, MakeLParam(w, h));
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        emit(WM_SIZE, SIZE_RESTORED, MakeLParam(w, h));
        break;
    case SDL_WINDOWEVENT_MOVED:
        emit(WM_MOVE, 0, MakeLParam(event.window.data1, event.window.data2));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        emit(WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        emit(WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    default:
        break;
    }
}

void SdlBackend::SetCapture(bool captured)
{
    if (DisplayLost())
        return;
    SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

// Full screen shows the frame scaled with bars (SDL's logical size, set at the first frame);
// pointer positions of the frame and of the screen pass through the same mapping. SDL maps the
// mouse events itself. A frame stretched over the screen has no logical size: its positions
// are mapped here, by the screen's size against the frame's.
bool SdlBackend::ScalesFrame() const
{
    return mFullScreen && mRenderer && mTexture;
}

void SdlBackend::StretchedToFrame(int& x, int& y) const
{
    if (!Stretches())
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(mWindow, &width, &height);
    if (width <= 0 || height <= 0)
        return;
    x = int(int64_t(x) * mSourceWidth / width);
    y = int(int64_t(y) * mSourceHeight / height);
}

bool SdlBackend::PointerInWindow(int& x, int& y) const
{
    SDL_GetMouseState(&x, &y);
    if (Stretches()) {
        StretchedToFrame(x, y);
    } else if (ScalesFrame()) {
        float fx = 0;
        float fy = 0;
        SDL_RenderWindowToLogical(mRenderer, x, y, &fx, &fy);
        x = int(std::floor(fx));
        y = int(std::floor(fy));
    }
    return mWindow && SDL_GetMouseFocus() == mWindow;
}

void SdlBackend::WarpPointer(int x, int y)
{
    if (DisplayLost() || !mWindow)
        return;
    int width = 0;
    int height = 0;
    if (Stretches()) {
        SDL_GetWindowSize(mWindow, &width, &height);
        if (mSourceWidth > 0 && mSourceHeight > 0) {
            x = int(int64_t(x) * width / mSourceWidth);
            y = int(int64_t(y) * height / mSourceHeight);
        }
    } else if (ScalesFrame()) {
        int wx = 0;
        int wy = 0;
        SDL_RenderLogicalToWindow(mRenderer, float(x), float(y), &wx, &wy);
        x = wx;
        y = wy;
    }
    SDL_WarpMouseInWindow(mWindow, x, y);
}

void SdlBackend::ConfinePointer(const TRect<int>* rect)
{
    if (DisplayLost() || !mWindow)
        return;
    SDL_SetWindowGrab(mWindow, rect ? SDL_TRUE : SDL_FALSE);
}

void SdlBackend::SetClipboard(const std::string& text)
{
    if (DisplayLost())
        return;
    SDL_SetClipboardText(text.c_str());
}

std::string SdlBackend::GetClipboard()
{
    if (DisplayLost())
        return std::string();
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

// The buttons the flags ask for (OK; OK and Cancel; Abort, Retry and Ignore), answering in the
// engine's numbering; Escape and the window's close give Cancel where it is offered. The box
// is the program's own on an X display: it gives the default answer when the game is asked to
// close, and counts as closed when another client destroys it or its connection is lost. SDL's
// shows only where there is no X display: on one, SDL's box waits for its answer whatever
// becomes of its window (a box destroyed by another client would hold the game for ever), so
// a box that cannot be shown there takes the answer of the box without a window.
int SdlBackend::MessageBox(const char* text, const char* caption, unsigned flags)
{
    if (DisplayLost())
        return tesk::ShowMessageBox(text, caption, flags, nullptr);
    const MessageBoxChoice choice = ChoiceOfFlags(flags);
    unsigned long gameWindow = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (mWindow && SDL_GetWindowWMInfo(mWindow, &info) && info.subsystem == SDL_SYSWM_X11)
        gameWindow = info.info.x11.window;
    int answer = 0;
    const bool logged = (flags & tesk::kMbUnlogged) == 0;
    const BoxEnd end = ShowXMessageBox(text, caption, choice, gameWindow, answer);
    if (end == BoxEnd::kGone)
        TakeFocusLeftBehind();
    if (end != BoxEnd::kNotShown) {
        if (logged)
            TESK_LOG << "Message box \"" << (caption ? caption : "") << "\" answered " << answer << '\n';
        return answer;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (DisplayLost() || gShutdownRequested.load() || (driver != nullptr && std::strcmp(driver, "x11") == 0))
        return tesk::ShowMessageBox(text, caption, flags, nullptr);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < choice.buttons.size(); ++i) {
        Uint32 buttonFlags = 0;
        if (i == choice.defaultButton)
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (choice.buttons[i].answer == choice.closeAnswer)
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({buttonFlags, choice.buttons[i].answer, choice.buttons[i].label});
    }
    SDL_MessageBoxData data{};
    data.flags = Uint32((flags & tesk::kMbIconError) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
                 Uint32(SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT);
    data.window = mWindow;
    data.title = caption;
    data.message = text;
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    if (SDL_ShowMessageBox(&data, &answer) == 0) {
        // Closed without a button.
        if (answer < 0)
            answer = choice.closeAnswer;
        if (logged)
            TESK_LOG << "Message box \"" << (caption ? caption : "") << "\" answered " << answer << '\n';
        return answer;
    }
    TESK_LOG << "SDL message box: " << SDL_GetError() << '\n';
    return tesk::ShowMessageBox(text, caption, flags, nullptr);
}

// A box gone without giving the focus back (destroyed by another client, or its connection
// lost) leaves the focus where the server puts it: on the root window, or on none. The game's
// window takes it back, as a window manager gives it to the window a dialog belongs to; a focus
// that another window holds is left there.
void SdlBackend::TakeFocusLeftBehind()
{
    Display* display = nullptr;
    Window xwindow = 0;
    if (WindowLost() || !XWindowOf(mWindow, display, xwindow))
        return;
    Window focused = None;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (focused != None && focused != PointerRoot && focused != DefaultRootWindow(display))
        return;
    // Only a window shown can take the focus.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.map_state != IsViewable)
        return;
    XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
    XFlush(display);
}

// The screen saver stays off while the game runs (SDL turns it off); nothing to wait for.
WindowBackend::ScreenSaver SdlBackend::QueryScreenSaver()
{
    ScreenSaver saver;
    saver.active = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    saver.timeoutSeconds = 0;
    return saver;
}

void SdlBackend::PresentFrame(const Frame& frame)
{
    if (DisplayLost())
        return;
    if (!mRenderer || !frame.pixels)
        return;
    if (!mTexture || mTextureWidth != frame.width || mTextureHeight != frame.height) {
        if (mTexture)
            SDL_DestroyTexture(mTexture);
        mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     frame.width, frame.height);
        if (!mTexture) {
            TESK_LOG << "SDL frame texture: " << SDL_GetError() << '\n';
            return;
        }
        // The back buffer's alpha is not part of the picture.
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
        mTextureWidth = frame.width;
        mTextureHeight = frame.height;
        mSourceWidth = frame.source.mWidth;
        mSourceHeight = frame.source.mHeight;
        ApplyFullScreenFit();
    }
    if (mFullScreen && PresentScaled(frame))
        return;
    SDL_UpdateTexture(mTexture, nullptr, frame.pixels, frame.pitch * int(sizeof(uint32_t)));
    const SDL_Rect source{frame.source.mX, frame.source.mY, frame.source.mWidth, frame.source.mHeight};
    const SDL_Rect destination{frame.destination.mX, frame.destination.mY, frame.destination.mWidth,
                               frame.destination.mHeight};
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_RenderCopy(mRenderer, mTexture, &source, mFullScreen ? nullptr : &destination);
    SDL_RenderPresent(mRenderer);
}

void SdlBackend::SetFullScreenFill(bool fill)
{
    if (fill == mFill)
        return;
    mFill = fill;
    if (!DisplayLost())
        ApplyFullScreenFit();
}

// Full screen: the frame fits the screen with bars through SDL's logical size, or without one
// covers it all. The bars are cleared at the next frame.
void SdlBackend::ApplyFullScreenFit()
{
    if (!mFullScreen || !mRenderer || !mTexture)
        return;
    if (mFill)
        SDL_RenderSetLogicalSize(mRenderer, 0, 0);
    else
        SDL_RenderSetLogicalSize(mRenderer, mSourceWidth, mSourceHeight);
    mClearedWidth = mClearedHeight = 0;
}

// Full screen: the frame's source is scaled here, straight into a texture of the size it takes
// on the screen, which SDL then copies as it is (its own scaling of a frame takes several times
// longer). False when the renderer's picture of that size cannot be had.
bool SdlBackend::PresentScaled(const Frame& frame)
{
    const TRect<int>& from = frame.source;
    if (from.mX < 0 || from.mY < 0 || from.mWidth <= 0 || from.mHeight <= 0 || from.mX + from.mWidth > frame.width ||
        from.mY + from.mHeight > frame.height)
        return false;
    // Where the logical size puts the whole frame, in the screen's pixels.
    SDL_Rect viewport;
    float scaleX = 1;
    float scaleY = 1;
    SDL_RenderGetViewport(mRenderer, &viewport);
    SDL_RenderGetScale(mRenderer, &scaleX, &scaleY);
    const int width = int(float(viewport.w) * scaleX);
    const int height = int(float(viewport.h) * scaleY);
    if (width <= 0 || height <= 0)
        return false;
    if (!mScaled || mScaledWidth != width || mScaledHeight != height) {
        if (mScaled)
            SDL_DestroyTexture(mScaled);
        mScaled = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!mScaled)
            return false;
        SDL_SetTextureBlendMode(mScaled, SDL_BLENDMODE_NONE);
        mScaledWidth = width;
        mScaledHeight = height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(mScaled, nullptr, &pixels, &pitch) != 0)
        return false;
    ScaleFrame(frame.pixels + size_t(from.mY) * size_t(frame.pitch) + size_t(from.mX), from.mWidth, from.mHeight,
               frame.pitch, static_cast<uint32_t*>(pixels), width, height, pitch / int(sizeof(uint32_t)), mScaleRows);
    SDL_UnlockTexture(mScaled);
    // The frame covers everything but the bars, and the window's image keeps them black from
    // one frame to the next: they are cleared when the screen's size changes (the image is then
    // a new one), and now and then in case it was replaced at the same size.
    int screenWidth = 0;
    int screenHeight = 0;
    SDL_GetRendererOutputSize(mRenderer, &screenWidth, &screenHeight);
    constexpr unsigned kFramesBetweenClears = 64;
    if (screenWidth != mClearedWidth || screenHeight != mClearedHeight || ++mFramesSinceClear >= kFramesBetweenClears) {
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        mClearedWidth = screenWidth;
        mClearedHeight = screenHeight;
        mFramesSinceClear = 0;
    }
    SDL_RenderCopy(mRenderer, mScaled, nullptr, nullptr);
    SDL_RenderPresent(mRenderer);
    return true;
}

} // namespace Fendle
