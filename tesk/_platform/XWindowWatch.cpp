#include "tesk/_platform/XWindowWatch.h"

#include "tesk/_platform/XErrorLog.h"
#include "tesk/core/Debug.h"

#include <string>

// Last: the X library's internals define "min" and "max", which the standard headers cannot take.
#include <X11/Xlibint.h>

namespace Fendle {

namespace {

// The program watches few windows at once: the game's and a message box over it.
constexpr size_t kSlots = 4;

std::atomic<XWindowWatch*>* Slots()
{
    static std::atomic<XWindowWatch*> slots[kSlots];
    return slots;
}

// Set while this thread asks the server whether the watch's window still exists: a missing
// window or drawable is then that window, whatever resource the server names.
thread_local const XWindowWatch* tAsking = nullptr;

// What the log has said of the errors so far.
XErrorLog& ErrorLog()
{
    static XErrorLog log;
    return log;
}

} // namespace

XWindowWatch::XWindowWatch(const char* destroyed, const char* disconnected, void (*onLost)())
    : mDestroyedText(destroyed), mDisconnectedText(disconnected), mOnLost(onLost)
{
    for (size_t i = 0; i < kSlots; ++i) {
        XWindowWatch* empty = nullptr;
        if (Slots()[i].compare_exchange_strong(empty, this))
            return;
    }
    TESK_LOG << "More windows are watched than the error handler looks at: " << destroyed;
}

XWindowWatch::~XWindowWatch()
{
    for (size_t i = 0; i < kSlots; ++i) {
        XWindowWatch* self = this;
        Slots()[i].compare_exchange_strong(self, nullptr);
    }
}

void XWindowWatch::Watch(Display* display, unsigned long window)
{
    mDisplay = nullptr;
    mWindow = 0;
    mLost = false;
    mDisconnected = false;
    mAsk = false;
    mWindow = window;
    mDisplay = display;
    if (display && mDisconnectedText)
        XSetIOErrorExitHandler(display, &XWindowWatch::OnConnectionLost, this);
}

void XWindowWatch::WatchWindow(unsigned long window)
{
    mWindow = window;
}

void XWindowWatch::MarkLost(bool disconnected)
{
    if (disconnected)
        mDisconnected = true;
    if (mLost.exchange(true))
        return;
    TESK_LOG << (disconnected && mDisconnectedText ? mDisconnectedText : mDestroyedText);
    // Told at once: what follows the loss may still be held up.
    tesk::FlushLog();
    if (mOnLost)
        mOnLost();
}

bool XWindowWatch::Ask()
{
    Display* display = mDisplay.load();
    const unsigned long window = mWindow.load();
    if (Lost() || !display || window == 0)
        return Lost();
    XWindowAttributes attributes;
    tAsking = this;
    XGetWindowAttributes(display, window, &attributes);
    tAsking = nullptr;
    return Lost();
}

bool XWindowWatch::AskAfterError()
{
    return mAsk.exchange(false) ? Ask() : Lost();
}

bool XWindowWatch::Take(const XEvent& event)
{
    const unsigned long window = mWindow.load();
    if (event.type != DestroyNotify || window == 0 || event.xdestroywindow.window != window)
        return false;
    MarkLost(false);
    return true;
}

int XWindowWatch::OnError(Display* display, XErrorEvent* error)
{
    const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
    for (size_t i = 0; i < kSlots; ++i) {
        XWindowWatch* watch = Slots()[i].load();
        if (!watch || watch->mDisplay.load() != display)
            continue;
        // What the connection's requests meet after the loss is part of it (a toolkit whose
        // question about the lost window failed goes on with what the answer left unset).
        if (watch->Lost())
            return 0;
        const unsigned long window = watch->mWindow.load();
        if (missing && window != 0 && (error->resourceid == window || tAsking == watch)) {
            watch->MarkLost(false);
            return 0;
        }
    }
    const std::string line = ErrorLog().Tell(error->request_code, error->minor_code, error->error_code, error->resourceid);
    if (!line.empty())
        TESK_LOG << line;
    for (size_t i = 0; i < kSlots; ++i)
        if (XWindowWatch* watch = Slots()[i].load())
            watch->mAsk = true;
    return 0;
}

XWindowWatch::ErrorHandler XWindowWatch::InstallErrorHandler()
{
    return XSetErrorHandler(&XWindowWatch::OnError);
}

// The X library would end the process here; the window is lost instead, and the call that met
// the loss returns. The library holds the connection's locks for the exit it expects: the
// user's lock is let go, so that no later call waits for ever, and the display's own lock, which
// the library has let go and the failing call lets go once more on its way out, is taken again.
void XWindowWatch::OnConnectionLost(Display* display, void* watch)
{
    static_cast<XWindowWatch*>(watch)->MarkLost(true);
    XUnlockDisplay(display);
    LockDisplay(display);
}

} // namespace Fendle
