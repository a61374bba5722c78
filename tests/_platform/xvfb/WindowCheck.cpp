// Under a virtual X display: the program opens a window of the logical size 1024x768, shows
// the given golden picture in it when one is named, and ends with exit code 0 once the window
// is asked to close.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A mapped top-level window of the program, or 0.
Window FindProgramWindow(Display* display, int& width, int& height)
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
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.width > 1 && attributes.height > 1) {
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

int Fail(const char* what, pid_t child)
{
    std::fprintf(stderr, "%s\n", what);
    if (child > 0)
        kill(child, SIGKILL);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail("usage: WindowCheck <program> [golden picture]", 0);
    std::filesystem::path appData = std::filesystem::temp_directory_path() / ("tesk-xvfb-" + std::to_string(getpid()));
    std::filesystem::create_directories(appData);
    pid_t child = fork();
    if (child == 0) {
        setenv("APPDATA", appData.c_str(), 1);
        unsetenv("TESK_HEADLESS");
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Fail("no X display", child);
    XSetErrorHandler(IgnoreXError);
    int width = 0;
    int height = 0;
    Window window = 0;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!(window = FindProgramWindow(display, width, height)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
    if (!window)
        return Fail("the program opened no window", child);
    if (width != 1024 || height != 768) {
        std::fprintf(stderr, "window is %dx%d\n", width, height);
        return Fail("the window does not have the logical size", child);
    }
    if (argc > 2 && !ShowsPicture(display, window, argv[2]))
        return Fail("the window does not show the picture", child);
    AskToClose(display, window);
    int status = 0;
    deadline = std::chrono::steady_clock::now() + kPatience;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return Fail("the program did not end after the close request", child);
        std::this_thread::sleep_for(kPoll);
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(appData);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("the program did not end cleanly", 0);
    return 0;
}
