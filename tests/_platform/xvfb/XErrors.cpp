// Under a virtual X display, no error of the X server's ends the program. Requests on resources
// that do not exist (a window, a drawable, an atom) fail, each many times: every kind of failure
// is logged once, and the program goes on with its window. Then another client destroys the
// program's window, in full screen: the next pump of events meets the loss, which asks the
// program to close, and the requests that fail after it are taken as part of the loss.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_platform/SdlBackend.h"
#include "tesk/core/Debug.h"

namespace {

int Fail(const char* what, const std::string& log = {})
{
    std::fprintf(stderr, "%s%s\n", log.c_str(), what);
    return 1;
}

size_t CountIn(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A request on a resource that does not exist, and the start of the log's line that tells it.
struct FailingRequest {
    const char* told;
    void (*make)(Display* display, XID absent);
};

constexpr FailingRequest kRequests[] = {
    {"X error: BadWindow from request GetWindowAttributes, resource 0x",
     [](Display* display, XID absent) {
         XWindowAttributes attributes;
         XGetWindowAttributes(display, absent, &attributes);
     }},
    // An error that comes later than its request, with the next round trip.
    {"X error: BadWindow from request MapWindow, resource 0x", [](Display* display, XID absent) { XMapWindow(display, absent); }},
    {"X error: BadDrawable from request GetGeometry, resource 0x",
     [](Display* display, XID absent) {
         Window root = 0;
         int x = 0, y = 0;
         unsigned width = 0, height = 0, border = 0, depth = 0;
         XGetGeometry(display, absent, &root, &x, &y, &width, &height, &border, &depth);
     }},
    {"X error: BadAtom from request GetAtomName, resource 0x",
     [](Display* display, XID) {
         if (char* name = XGetAtomName(display, Atom(0x7FFFFFF)))
             XFree(name);
     }},
};

constexpr int kRepeats = 20;

} // namespace

int main()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tesk-xerrors-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    tesk::SetLogAppDataFolder(folder.c_str());
    if (!tesk::OpenLog("xerrors"))
        return Fail("the log did not open");
    auto readLog = [&] {
        tesk::FlushLog();
        std::ifstream in(folder / "xerrors.log", std::ios::binary);
        // Every line, the first too, follows a line end.
        return "\n" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    Fendle::SdlBackend backend;
    if (!backend.CreateMainWindow("X errors", 1024, 768, true))
        return Fail("no window");
    backend.ShowWindow(Fendle::WindowBackend::Show::Normal);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(backend.NativeWindow()), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return Fail("the window is not on an X display");
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    auto pump = [&] { backend.PumpEvents([](uint32_t, uintptr_t, intptr_t) {}); };
    // Shown once the server has mapped it and the program has seen its events.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (XWindowAttributes attributes{}; attributes.map_state != IsViewable; XGetWindowAttributes(display, window, &attributes)) {
        if (std::chrono::steady_clock::now() > deadline)
            return Fail("the window was not shown");
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pump();

    // An id of this client's that names nothing on the server.
    const XID absent = XAllocID(display);
    for (int i = 0; i < kRepeats; ++i)
        for (const FailingRequest& request : kRequests) {
            request.make(display, absent);
            XSync(display, False);
            pump();
        }
    std::string log = readLog();
    for (const FailingRequest& request : kRequests)
        if (CountIn(log, std::string("\n") + request.told) != 1) {
            std::fprintf(stderr, "\"%s\" is logged %zu times\n", request.told, CountIn(log, request.told));
            return Fail("a kind of error was not logged once", log);
        }
    if (Fendle::gShutdownRequested.load() || !backend.HasWindow() || CountIn(log, "destroyed by another program") != 0)
        return Fail("an error on another resource was taken for the loss of the window", log);
    const size_t told = CountIn(log, "\nX error: ");

    // Another client destroys the window; the program meets it as it pumps its events.
    Display* other = XOpenDisplay(DisplayString(display));
    if (!other)
        return Fail("no second connection to the display");
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);
    for (int i = 0; i < 100 && !Fendle::gShutdownRequested.load(); ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const FailingRequest& request : kRequests) {
        request.make(display, absent);
        XSync(display, False);
    }
    pump();
    log = readLog();
    if (!Fendle::gShutdownRequested.load() ||
        CountIn(log, "\nThe game's window was destroyed by another program: the game closes.\n") != 1)
        return Fail("the window's loss did not ask the program to close", log);
    if (CountIn(log, "\nX error: ") != told)
        return Fail("an error after the window's loss was not taken as part of it", log);
    tesk::CloseLog();
    std::filesystem::remove_all(folder);
    return 0;
}
