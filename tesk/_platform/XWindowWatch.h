// The program's own windows on an X server, watched for their loss: another client may destroy
// one (a desktop tool that closes windows by force), or the server may drop the connection it
// was made on (the same tool killing its client). Every window the program waits on is watched
// here: the process's one X error handler tells which of them a failed request found gone, the
// window's own loop takes its destruction as the server tells it, and asks the server after an
// error that named no window. A lost window ends its own wait; its owner says what the loss
// means (the game's window closes the game; a message box counts as closed).
#pragma once

#include <X11/Xlib.h>

#include <atomic>

namespace Fendle {

class XWindowWatch {
public:
    // `destroyed`: the log's line (ending in a line break) when another client has destroyed the
    // window; `disconnected`: when the server dropped the connection the window was made on (none:
    // the owner watches its connection itself). `onLost` runs once the loss is told, on the thread
    // that met it, inside the X library's handlers: it may not call the X library.
    XWindowWatch(const char* destroyed, const char* disconnected = nullptr, void (*onLost)() = nullptr);
    ~XWindowWatch();
    XWindowWatch(const XWindowWatch&) = delete;
    XWindowWatch& operator=(const XWindowWatch&) = delete;

    // Watches the window, made on the display's connection (a display and window of none: watches
    // nothing); a loss told before is forgotten. With a text for it, the connection's loss loses
    // the window too, from here on: the connection may be watched before its window is made.
    void Watch(Display* display, unsigned long window = 0);
    // The window made since on the watched connection.
    void WatchWindow(unsigned long window);
    unsigned long Watched() const { return mWindow.load(); }
    // Destroyed by another client, or its connection dropped.
    bool Lost() const { return mLost.load(); }
    // Whether the loss was the connection's (no request may be made on it any more).
    bool Disconnected() const { return mDisconnected.load(); }

    // Asks the server whether the window still exists: one that does not is lost. True when it is
    // lost. Not on a lost connection.
    bool Ask();
    // Asks only when an error that named none of the watched windows has come since the last time
    // (a window gone may make requests fail that name another resource); else whether it is lost.
    bool AskAfterError();
    // The server's word that the window was destroyed (its DestroyNotify, for a window that
    // selects its structure's events) loses it. True when the event was that.
    bool Take(const XEvent& event);

    // The program's error handler for every X connection: an error on a watched window, or on any
    // resource while that window's existence is being asked, loses the window, and every error on
    // its connection after that is part of the loss; other errors are logged, each kind once, and
    // the watched windows are asked about at their next look. Nothing ends the program.
    static int OnError(Display* display, XErrorEvent* error);
    // Puts OnError in place as the process's handler; returns the one it replaces.
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    static ErrorHandler InstallErrorHandler();

private:
    void MarkLost(bool disconnected);
    static void OnConnectionLost(Display* display, void* watch);

    const char* mDestroyedText;
    const char* mDisconnectedText;
    void (*mOnLost)();
    std::atomic<Display*> mDisplay{nullptr};
    std::atomic<unsigned long> mWindow{0};
    std::atomic<bool> mLost{false};
    std::atomic<bool> mDisconnected{false};
    std::atomic<bool> mAsk{false};
};

} // namespace Fendle
