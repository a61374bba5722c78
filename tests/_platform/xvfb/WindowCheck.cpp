// Under a virtual X display: the program opens a window of the logical size 1024x768, shows
// the given golden picture in it when one is named, and ends with exit code 0 once the window
// is asked to close. With "--play" first, the sample game's opening is played in the window
// by the pointer: the title and the intro skipped, "Play" on the menu, casual, "OK", until the
// game's log tells that the story has started. The sample game alone (no picture named) is
// started for a player who chose the window. With "--fullscreen" first, the game starts as a
// new player does, in full screen: on a display larger than the game it covers the whole
// screen and shows the frame scaled to fit, with black bars; on this display of another shape
// F11 then stretches the frame over the whole screen, and F11 again gives the window.
// With "--display-lost" first, the display drops the program's connection once the menu is
// up: the program closes as it does when asked to, and ends cleanly. With "--message" first,
// the player list is damaged and the display (started without scalable fonts): the program's
// own box shows the message, readable, and its "OK" lets the game go on into its window.
// With "--end <moment> <ending>" first, the game runs on an X server of its own, which this
// check starts, and is ended at a moment of the table below (the menu, a location's loading,
// play, a message box over the loading) by the ending named (the server killed, or SIGTERM):
// it must end in order, with exit code 0 and its log's closing lines.
// With "--focus" first, the game is played on an X server of its own without a window manager,
// the focus moved as a window manager moves it: the error box over a location's loading takes
// the focus, Escape answers it with Cancel and it gives the focus back; F11 and Alt+Enter in
// play change the screen mode; the focus taken from the game's window and given again within
// either hand-over does not pause the game, and another window taking the input focus does. With "--error-box <program> <manifest>" first, the
// game starts on data whose manifest (the given one) declares two ids twice: the first content
// error's box offers OK and Cancel, and its Cancel leaves the second without a box. With
// "--script <case> <program> <the Shore's gameobjects.xml>" first, the Shore's level runs a
// script without end (a loop, or its own box again and again) and the game's window is asked to
// close meanwhile, or destroyed ("destroyed"): the game ends in order, saved. The "--end"
// ending "destroy" is another client destroying the game's window: the game ends as for a
// close, saved when in play. With "--failed-start" first, a start that fails behind the title
// shows its box in a window and ends with exit code 3 only once the box is answered. With
// "--box-gone <when> <how> <mode> <program> <the Shore's gameobjects.xml>" first, the box of a
// content error (over the Shore's loading, or of a fault met in play) is destroyed by another
// client, or its client killed, in a window or in full screen: it counts as Cancel, leaves
// nothing of itself on screen, gives the focus back, and the game goes on, then ends in order on
// a close, saved.
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A slow machine (sanitizers, two cores) may need this long to start the program.
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(100);

// Windows come and go while the tree is walked (toolkits open short-lived probe windows at
// start): a request about a window that is already gone fails that request, not the check.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// A mapped top-level window of the program (other than `besides`), or 0.
Window FindProgramWindow(Display* display, int& width, int& height, Window besides = 0)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (children[i] != besides && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1) {
            found = children[i];
            width = attributes.width;
            height = attributes.height;
        }
    }
    if (children)
        XFree(children);
    return found;
}

void AskToClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

bool ReadPicture(const char* path, Picture& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_BGRA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.assign(size_t(out.width) * size_t(out.height), 0);
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

// Pixels of the window that differ from the picture (colour channels only); -1 when the
// window cannot be read.
long CountDifferences(Display* display, Window window, const Picture& picture)
{
    XImage* image = XGetImage(display, window, 0, 0, unsigned(picture.width), unsigned(picture.height), AllPlanes,
                              ZPixmap);
    if (!image)
        return -1;
    long differing = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long shown = XGetPixel(image, x, y);
            const uint32_t want = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            differing += (shown & 0xFFFFFF) != (want & 0xFFFFFF);
        }
    XDestroyImage(image);
    return differing;
}

// The window shows the picture within the patience; frames arrive as the program draws them.
bool ShowsPicture(Display* display, Window window, const char* path)
{
    Picture picture;
    if (!ReadPicture(path, picture)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    long differing = -1;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while ((differing = CountDifferences(display, window, picture)) != 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
    if (differing != 0)
        std::fprintf(stderr, "%ld pixels of the window differ from %s\n", differing, path);
    return differing == 0;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A left click at (x, y) of the window, through the X server's test extension, as a pointer
// would give it.
void ClickAt(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// Whether the window shows the main menu: its wooden buttons ("Set Sail", "Options", the
// last one, "Change Keeper") at their places.
bool ShowsMenu(Display* display, Window window)
{
    const int points[][2] = {{430, 305}, {590, 305}, {430, 361}, {512, 470}, {60, 725}};
    for (const auto& point : points) {
        XImage* image = XGetImage(display, window, point[0], point[1], 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int r = int((pixel >> 16) & 255), g = int((pixel >> 8) & 255), b = int(pixel & 255);
        if (std::abs(r - 108) > 14 || std::abs(g - 76) > 14 || std::abs(b - 46) > 14)
            return false;
    }
    return true;
}

// Clicks through the title and the intro's skip plate until the menu is shown.
bool ReachMenu(Display* display, Window window)
{
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (int i = 0; !ShowsMenu(display, window); ++i) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the menu did not come\n");
            return false;
        }
        // The title takes clicks anywhere; the intro's skip plate lies in the lower right.
        if (i % 2 == 0)
            ClickAt(display, window, 500, 400);
        else
            ClickAt(display, window, 912, 724);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    return true;
}

// Plays the opening: the menu, then "Set Sail", casual, "OK".
bool PlayOpening(Display* display, Window window)
{
    if (!ReachMenu(display, window))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int clicks[][2] = {{512, 300}, {620, 324}, {400, 520}};  // Set Sail, casual, OK
    for (const auto& click : clicks) {
        ClickAt(display, window, click[0], click[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    return true;
}

unsigned long PixelAt(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Within the patience, a window as large as the screen whose top and bottom bands are black
// bars around the frame scaled to the screen's width (the title's pictures over white).
bool ShowsFullScreen(Display* display, Window& window)
{
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // The frame keeps its 4:3 shape: as wide as the screen, bars above and below.
    const int frameHeight = screenWidth * 768 / 1024;
    const int bar = (screenHeight - frameHeight) / 2;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    int width = 0, height = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        Window found = FindProgramWindow(display, width, height);
        if (found && width == screenWidth && height == screenHeight) {
            window = found;
            const bool barsBlack = PixelAt(display, window, screenWidth / 2, bar / 2) == 0 &&
                                   PixelAt(display, window, screenWidth / 2, screenHeight - bar / 2) == 0;
            const bool frameShown = PixelAt(display, window, screenWidth / 2, bar + 4) != 0 &&
                                    PixelAt(display, window, 3, screenHeight / 2) != 0 &&
                                    PixelAt(display, window, screenWidth - 4, screenHeight / 2) != 0;
            if (barsBlack && frameShown)
                return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    std::fprintf(stderr, "the window is %dx%d on a screen of %dx%d\n", width, height, screenWidth, screenHeight);
    return false;
}

void PressF11(Display* display, Window window)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode f11 = XKeysymToKeycode(display, XK_F11);
    XTestFakeKeyEvent(display, f11, True, CurrentTime);
    XTestFakeKeyEvent(display, f11, False, CurrentTime);
    XFlush(display);
}

// F11 in full screen with the picture's shape kept, on a screen of another shape; then, within
// the patience, the frame stretched over the whole screen: no bars above or below.
bool SwitchesToStretched(Display* display, Window window)
{
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int bar = (screenHeight - screenWidth * 768 / 1024) / 2;
    PressF11(display, window);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (PixelAt(display, window, screenWidth / 2, bar / 2) != 0 &&
            PixelAt(display, window, screenWidth / 2, screenHeight - bar / 2) != 0)
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

// F11 in the window; then, within the patience, a window of the logical size.
bool SwitchesToWindow(Display* display, Window& window)
{
    PressF11(display, window);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    int width = 0, height = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        Window found = FindProgramWindow(display, width, height);
        if (found && width == 1024 && height == 768) {
            window = found;
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    std::fprintf(stderr, "after F11 the window is %dx%d\n", width, height);
    return false;
}

// Where a windowed run shows and reads its data: the display (empty: this process's) and a
// folder that holds the data instead of the program's own (empty: the program's).
struct Place {
    std::string display;
    std::filesystem::path data;
};

// Starts the program with its user data in `appData`: headless, played by the input script
// `script`, or, without a script, in a window of the display with silent sound.
pid_t Launch(const char* program, const std::filesystem::path& appData, const std::filesystem::path& script = {},
             const Place& place = {})
{
    pid_t child = fork();
    if (child != 0)
        return child;
    setenv("APPDATA", appData.c_str(), 1);
    if (!place.display.empty())
        setenv("DISPLAY", place.display.c_str(), 1);
    if (!place.data.empty()) {
        if (chdir(place.data.c_str()) != 0)
            _exit(127);
        unsetenv("TESK_HEADLESS");
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(program, program, "-ard=cwd", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (!script.empty()) {
        setenv("TESK_HEADLESS", "1", 1);
        const std::string argument = "-script:" + script.string();
        execl(program, program, argument.c_str(), static_cast<char*>(nullptr));
    } else {
        unsetenv("TESK_HEADLESS");
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(program, program, static_cast<char*>(nullptr));
    }
    _exit(127);
}

// The sample game's own folder of the user data in `appData`.
std::filesystem::path GameData(const std::filesystem::path& appData)
{
    return appData / "Vantrel" / "GullrockLight";
}

// The log of the program's run on `appData`.
std::filesystem::path LogOf(const std::filesystem::path& appData)
{
    return GameData(appData) / "vantrel.log";
}

// Whether the log of the ended run holds every one of the texts; the whole log is printed when
// it does not.
bool LogHolds(const std::filesystem::path& appData, std::initializer_list<const char*> texts)
{
    const std::string log = ReadText(LogOf(appData));
    for (const char* text : texts)
        if (log.find(text) == std::string::npos) {
            std::fprintf(stderr, "%s", log.c_str());
            return false;
        }
    return true;
}

// The player of the sample game made by a headless run of the program (the name entry and the
// options' window mode, so that the windowed run opens a window, not the full screen).
constexpr const char* kMakePlayer = "1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n"
                                    "10000 text Ann\n10100 key 13\n"
                                    "12000 click 512 356\n13000 click 640 322\n13500 click 512 546\n14000 close\n";
// The same, on through the title and the intro as soon as the log shows them.
constexpr const char* kMakePlayerQuickly = "500 click 500 400\n1000 click 500 400\n1500 click 500 400\n"
                                           "2000 click 500 400\n2100 wait Flow: cut-scene PX_intro\n"
                                           "2600 click 912 724\n2700 wait Flow: main menu\n"
                                           "3700 text Ann\n3800 key 13\n"
                                           "5000 click 512 356\n5800 click 640 322\n6300 click 512 546\n6800 close\n";

bool MakePlayer(const char* program, const std::filesystem::path& appData, const char* steps = kMakePlayer)
{
    const std::filesystem::path script = appData / "player.txt";
    std::ofstream(script) << steps;
    const pid_t child = Launch(program, appData, script);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A mapped top-level window named `name`, or 0.
Window FindWindowNamed(Display* display, const char* name, int& width, int& height)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &title) && title && std::string(title) == name &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
            found = children[i];
            width = attributes.width;
            height = attributes.height;
        }
        if (title)
            XFree(title);
    }
    if (children)
        XFree(children);
    return found;
}

// The message box: white with black text on it in the upper part (the message), a framed
// button below; a click on the button answers it.
bool AnswersMessageBox(Display* display)
{
    int width = 0;
    int height = 0;
    Window box = 0;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!(box = FindWindowNamed(display, "Popup", width, height)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
    if (!box) {
        std::fprintf(stderr, "no message box came\n");
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    XImage* image = XGetImage(display, box, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    long white = 0;
    long textDark = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            if (pixel == 0xFFFFFF)
                ++white;
            else if (pixel == 0 && y < height / 2)
                ++textDark;
        }
    XDestroyImage(image);
    std::fprintf(stderr, "message box %dx%d: %ld white, %ld dark pixels in its upper half\n", width, height, white,
                 textDark);
    // Two lines of text at least (a "fixed" character has about 20 dark pixels).
    if (white < long(width) * height / 2 || textDark < 400 || width < 200)
        return false;
    ClickAt(display, box, width / 2, height - 26);
    deadline = std::chrono::steady_clock::now() + kPatience;
    while (FindWindowNamed(display, "Popup", width, height)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the message box stayed after its OK\n");
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

int Fail(const char* what, pid_t child)
{
    std::fprintf(stderr, "%s\n", what);
    if (child > 0)
        kill(child, SIGKILL);
    return 1;
}

// Seconds since this check started, for the notes that tell how long each step took.
double Elapsed()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An X server of this check's own, which a case may kill.
struct Server {
    pid_t pid = 0;
    std::string display;
};

std::optional<Server> StartServer(const char* screen = "1280x1024x24")
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        // The server picks a free display and writes its number there once it listens.
        const std::string fd = std::to_string(pipeEnds[1]);
        if (FILE* quiet = std::fopen("/dev/null", "w"))
            dup2(fileno(quiet), 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string number;
    char c = 0;
    while (pid > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (pid > 0 && number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (pid <= 0 || number.empty())
        return std::nullopt;
    return Server{pid, ":" + number};
}

void StopServer(const Server& server)
{
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
}

// Fails a case played on a server of its own: the program, when still running, and the server
// are stopped.
int FailAndStopServer(const Server& server, const char* what, pid_t running)
{
    const int result = Fail(what, running);
    if (running > 0)
        waitpid(running, nullptr, 0);
    StopServer(server);
    return result;
}

// A case's own folder, emptied, with the folder of its user data ("appdata") made in it.
std::filesystem::path CaseFolder(const char* name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tesk-xvfb-" + std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "appdata");
    return folder;
}

// A case played on an X server of its own: the server, the program in a window on it, and this
// check's connection to the server.
struct OwnServer {
    Server server;
    pid_t child = 0;
    Display* display = nullptr;

    // Fails the case: the program, when still running, and the server are stopped.
    int End(const char* what, pid_t running) const { return FailAndStopServer(server, what, running); }
};

// Starts an X server with the screen, the program on it with `place`'s data (the display is
// set in `place`) and this check's connection; none when one of them fails, told, with what
// had started stopped.
std::optional<OwnServer> StartOnOwnServer(const char* program, const std::filesystem::path& appData, Place& place,
                                          const char* screen = "1280x1024x24")
{
    const std::optional<Server> server = StartServer(screen);
    if (!server) {
        Fail("no X server started", 0);
        return std::nullopt;
    }
    place.display = server->display;
    const pid_t child = Launch(program, appData, {}, place);
    Display* display = XOpenDisplay(server->display.c_str());
    if (!display) {
        FailAndStopServer(*server, "no X display", child);
        return std::nullopt;
    }
    XSetErrorHandler(IgnoreXError);
    return OwnServer{*server, child, display};
}

// Polls `find` until it gives a window or the patience runs out (0 then).
template <class Find>
Window WaitForWindow(Find find)
{
    Window window = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!(window = find()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
    return window;
}

// Waits for the program's end within the patience; false when it runs on.
bool WaitForEnd(pid_t child, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// Waits until the log of the running program holds `text`; false, and says so, when the
// program ends or the patience runs out first.
bool WaitForLog(const std::filesystem::path& appData, const char* text, pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (ReadText(LogOf(appData)).find(text) == std::string::npos) {
        if (waitpid(child, nullptr, WNOHANG) == child || std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the log did not come to \"%s\"\n", text);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "%.1f s: the log came to \"%s\"\n", Elapsed(), text + 1);
    return true;
}

// From the menu, "Set Sail", casual and "OK" until the story starts (or resumes); the clicks
// come again until it has (the dialog may open after the first round), and none of them lies on
// a button of the menu but "Set Sail".
bool SetSail(Display* display, Window window, const std::filesystem::path& appData, pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    const int clicks[][2] = {{512, 300}, {620, 324}, {400, 520}};
    while (ReadText(LogOf(appData)).find("\nFlow: story entry ") == std::string::npos) {
        if (waitpid(child, nullptr, WNOHANG) == child || std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the story did not start\n");
            return false;
        }
        for (const auto& click : clicks) {
            ClickAt(display, window, click[0], click[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
    }
    return true;
}

// The moments a case ends the game at, each reached from the start of a player who chose the
// window: the title and the intro end by themselves on the menu; "Set Sail" starts the story,
// whose cut-scene leads to the Shore's loading and play. The box is a content error of the
// Shore's, told while it loads (the main thread shows its box; the loading goes on).
enum class Moment { kMenu, kLoading, kPlay, kBox };

struct MomentRow {
    const char* name;
    Moment moment;
    // The log's line once the moment is reached.
    const char* reached;
};

constexpr MomentRow kMoments[] = {
    {"menu", Moment::kMenu, "\nFlow: main menu\n"},
    {"loading", Moment::kLoading, "\nFlow: loading location shore\n"},
    {"play", Moment::kPlay, "\nFlow: in-game board of shore\n"},
    {"box", Moment::kBox, "\nFlow: loading location shore\n"},
};

// Whether the log of the running program holds `text`.
bool LogShows(const std::filesystem::path& appData, const char* text)
{
    return ReadText(LogOf(appData)).find(text) != std::string::npos;
}

// Clicks on the title (where the menu has no button) until the intro starts, then once on the
// intro's skip plate, which the menu's "Quit" takes the place of.
bool SkipToMenu(Display* display, Window window, const std::filesystem::path& appData, pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!LogShows(appData, "\nFlow: cut-scene PX_intro\n") && !LogShows(appData, "\nFlow: main menu\n")) {
        if (waitpid(child, nullptr, WNOHANG) == child || std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the intro did not start\n");
            return false;
        }
        ClickAt(display, window, 500, 620);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!LogShows(appData, "\nFlow: main menu\n"))
        ClickAt(display, window, 912, 724);
    return WaitForLog(appData, "\nFlow: main menu\n", child);
}

bool ReachMoment(const MomentRow& row, Display* display, Window window, const std::filesystem::path& appData,
                 pid_t child)
{
    if (!SkipToMenu(display, window, appData, child))
        return false;
    if (row.moment != Moment::kMenu) {
        if (!SetSail(display, window, appData, child) || !WaitForLog(appData, "\nFlow: cut-scene PX_arrival\n", child))
            return false;
        // The arrival's skip plate, once.
        ClickAt(display, window, 912, 724);
    }
    if (!WaitForLog(appData, row.reached, child))
        return false;
    if (row.moment != Moment::kBox)
        return true;
    int width = 0;
    int height = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!FindProgramWindow(display, width, height, window)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "no message box came\n");
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// A loose file of the data (its path relative to the data root) and its text.
struct DataFile {
    std::filesystem::path path;
    std::string text;
};

// The sample game's data in `place`, with the loose files given.
bool MakeDataWith(const char* program, const std::filesystem::path& place, std::initializer_list<DataFile> files)
{
    std::error_code error;
    const std::filesystem::path game = std::filesystem::path(program).parent_path();
    std::filesystem::create_directories(place, error);
    for (const char* folder : {"_datapaks", "_datadirs"})
        if (!error)
            std::filesystem::copy(game / folder, place / folder, std::filesystem::copy_options::recursive, error);
    for (const DataFile& file : files) {
        if (!error)
            std::filesystem::create_directories((place / "_datadirs" / file.path).parent_path(), error);
        if (!error && !(std::ofstream(place / "_datadirs" / file.path) << file.text))
            return false;
    }
    return !error;
}

// The sample game's data with the Shore's hint file damaged, in `place`.
bool MakeDamagedData(const char* program, const std::filesystem::path& place)
{
    return MakeDataWith(program, place, {{"locations/shore/Hint.xml", "<damaged"}});
}

// Whether the log, from `from` on, says that the player's profile was written before the
// framework's shutdown began: the game saved on its way out.
bool SavedOnTheWayOut(const std::filesystem::path& appData, size_t from)
{
    const std::string log = ReadText(LogOf(appData));
    const size_t shutdown = log.find("\n1.Shutdown()", from);
    const size_t written = shutdown == std::string::npos ? shutdown : log.rfind("\nProfile of Ann written\n", shutdown);
    if (written != std::string::npos && written + 1 >= from)
        return true;
    std::fprintf(stderr, "%s", log.c_str() + std::min(from, log.size()));
    return false;
}

// The sample game's data in `place` with a level script of the Shore's whose constructor, on
// the location loading thread, marks its start with a file in the scripts' folder and then runs
// without end: the location loads until the game ends, whenever the end comes.
bool MakeEndlessLoadingData(const char* program, const std::filesystem::path& place, const char* shoreObjects)
{
    std::string objects = ReadText(shoreObjects);
    const size_t end = objects.rfind("</Scene>");
    if (end == std::string::npos)
        return false;
    objects.insert(end, "  <ScriptObj path=\"locations/shore/Shore/Loader\"/>\n");
    return MakeDataWith(program, place,
                        {{"locations/shore/Shore/gameobjects.xml", objects},
                         {"locations/shore/Shore/Loader.nut",
                          "class Loader {\n"
                          "  constructor(board) { file(\"looping\", \"w\").close(); local n = 0; while (true) ++n; }\n"
                          "}\n"}});
}

// One case of the table: the game ended at the moment by the ending; 0 when it ended in order.
// With the Shore's objects given, the loading moment's location loads without end (above), so
// that the end comes while it loads for certain.
int EndCase(const char* programPath, const char* momentName, const char* ending, const char* shoreObjects = nullptr)
{
    // The program may be started in the folder of its damaged data.
    const std::string absolute = std::filesystem::absolute(programPath).string();
    const char* program = absolute.c_str();
    const MomentRow* row = nullptr;
    for (const MomentRow& candidate : kMoments)
        if (std::strcmp(candidate.name, momentName) == 0)
            row = &candidate;
    const bool killServer = std::strcmp(ending, "server") == 0;
    const bool destroyWindow = std::strcmp(ending, "destroy") == 0;
    if (!row || (!killServer && !destroyWindow && std::strcmp(ending, "term") != 0))
        return Fail("usage: WindowCheck --end <menu | loading | play | box> <server | term | destroy> <program> "
                    "[<the Shore's gameobjects.xml>]",
                    0);
    const std::filesystem::path folder = CaseFolder("end");
    const std::filesystem::path appData = folder / "appdata";
    Elapsed();
    if (!MakePlayer(program, appData, kMakePlayerQuickly))
        return Fail("the headless run that makes the player failed", 0);
    std::fprintf(stderr, "%.1f s: the player is made\n", Elapsed());
    std::filesystem::remove(LogOf(appData));
    Place place;
    if (row->moment == Moment::kBox && !MakeDamagedData(program, place.data = folder / "data"))
        return Fail("the damaged data could not be made", 0);
    const bool endlessLoading = row->moment == Moment::kLoading && shoreObjects != nullptr;
    if (endlessLoading) {
        if (!MakeEndlessLoadingData(program, place.data = folder / "data", shoreObjects))
            return Fail("the data whose location loads without end could not be made", 0);
        // Only the end can stop the level's script.
        setenv("TESK_SCRIPT_BUDGET", "0", 1);
        setenv("TESK_SCRIPT_DEADLINE", "0", 1);
    }
    const std::optional<OwnServer> run = StartOnOwnServer(program, appData, place);
    if (!run)
        return 1;
    const pid_t child = run->child;
    Display* display = run->display;
    auto endServer = [&] { StopServer(run->server); };
    int width = 0;
    int height = 0;
    Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
    bool reached = window && ReachMoment(*row, display, window, appData, child);
    // The level's constructor has started (the log is written out only between frames).
    const std::filesystem::path mark = GameData(appData) / "scripts" / "looping";
    if (reached && endlessLoading)
        reached = WaitForWindow([&] { return std::filesystem::exists(mark) ? window : 0; }) != 0;
    const size_t logBefore = ReadText(LogOf(appData)).size();
    // Another client destroys the game's window, as a desktop's tool that closes windows by
    // force does.
    if (reached && destroyWindow) {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    // This check's own connection goes before the server may.
    XCloseDisplay(display);
    if (!reached) {
        endServer();
        return Fail(window ? "the moment was not reached" : "the program opened no window", child);
    }
    if (killServer)
        endServer();
    else if (!destroyWindow)
        kill(child, SIGTERM);
    std::fprintf(stderr, "%.1f s: %s\n", Elapsed(),
                 killServer ? "the server is killed" : destroyWindow ? "the window is destroyed" : "SIGTERM is sent");
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            if (!killServer)
                endServer();
            return Fail("the program did not end", child);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "%.1f s: the program has ended\n", Elapsed());
    if (!killServer)
        endServer();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "the program ended by signal %d\n", WTERMSIG(status));
        else
            std::fprintf(stderr, "the program ended with exit status %d\n", WEXITSTATUS(status));
        return Fail("the program did not end cleanly", 0);
    }
    if (!LogHolds(appData, {"\n1.Shutdown()", "\nended with exit code 0\n", "\nShutdown complete\n"}))
        return Fail("the log does not close as the game's end does", 0);
    if (killServer && !LogHolds(appData, {"\nThe display was lost: the game closes.\n"}))
        return Fail("the log does not tell the lost display", 0);
    if (destroyWindow && !LogHolds(appData, {"\nThe game's window was destroyed by another program: the game closes.\n"}))
        return Fail("the log does not tell the window destroyed", 0);
    // In play the game saves as it ends.
    if (destroyWindow && row->moment == Moment::kPlay && !SavedOnTheWayOut(appData, logBefore))
        return Fail("the game did not save as it ended", 0);
    if (row->moment == Moment::kBox && !LogHolds(appData, {"\nMessage box \"GullrockLight\" answered "}))
        return Fail("the message box was not answered", 0);
    // Ended while the location still loaded: its board never came.
    if ((row->moment == Moment::kLoading || row->moment == Moment::kBox) &&
        ReadText(LogOf(appData)).find("\nFlow: in-game board of shore\n") != std::string::npos)
        return Fail("the location had loaded before the end came", 0);
    std::filesystem::remove_all(folder);
    return 0;
}

// How often the log of the running program holds `text`.
size_t CountInLog(const std::filesystem::path& appData, const char* text)
{
    const std::string log = ReadText(LogOf(appData));
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// Gives the window the input focus, as a window manager gives it to the window clicked, and
// presses the keys: held down in order, let go in reverse.
void PressKeys(Display* display, Window window, std::initializer_list<KeySym> keys)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    for (KeySym key : keys)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
    XFlush(display);
}

// A text of the log and how often the log held it before.
struct Seen {
    const char* text;
    size_t count;
};

// Waits until the log of the running program holds one of the texts more often than it did;
// false, and says so, when the program ends or the patience runs out first.
bool WaitForMore(const std::filesystem::path& appData, std::initializer_list<Seen> texts, pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        for (const Seen& seen : texts)
            if (CountInLog(appData, seen.text) > seen.count) {
                std::fprintf(stderr, "%.1f s: the log came to \"%s\" once more\n", Elapsed(), seen.text + 1);
                return true;
            }
        if (waitpid(child, nullptr, WNOHANG) == child || std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the log did not come to \"%s\" once more\n", std::data(texts)->text + 1);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The window that has the input focus, within the patience; 0 when it is not `window`.
Window WaitForFocus(Display* display, Window window)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    Window focused = 0;
    int revert = 0;
    while (XGetInputFocus(display, &focused, &revert), focused != window) {
        if (std::chrono::steady_clock::now() > deadline)
            return 0;
        std::this_thread::sleep_for(kPoll);
    }
    return focused;
}

// The game's log of its focus: a pause, a loss within a hand-over, a hand-over settled.
constexpr const char* kLost = "\nFocus: lost, the game pauses\n";
constexpr const char* kLostWithin = "\nFocus: lost while handed over\n";
constexpr const char* kHandedOver = "\nFocus: handed over\n";

// A window manager's hand-over as the game may see it: the focus goes from the game's window
// until the game has been told, then comes to `window`, and the game settles the hand-over
// (its log held `handed` settled ones before) without a pause (`lost` before). Null when so,
// else what went wrong.
const char* HandOver(Display* display, Window window, const std::filesystem::path& appData, pid_t child,
                     size_t lost, size_t handed)
{
    const size_t within = CountInLog(appData, kLostWithin);
    XSetInputFocus(display, DefaultRootWindow(display), RevertToParent, CurrentTime);
    XSync(display, False);
    if (!WaitForMore(appData, {{kLostWithin, within}, {kLost, lost}}, child) || CountInLog(appData, kLost) != lost)
        return "the focus taken from the game's window during a hand-over paused the game";
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    if (!WaitForMore(appData, {{kHandedOver, handed}, {kLost, lost}}, child) || CountInLog(appData, kLost) != lost)
        return "the focus given back within the hand-over was taken for a loss";
    return nullptr;
}

// On an X server without a window manager (a display of the game's shape, so that each switch
// makes a new window), the focus handed over within the program is no loss of it, where a
// window manager would move it: the error box over the Shore's loading takes the focus, as a
// window manager gives it to a new window, and Escape answers it with Cancel; the box gives the
// focus back to the game's window and the game is not paused. In play, F11 puts the game in
// full screen and Alt+Enter back in a window, and the focus the new window has is taken from it
// and given again, as a window manager may while it hands the focus from the old window to the
// new; neither pauses the game (no paused game menu). The input focus given to another window
// then pauses the game.
int FocusCase(const char* programPath)
{
    // The program is started in the folder of its damaged data.
    const std::string absolute = std::filesystem::absolute(programPath).string();
    const char* program = absolute.c_str();
    const std::filesystem::path folder = CaseFolder("focus");
    const std::filesystem::path appData = folder / "appdata";
    Elapsed();
    if (!MakePlayer(program, appData, kMakePlayerQuickly))
        return Fail("the headless run that makes the player failed", 0);
    std::filesystem::remove(LogOf(appData));
    Place place;
    if (!MakeDamagedData(program, place.data = folder / "data"))
        return Fail("the damaged data could not be made", 0);
    const std::optional<OwnServer> run = StartOnOwnServer(program, appData, place, "1280x960x24");
    if (!run)
        return 1;
    const pid_t child = run->child;
    Display* display = run->display;
    auto end = [&](const char* what, pid_t running) { return run->End(what, running); };
    int width = 0;
    int height = 0;
    Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
    if (!window || !ReachMoment(kMoments[3], display, window, appData, child))
        return end("the box over the Shore's loading was not reached", child);
    const size_t lost = CountInLog(appData, kLost);
    size_t handed = CountInLog(appData, kHandedOver);
    const Window box = FindProgramWindow(display, width, height, window);
    PressKeys(display, box, {XK_Escape});
    if (!WaitForLog(appData, "\nMessage box \"GullrockLight\" answered 2\n", child))
        return end("Escape in the box did not answer Cancel", child);
    if (!WaitForFocus(display, window))
        return end("the box did not give the focus back to the game's window", child);
    // A window manager may give the focus to the game's window only once it has seen the box go.
    if (const char* wrong = HandOver(display, window, appData, child, lost, handed)) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
        return end(wrong, child);
    }
    if (!WaitForLog(appData, kMoments[2].reached, child))
        return end("play was not reached after the box", child);
    // Each switch makes a new window, told by its last step of the log.
    struct Switch {
        std::initializer_list<KeySym> keys;
        const char* made;
    } switches[] = {{{XK_F11}, "\n7.makeWindow_()0\n"}, {{XK_Alt_L, XK_Return}, "\n7.makeWindow_()1\n"}};
    for (const Switch& change : switches) {
        const size_t made = CountInLog(appData, change.made);
        handed = CountInLog(appData, kHandedOver);
        PressKeys(display, window, change.keys);
        if (!WaitForMore(appData, {{change.made, made}}, child))
            return end("the screen mode did not change", child);
        // The new window; the old one may still be on its way out.
        const Window old = window;
        window = WaitForWindow([&] { return FindProgramWindow(display, width, height, old); });
        if (!window)
            return end("the switch of screen mode showed no new window", child);
        if (const char* wrong = HandOver(display, window, appData, child, lost, handed)) {
            std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
            return end(wrong, child);
        }
    }
    // Another window takes the focus: the game pauses.
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XMapRaised(display, other);
    XSync(display, False);
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (CountInLog(appData, kLost) == lost) {
        if (waitpid(child, nullptr, WNOHANG) == child || std::chrono::steady_clock::now() > deadline)
            return end("the focus given to another window did not pause the game", child);
        XSetInputFocus(display, other, RevertToParent, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(kPoll);
    }
    AskToClose(display, window);
    XCloseDisplay(display);
    int status = 0;
    if (!WaitForEnd(child, status)) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
        return end("the program did not end after the close request", child);
    }
    StopServer(run->server);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("the program did not end cleanly", 0);
    std::filesystem::remove_all(folder);
    return 0;
}

// The buttons of a message box: the runs of black, each as long as a button at least, in the
// rows of its frames' edges, which hold most of them (the text makes no such runs); `middle`
// is the row halfway between the top and the bottom edges.
std::vector<std::pair<int, int>> BoxButtons(Display* display, Window box, int width, int height, int& middle)
{
    std::vector<std::pair<int, int>> best;
    XImage* image = XGetImage(display, box, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return best;
    constexpr int kButtonEdge = 40;
    int top = 0;
    int bottom = 0;
    for (int y = height / 2; y < height; ++y) {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < width;) {
            int end = x;
            while (end < width && (XGetPixel(image, end, y) & 0xFFFFFF) == 0)
                ++end;
            if (end - x >= kButtonEdge)
                runs.emplace_back(x, end);
            x = end + 1;
        }
        if (runs.size() > best.size()) {
            best = runs;
            top = y;
        }
        if (!best.empty() && runs.size() == best.size())
            bottom = y;
    }
    XDestroyImage(image);
    middle = (top + bottom) / 2;
    return best;
}

// Two content errors at the start (two resource ids declared twice in the manifest): the first
// box offers OK and Cancel; its Cancel lets the game go on and shows no box for the second.
int ErrorBoxCase(const char* programPath, const char* manifest)
{
    const std::string absolute = std::filesystem::absolute(programPath).string();
    const char* program = absolute.c_str();
    const std::filesystem::path folder = CaseFolder("box");
    const std::filesystem::path appData = folder / "appdata";
    std::string text = ReadText(manifest);
    const size_t close = text.rfind("</ResourceManifest>");
    if (close != std::string::npos)
        text.insert(close, "<Resources id=\"Init\"><String id=\"TWICE_A\" value=\"1\"/><String id=\"TWICE_A\" value=\"2\"/>"
                           "<String id=\"TWICE_B\" value=\"1\"/><String id=\"TWICE_B\" value=\"2\"/></Resources>\n");
    Place place;
    if (close == std::string::npos ||
        !MakeDataWith(program, place.data = folder / "data", {{"properties/resources.xml", text}}))
        return Fail("the data with the doubled ids could not be made", 0);
    const std::optional<OwnServer> run = StartOnOwnServer(program, appData, place);
    if (!run)
        return 1;
    const pid_t child = run->child;
    Display* display = run->display;
    auto end = [&](const char* what, pid_t running) { return run->End(what, running); };
    int width = 0;
    int height = 0;
    const Window box = WaitForWindow([&] { return FindWindowNamed(display, "GullrockLight", width, height); });
    if (!box)
        return end("no box told the first content error", child);
    // Drawn once it is mapped.
    int row = 0;
    std::vector<std::pair<int, int>> buttons;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while ((buttons = BoxButtons(display, box, width, height, row)).size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
    if (buttons.size() != 2) {
        std::fprintf(stderr, "the box shows %zu buttons\n", buttons.size());
        return end("the box does not offer OK and Cancel", child);
    }
    // Cancel, the second button.
    ClickAt(display, box, (buttons[1].first + buttons[1].second) / 2, row);
    if (!WaitForLog(appData, "\nMessage box \"GullrockLight\" answered 2\n", child) ||
        !WaitForLog(appData, "\nStart-up: group Game loaded", child))
        return end("the game did not go on after Cancel", child);
    const Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
    if (!window)
        return end("the program opened no window", child);
    AskToClose(display, window);
    XCloseDisplay(display);
    int status = 0;
    if (!WaitForEnd(child, status))
        return end("the program did not end after the close request", child);
    StopServer(run->server);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("the program did not end cleanly", 0);
    if (!LogHolds(appData, {"\nContent error: The resource id TWICE_A is declared twice",
                            "\nContent error: The resource id TWICE_B is declared twice"}))
        return Fail("the log does not hold both content errors", 0);
    if (CountInLog(appData, "\nMessage box \"GullrockLight\"") != 1) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
        return Fail("a box came after the first one's Cancel", 0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// The level scripts of the script cases: the Shore's level runs one at every update that does
// not end by itself (neither budget nor deadline stop it in these runs).
struct ScriptRow {
    const char* name;
    const char* loop;
    // The window is destroyed by this check's client instead of asked to close.
    bool destroyed;
};

constexpr const char* kEndlessLoop = "local n = 0; while (true) ++n;";
constexpr ScriptRow kScripts[] = {
    // A loop of script alone: the frames stand while it runs.
    {"loop", kEndlessLoop, false},
    // The script's own box, shown again as soon as it is answered.
    {"box", "while (true) ::MsgBox(\"Looper\", \"A box of the level's script\");", false},
    // The loop again, its window destroyed by another client.
    {"destroyed", kEndlessLoop, true},
};

// The sample game's data in `place`, with the Shore's level running `loop` in its update.
bool MakeScriptedData(const char* program, const std::filesystem::path& place, const char* shoreObjects,
                      const char* loop)
{
    std::string objects = ReadText(shoreObjects);
    const size_t end = objects.rfind("</Scene>");
    if (end == std::string::npos)
        return false;
    objects.insert(end, "  <ScriptObj path=\"locations/shore/Shore/Looper\"/>\n");
    const std::string script = std::string("class Looper {\n"
                                           "  level = null;\n"
                                           "  constructor(board) { level = board; }\n"
                                           "  function onUpdate(dt) {\n"
                                           "    file(\"looping\", \"w\").close();\n    ") +
                               loop + "\n  }\n}\n";
    return MakeDataWith(program, place,
                        {{"locations/shore/Shore/gameobjects.xml", objects}, {"locations/shore/Shore/Looper.nut", script}});
}

// In play on the Shore, whose level script runs without end in its update (a loop, or its own
// box again and again), the game's window is asked to close, or destroyed by another client:
// the game ends in order, saved, with exit code 0 and its log's closing
// lines, the stopped script not told as an error. So the close is looked for while a script
// runs (a loop sees it from the script machine's interrupt hook, a box while it waits), not
// only between frames.
int ScriptCase(const char* programPath, const char* caseName, const char* shoreObjects)
{
    const std::string absolute = std::filesystem::absolute(programPath).string();
    const char* program = absolute.c_str();
    const ScriptRow* row = nullptr;
    for (const ScriptRow& candidate : kScripts)
        if (std::strcmp(candidate.name, caseName) == 0)
            row = &candidate;
    if (!row)
        return Fail("usage: WindowCheck --script <loop | box | destroyed> <program> <the Shore's gameobjects.xml>", 0);
    const std::filesystem::path folder = CaseFolder("script");
    const std::filesystem::path appData = folder / "appdata";
    Elapsed();
    if (!MakePlayer(program, appData, kMakePlayerQuickly))
        return Fail("the headless run that makes the player failed", 0);
    std::filesystem::remove(LogOf(appData));
    Place place;
    if (!MakeScriptedData(program, place.data = folder / "data", shoreObjects, row->loop))
        return Fail("the data with the level's script could not be made", 0);
    // Only the close can stop the script.
    setenv("TESK_SCRIPT_BUDGET", "0", 1);
    setenv("TESK_SCRIPT_DEADLINE", "0", 1);
    const std::optional<OwnServer> run = StartOnOwnServer(program, appData, place);
    if (!run)
        return 1;
    const pid_t child = run->child;
    Display* display = run->display;
    auto end = [&](const char* what, pid_t running) { return run->End(what, running); };
    int width = 0;
    int height = 0;
    const Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
    // The script marks its start with a file in the scripts' folder (the log is written out
    // only between frames).
    const std::filesystem::path mark = GameData(appData) / "scripts" / "looping";
    if (!window || !ReachMoment(kMoments[2], display, window, appData, child) ||
        !WaitForWindow([&] { return std::filesystem::exists(mark) ? window : 0; }))
        return end("the level's script did not start", child);
    if (std::strcmp(row->name, "box") == 0 &&
        !WaitForWindow([&] { return FindWindowNamed(display, "Looper", width, height); }))
        return end("the script's box did not show", child);
    const size_t logBefore = ReadText(LogOf(appData)).size();
    if (row->destroyed) {
        XDestroyWindow(display, window);
        XSync(display, False);
    } else {
        AskToClose(display, window);
    }
    std::fprintf(stderr, "%.1f s: the window is %s\n", Elapsed(), row->destroyed ? "destroyed" : "asked to close");
    int status = 0;
    if (!WaitForEnd(child, status)) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str() + logBefore);
        return end("the program did not end after the close request", child);
    }
    std::fprintf(stderr, "%.1f s: the program has ended\n", Elapsed());
    XCloseDisplay(display);
    StopServer(run->server);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("the program did not end cleanly", 0);
    if (!LogHolds(appData, {"\n1.Shutdown()", "\nended with exit code 0\n", "\nShutdown complete\n"}))
        return Fail("the log does not close as the game's end does", 0);
    if (!SavedOnTheWayOut(appData, logBefore))
        return Fail("the game did not save as it ended", 0);
    if (row->destroyed &&
        !LogHolds(appData, {"\nThe game's window was destroyed by another program: the game closes.\n"}))
        return Fail("the log does not tell the window destroyed", 0);
    if (ReadText(LogOf(appData)).find("[SCRIPT-ERR]") != std::string::npos)
        return Fail("the stopped script was told as an error", 0);
    std::filesystem::remove_all(folder);
    return 0;
}

// The player of the sample game made by a headless run, who keeps the full screen a new player
// starts in.
constexpr const char* kMakeFullScreenPlayer = "500 click 500 400\n1000 click 500 400\n1500 click 500 400\n"
                                              "2000 click 500 400\n2100 wait Flow: cut-scene PX_intro\n"
                                              "2600 click 912 724\n2700 wait Flow: main menu\n"
                                              "3700 text Ann\n3800 key 13\n4800 close\n";

// How often the game's window is destroyed at each moment: in full screen most of those ends
// once met an error of the X server's on another resource first.
constexpr int kFullScreenRounds = 3;

// From the menu into play on the Shore, the story started or resumed; the arrival's cut-scene,
// when it plays, is skipped.
bool EnterShore(Display* display, Window window, const std::filesystem::path& appData, pid_t child)
{
    if (!SetSail(display, window, appData, child))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    bool skipped = false;
    while (!LogShows(appData, kMoments[2].reached)) {
        if (waitpid(child, nullptr, WNOHANG) == child || std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the Shore was not reached\n");
            return false;
        }
        if (!skipped && LogShows(appData, "\nFlow: cut-scene PX_arrival\n")) {
            ClickAt(display, window, 912, 724);
            skipped = true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// A player in full screen (on a screen of the game's size, where the frame fills it) has the
// game's window destroyed by another client, at the menu or in play on the Shore, round after
// round on a new X server each: every round ends in order with exit code 0 and its log's closing
// lines, in play saved; and the next round resumes where the player was: the first round in play
// answers the tutorial's question, which no later round asks again, nor plays the arrival.
int FullScreenDestroyCase(const char* programPath, const char* momentName)
{
    const std::string absolute = std::filesystem::absolute(programPath).string();
    const char* program = absolute.c_str();
    const bool inPlay = std::strcmp(momentName, "play") == 0;
    if (!inPlay && std::strcmp(momentName, "menu") != 0)
        return Fail("usage: WindowCheck --fullscreen-destroy <menu | play> <program>", 0);
    const std::filesystem::path folder = CaseFolder("fullscreen");
    const std::filesystem::path appData = folder / "appdata";
    Elapsed();
    if (!MakePlayer(program, appData, kMakeFullScreenPlayer))
        return Fail("the headless run that makes the player failed", 0);
    for (int round = 0; round < kFullScreenRounds; ++round) {
        std::fprintf(stderr, "%.1f s: round %d\n", Elapsed(), round + 1);
        std::filesystem::remove(LogOf(appData));
        Place place;
        const std::optional<OwnServer> run = StartOnOwnServer(program, appData, place, "1024x768x24");
        if (!run)
            return 1;
        const pid_t child = run->child;
        Display* display = run->display;
        auto end = [&](const char* what, pid_t running) { return run->End(what, running); };
        int width = 0;
        int height = 0;
        const Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
        if (!window || !SkipToMenu(display, window, appData, child))
            return end("the menu was not reached", child);
        if (!LogShows(appData, "\n7.makeWindow_()0\n"))
            return end("the game is not in full screen", child);
        if (inPlay) {
            if (!EnterShore(display, window, appData, child))
                return end("play was not reached", child);
            if (round == 0) {
                // "No, thanks" until the game has taken the answer.
                if (!WaitForLog(appData, "\nFlow: tutorial question of shore\n", child))
                    return end("the tutorial's question was not asked", child);
                const auto deadline = std::chrono::steady_clock::now() + kPatience;
                while (!LogShows(appData, "\nFlow: tutorial declined\n")) {
                    if (std::chrono::steady_clock::now() > deadline)
                        return end("the tutorial's question was not answered", child);
                    ClickAt(display, window, 512, 500);
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
            }
        }
        const size_t logBefore = ReadText(LogOf(appData)).size();
        XDestroyWindow(display, window);
        XSync(display, False);
        XCloseDisplay(display);
        std::fprintf(stderr, "%.1f s: the window is destroyed\n", Elapsed());
        int status = 0;
        if (!WaitForEnd(child, status))
            return FailAndStopServer(run->server, "the program did not end", child);
        StopServer(run->server);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str() + logBefore);
            return Fail("the program did not end cleanly", 0);
        }
        if (!LogHolds(appData, {"\nThe game's window was destroyed by another program: the game closes.\n",
                                "\n1.Shutdown()", "\nended with exit code 0\n", "\nShutdown complete\n"}))
            return Fail("the log does not close as the game's end does", 0);
        if (inPlay && !SavedOnTheWayOut(appData, logBefore))
            return Fail("the game did not save as it ended", 0);
        if (inPlay && round > 0 &&
            (LogShows(appData, "\nFlow: tutorial question") || LogShows(appData, "\nFlow: cut-scene PX_arrival\n"))) {
            std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
            return Fail("the game did not resume where the player was", 0);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// A start that fails behind the title, on the fault `text` in `file`: the box that tells it is
// shown in its window while the game waits for it, and the game ends with exit code 3 only once
// Escape has answered it.
int FailedStart(const char* program, const char* file, const char* text)
{
    std::fprintf(stderr, "%.1f s: %s\n", Elapsed(), file);
    const std::filesystem::path folder = CaseFolder("failed");
    const std::filesystem::path appData = folder / "appdata";
    Place place;
    if (!MakeDataWith(program, place.data = folder / "data", {{file, text}}))
        return Fail("the data with the fault could not be made", 0);
    const std::optional<OwnServer> run = StartOnOwnServer(program, appData, place);
    if (!run)
        return 1;
    const pid_t child = run->child;
    Display* display = run->display;
    auto end = [&](const char* what, pid_t running) { return run->End(what, running); };
    int width = 0;
    int height = 0;
    const Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
    if (!window)
        return end("the program opened no window", child);
    // The box, a second window of the program's, while the program runs.
    int status = 0;
    Window box = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!(box = FindProgramWindow(display, width, height, window))) {
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
            XCloseDisplay(display);
            return end("the game ended before the box of its fault was shown", 0);
        }
        if (std::chrono::steady_clock::now() > deadline)
            return end("no box told the fault", child);
        std::this_thread::sleep_for(kPoll);
    }
    std::fprintf(stderr, "%.1f s: the box is shown\n", Elapsed());
    PressKeys(display, box, {XK_Escape});
    const bool ended = WaitForEnd(child, status);
    XCloseDisplay(display);
    if (!ended)
        return end("the program did not end after its box was answered", child);
    StopServer(run->server);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 3) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
        return Fail("the failed start did not end with exit code 3", 0);
    }
    if (!LogHolds(appData, {"\nMessage box \"GullrockLight\" answered 2\n", "\nended with exit code 3\n"}))
        return Fail("the box was not answered by its Escape before the end", 0);
    if (CountInLog(appData, "\nMessage box ") != 1) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
        return Fail("the fault was shown in more than one box", 0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// A failed start in both places where the loading thread ends it: a font description of the
// group loaded behind the title with a command its reader does not know, and a game structure
// without a location.
int FailedStartCase(const char* programPath)
{
    const std::string absolute = std::filesystem::absolute(programPath).string();
    Elapsed();
    const char* const faults[][2] = {
        {"fonts/serif22.txt", "CreateLayer main;\nBogus 1;\n"},
        {"locations/GameStructure.xml", "<GameStructure><Normal/></GameStructure>\n"},
    };
    for (const auto& fault : faults)
        if (const int failed = FailedStart(absolute.c_str(), fault[0], fault[1]))
            return failed;
    return 0;
}

// A box destroyed by another client: when it comes (over the Shore's loading, where the Shore's
// hint file is damaged; or in play, where the Shore's level script fails at its first update),
// how (the window destroyed, or its client killed, as a desktop tool that closes or kills windows
// by force does) and the player's screen mode.
struct BoxGone {
    bool inPlay;
    bool kill;
    bool fullScreen;
};

// The part of the screen a box covered, read again until it no longer shows the box (mostly
// white): the game has drawn over it. False when the patience runs out first.
bool BoxPixelsGone(Display* display, int x, int y, int width, int height)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        long white = 0;
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (image) {
            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column)
                    white += (XGetPixel(image, column, row) & 0xFFFFFF) == 0xFFFFFF;
            XDestroyImage(image);
        }
        if (image && white < long(width) * height / 2)
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "%ld of the %d pixels the box covered are still white\n", white, width * height);
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

// The box of a content error, over the Shore's loading or in play, in a window or in full
// screen, taken the focus of as a window manager gives it to a new window, and then destroyed by
// another client or its client killed: the box counts as Cancel (answered 2, no box after it,
// the fault kept in the error list), shows nothing of itself and no other box in its place, the
// game's window has the focus again, and the game goes on (the Shore is played: its board comes,
// its level's script runs again); asked to close, the game ends in order, saved.
int BoxGoneCase(const char* programPath, const char* when, const char* how, const char* mode,
                const char* shoreObjects)
{
    const std::string absolute = std::filesystem::absolute(programPath).string();
    const char* program = absolute.c_str();
    const BoxGone gone{std::strcmp(when, "play") == 0, std::strcmp(how, "kill") == 0,
                       std::strcmp(mode, "fullscreen") == 0};
    if ((!gone.inPlay && std::strcmp(when, "loading") != 0) || (!gone.kill && std::strcmp(how, "destroy") != 0) ||
        (!gone.fullScreen && std::strcmp(mode, "window") != 0))
        return Fail("usage: WindowCheck --box-gone <loading | play> <destroy | kill> <window | fullscreen> <program> "
                    "<the Shore's gameobjects.xml>",
                    0);
    const std::filesystem::path folder = CaseFolder("boxgone");
    const std::filesystem::path appData = folder / "appdata";
    Elapsed();
    if (!MakePlayer(program, appData, gone.fullScreen ? kMakeFullScreenPlayer : kMakePlayerQuickly))
        return Fail("the headless run that makes the player failed", 0);
    std::filesystem::remove(LogOf(appData));
    Place place;
    place.data = folder / "data";
    if (!(gone.inPlay ? MakeScriptedData(program, place.data, shoreObjects, "throw \"a fault met in play\";")
                      : MakeDamagedData(program, place.data)))
        return Fail("the data with the fault could not be made", 0);
    // Full screen on a screen of the game's size, where the frame fills it and takes the clicks
    // where a window would.
    const std::optional<OwnServer> run =
        StartOnOwnServer(program, appData, place, gone.fullScreen ? "1024x768x24" : "1280x1024x24");
    if (!run)
        return 1;
    const pid_t child = run->child;
    Display* display = run->display;
    auto end = [&](const char* what, pid_t running) { return run->End(what, running); };
    int width = 0;
    int height = 0;
    const Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
    if (!window || !ReachMoment(kMoments[gone.inPlay ? 2 : 3], display, window, appData, child))
        return end("the moment of the box was not reached", child);
    if (LogShows(appData, "\n7.makeWindow_()0\n") != gone.fullScreen)
        return end("the game is not in the screen mode of the case", child);
    // The box, a second window of the program's.
    const Window box = WaitForWindow([&] { return FindProgramWindow(display, width, height, window); });
    if (!box)
        return end("no box told the fault", child);
    // The box as it is shown: where it lies on the screen, drawn.
    int x = 0;
    int y = 0;
    Window below = 0;
    XTranslateCoordinates(display, box, DefaultRootWindow(display), 0, 0, &x, &y, &below);
    int row = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (BoxButtons(display, box, width, height, row).size() < 2) {
        if (std::chrono::steady_clock::now() > deadline)
            return end("the box was not drawn with its two buttons", child);
        std::this_thread::sleep_for(kPoll);
    }
    XSetInputFocus(display, box, RevertToParent, CurrentTime);
    XSync(display, False);
    if (gone.kill)
        XKillClient(display, box);
    else
        XDestroyWindow(display, box);
    XSync(display, False);
    std::fprintf(stderr, "%.1f s: the box is %s\n", Elapsed(), gone.kill ? "killed" : "destroyed");
    if (!WaitForLog(appData, "\nMessage box \"GullrockLight\" answered 2\n", child))
        return end("the box gone did not count as Cancel", child);
    if (!LogShows(appData, gone.kill ? "\nThe message box lost its connection to the display: it counts as closed.\n"
                                     : "\nThe message box was destroyed by another program: it counts as closed.\n"))
        return end("the log does not tell how the box went", child);
    if (!WaitForFocus(display, window))
        return end("the game's window did not have the focus again", child);
    // The game goes on: the Shore's board comes, or its level's script runs again.
    const std::filesystem::path mark = GameData(appData) / "scripts" / "looping";
    std::filesystem::remove(mark);
    if (!WaitForLog(appData, kMoments[2].reached, child) ||
        (gone.inPlay && !WaitForWindow([&] { return std::filesystem::exists(mark) ? window : 0; })))
        return end("the game did not go on after the box", child);
    if (!BoxPixelsGone(display, x, y, width, height))
        return end("the box's pixels were left on the screen", child);
    if (FindProgramWindow(display, width, height, window))
        return end("another window came in the box's place", child);
    const size_t logBefore = ReadText(LogOf(appData)).size();
    AskToClose(display, window);
    XCloseDisplay(display);
    int status = 0;
    if (!WaitForEnd(child, status))
        return end("the program did not end after the close request", child);
    StopServer(run->server);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str() + logBefore);
        return Fail("the program did not end cleanly", 0);
    }
    if (!LogHolds(appData, {"\n1.Shutdown()", "\nended with exit code 0\n", "\nShutdown complete\n"}))
        return Fail("the log does not close as the game's end does", 0);
    if (!SavedOnTheWayOut(appData, logBefore))
        return Fail("the game did not save as it ended", 0);
    if (CountInLog(appData, "\nMessage box ") != 1) {
        std::fprintf(stderr, "%s", ReadText(LogOf(appData)).c_str());
        return Fail("a box came after the one gone", 0);
    }
    const std::string errors = ReadText(place.data / "error_list.txt");
    if (errors.find(gone.inPlay ? "a fault met in play" : "Hint.xml") == std::string::npos) {
        std::fprintf(stderr, "error list: %s\n", errors.c_str());
        return Fail("the error list does not keep the fault", 0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::string(argv[1]) == "--box-gone")
        return BoxGoneCase(argv[5], argv[2], argv[3], argv[4], argv[6]);
    if (argc == 5 && std::string(argv[1]) == "--script")
        return ScriptCase(argv[3], argv[2], argv[4]);
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--end")
        return EndCase(argv[4], argv[2], argv[3], argc == 6 ? argv[5] : nullptr);
    if (argc == 4 && std::string(argv[1]) == "--fullscreen-destroy")
        return FullScreenDestroyCase(argv[3], argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--focus")
        return FocusCase(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--error-box")
        return ErrorBoxCase(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--failed-start")
        return FailedStartCase(argv[2]);
    const bool play = argc > 1 && std::string(argv[1]) == "--play";
    const bool fullScreen = argc > 1 && std::string(argv[1]) == "--fullscreen";
    const bool displayLost = argc > 1 && std::string(argv[1]) == "--display-lost";
    const bool message = argc > 1 && std::string(argv[1]) == "--message";
    if (play || fullScreen || displayLost || message) {
        --argc;
        ++argv;
    }
    if (argc < 2)
        return Fail("usage: WindowCheck [--play | --fullscreen | --display-lost | --message] <program> [golden picture]", 0);
    std::filesystem::path appData = std::filesystem::temp_directory_path() / ("tesk-xvfb-" + std::to_string(getpid()));
    std::filesystem::remove_all(appData);
    std::filesystem::create_directories(appData);
    if ((play || displayLost || (!fullScreen && argc == 2)) && !MakePlayer(argv[1], appData))
        return Fail("the headless run that makes the player failed", 0);
    // The windowed run's log alone is read.
    std::filesystem::remove(LogOf(appData));
    if (message)
        std::ofstream(GameData(appData) / "Profiles.xml") << "not a list of players";
    const pid_t child = Launch(argv[1], appData);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Fail("no X display", child);
    XSetErrorHandler(IgnoreXError);
    if (message && !AnswersMessageBox(display))
        return Fail("the message box was not shown readable or not answered", child);
    int width = 0;
    int height = 0;
    Window window = WaitForWindow([&] { return FindProgramWindow(display, width, height); });
    if (!window)
        return Fail("the program opened no window", child);
    if (fullScreen) {
        if (!ShowsFullScreen(display, window))
            return Fail("full screen does not show the whole frame scaled with bars", child);
        if (!SwitchesToStretched(display, window))
            return Fail("F11 does not stretch the frame over the screen", child);
        if (!SwitchesToWindow(display, window))
            return Fail("F11 does not give the window back", child);
        width = 1024;
        height = 768;
    }
    if (width != 1024 || height != 768) {
        std::fprintf(stderr, "window is %dx%d\n", width, height);
        return Fail("the window does not have the logical size", child);
    }
    if (argc > 2 && !ShowsPicture(display, window, argv[2]))
        return Fail("the window does not show the picture", child);
    if (play && !PlayOpening(display, window))
        return Fail("the opening was not played in the window", child);
    if (displayLost) {
        if (!ReachMenu(display, window))
            return Fail("the menu did not come", child);
        XKillClient(display, window);
        XFlush(display);
    } else {
        AskToClose(display, window);
    }
    int status = 0;
    if (!WaitForEnd(child, status))
        return Fail("the program did not end after the close request", child);
    XCloseDisplay(display);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "the program ended by signal %d\n", WTERMSIG(status));
        else
            std::fprintf(stderr, "the program ended with exit status %d\n", WEXITSTATUS(status));
        return Fail("the program did not end cleanly", 0);
    }
    // The log is complete once the program has ended.
    if (message && !LogHolds(appData, {"\nMessage box \"Popup\" answered 1\n"}))
        return Fail("the log does not show the message box answered", 0);
    if (displayLost && !LogHolds(appData, {"\nThe display was lost: the game closes.\n", "\nShutdown complete"}))
        return Fail("the lost display did not close the game as a close request does", 0);
    // The menu's play started the story.
    if (play && !LogHolds(appData, {"\nFlow: story entry 0\n"}))
        return Fail("the click on the menu did not start the story", 0);
    std::filesystem::remove_all(appData);
    return 0;
}
