// The headless back end: no window system; input is injected and boxes answer at once.
#include "tesk/_platform/HeadlessBackend.h"

#include <cstdint>

#include <algorithm>
#include <cstring>

#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_platform/InputTranslate.h"
#include "tesk/_platform/WinMessages.h"
#include "tesk/core/Debug.h"
#include "tesk/render/CursorFrames.h"

namespace Fendle {

using namespace tesk::win;

namespace {

// A desktop large enough for the logical screen in a window.
const TRect<int> kDefaultWorkArea(0, 0, 1920, 1080);

} // namespace

HeadlessBackend::HeadlessBackend() : mWorkArea(kDefaultWorkArea) {}

// A new window starts hidden and not minimized, and it stays hidden until ShowWindow is called.
// Focus, pointer position and queued input are left as they were.
bool HeadlessBackend::CreateMainWindow(const char* /*title*/, int width, int height, bool fullScreen)
{
    mWindow = true;
    mFullScreen = fullScreen;
    mWidth = width;
    mHeight = height;
    mMinimized = false;
    mHidden = true;
    return true;
}

void HeadlessBackend::DestroyMainWindow()
{
    mWindow = false;
    mHidden = true;
}

// Hiding and plain showing take effect at once. Minimizing and restoring go through the input
// queue, so IsShownMinimized changes only when a pump delivers them.
void HeadlessBackend::ShowWindow(Show how)
{
    switch (how) {
    case Show::Hidden: mHidden = true; break;
    case Show::Minimized: Minimize(); break;
    case Show::Restore: Restore(); break;
    default: mHidden = false; break;
    }
}

void HeadlessBackend::ClientSize(int& width, int& height) const
{
    width = mWidth;
    height = mHeight;
}

void HeadlessBackend::PumpEvents(const Emit& emit)
{
    // The hook runs before the queue is drained, so input it adds is delivered in this same pump.
    if (mPumpHook)
        mPumpHook(*this);
    while (!mPending.empty()) {
        // The action leaves the queue before it runs, because it may queue more input or pump
        // again: a nested pump then goes on with the next action instead of repeating this one.
        // Whatever is added meanwhile is delivered before the loop ends.
        auto action = std::move(mPending.front());
        mPending.pop_front();
        action(emit);
    }
}

// The position is written even when the answer is false. The right and bottom edges are outside:
// in a window 800 wide, x = 799 is in and x = 800 is out.
bool HeadlessBackend::PointerInWindow(int& x, int& y) const
{
    x = mPointerX;
    y = mPointerY;
    return mWindow && !mMinimized && mPointerX >= 0 && mPointerY >= 0 && mPointerX < mWidth &&
           mPointerY < mHeight;
}

// Moves the pointer at once and emits no mouse message; a move still in the queue overrides it
// when delivered.
void HeadlessBackend::WarpPointer(int x, int y)
{
    mPointerX = x;
    mPointerY = y;
}

void HeadlessBackend::ConfinePointer(const TRect<int>* rect)
{
    // The rectangle is copied for Confinement to report; pointer positions are not clamped to it.
    mConfined = rect != nullptr;
    if (rect)
        mConfinement = *rect;
}

// The built-in box logs the text and gives the preset answer.
int HeadlessBackend::MessageBox(const char* text, const char* caption, unsigned flags)
{
    return tesk::ShowMessageBox(text, caption, flags, nullptr);
}

uint32_t HeadlessBackend::CreatePointer(SystemCursor shape)
{
    // The shape's value is the index here, so the names must stay in the order of SystemCursor.
    static const char* const kNames[] = {"arrow",   "hand",     "ibeam",  "no",     "sizeall",
                                         "sizenesw", "sizens", "sizenwse", "sizewe", "wait"};
    // Handles count up from 1, since 0 means a hidden pointer. Destroying a pointer does not give
    // its number back, so an old handle reads as "unknown".
    mPointers[mNextPointer] = kNames[static_cast<int>(shape)];
    return mNextPointer++;
}

// Stores a description instead of an image, taken from the first picture alone: a 32x32 picture
// with its hotspot at 4,2 and three steps gives "picture 32x32 hot 4,2 steps 3".
uint32_t HeadlessBackend::CreatePointer(const tesk::CursorFrames& frames)
{
    std::string text = "picture";
    if (!frames.pictures.empty()) {
        const auto& p = frames.pictures[0];
        // Appended piece by piece: GCC 12 takes `"literal" + std::string&&` for an overlapping copy.
        text.append(" ").append(std::to_string(p.width)).append("x").append(std::to_string(p.height));
        text.append(" hot ").append(std::to_string(p.hotspotX)).append(",").append(std::to_string(p.hotspotY));
    }
    if (!frames.steps.empty())
        text.append(" steps ").append(std::to_string(frames.steps.size()));
    mPointers[mNextPointer] = text;
    return mNextPointer++;
}

std::string HeadlessBackend::ShownPointer() const
{
    if (mShownPointer == 0)
        return "";
    if (mShownPointer == kWindowArrow)
        return "arrow";
    auto found = mPointers.find(mShownPointer);
    return found == mPointers.end() ? "unknown" : found->second;
}

namespace {

// Under ThreadSanitizer the copy of each presented frame is left out of the checks, as the
// software device's pixels are (its rasteriser is built without them): checking three
// megabytes on every frame made a game played under it twice as slow.
#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
// The checks are off from construction to the end of the enclosing scope, so it must be declared
// just before the copy it covers.
struct IgnoredByThreadChecks
{
    IgnoredByThreadChecks() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); AnnotateIgnoreWritesBegin(__FILE__, __LINE__); }
    ~IgnoredByThreadChecks() { AnnotateIgnoreWritesEnd(__FILE__, __LINE__); AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }
};
#else
struct IgnoredByThreadChecks
{
};
#endif

} // namespace

void HeadlessBackend::PresentFrame(const Frame& frame)
{
    ++mPresents;
    // Only the part of the source inside the frame is kept.
    const int x0 = std::max(frame.source.mX, 0);
    // Clipping example, the same on both axes: a source at -10 with size 100 in a frame of 640
    // keeps 0 to 90, so 90 pixels.
    const int y0 = std::max(frame.source.mY, 0);
    const int x1 = std::min(frame.source.mX + frame.source.mWidth, frame.width);
    const int y1 = std::min(frame.source.mY + frame.source.mHeight, frame.height);
    // A source wholly outside the frame gives a negative difference; taken as 0, it leaves an
    // empty frame.
    mFrameWidth = std::max(x1 - x0, 0);
    mFrameHeight = std::max(y1 - y0, 0);
    mFrame.resize(size_t(mFrameWidth) * size_t(mFrameHeight));
    [[maybe_unused]] IgnoredByThreadChecks ignored;
    for (int y = 0; mFrameWidth > 0 && y < mFrameHeight; ++y) {
        // The pitch counts pixels, not bytes, and may exceed the width; the kept copy has its rows
        // packed without gaps.
        const uint32_t* from = frame.pixels + size_t(y0 + y) * size_t(frame.pitch) + size_t(x0);
        std::memcpy(mFrame.data() + size_t(y) * size_t(mFrameWidth), from, size_t(mFrameWidth) * sizeof(uint32_t));
    }
    mFrameOpaque = false;
}

const std::vector<uint32_t>& HeadlessBackend::LastFrame() const
{
    if (!mFrameOpaque) {
        // Only the alpha byte changes: 0x00123456 becomes 0xFF123456. The flag spares later reads
        // the pass until another frame is presented.
        for (uint32_t& pixel : mFrame)
            pixel |= 0xFF000000u;
        mFrameOpaque = true;
    }
    return mFrame;
}

bool HeadlessBackend::SaveLastFrame(const std::string& path) const
{
    // This call also sets the alpha, which the direct use of mFrame below relies on.
    if (LastFrame().empty())
        return false;
    auto image = MemoryImage::Create(mFrameWidth, mFrameHeight, Image::PFxRGBA);
    std::memcpy(image->GetBits(), mFrame.data(), mFrame.size() * sizeof(uint32_t));
    return tesk::SavePNG(nstd::string(path.c_str()), image.get());
}

void HeadlessBackend::KeyDown(uint32_t virtualKey)
{
    // Ctrl and Alt are tracked at delivery, not when the call is made, so a key queued after Ctrl
    // goes down sees it held.
    Later([this, virtualKey](const Emit& emit) {
        if (virtualKey == VK_CONTROL)
            mCtrlHeld = true;
        if (virtualKey == VK_MENU)
            mAltHeld = true;
        input::EmitKeyDown(virtualKey, mCtrlHeld, mAltHeld && virtualKey != VK_MENU, emit);
    });
}

void HeadlessBackend::KeyUp(uint32_t virtualKey)
{
    Later([this, virtualKey](const Emit& emit) {
        // Releasing Alt itself reports no Alt; another key released while Alt is down reports it.
        bool alt = mAltHeld && virtualKey != VK_MENU;
        if (virtualKey == VK_CONTROL)
            mCtrlHeld = false;
        if (virtualKey == VK_MENU)
            mAltHeld = false;
        input::EmitKeyUp(virtualKey, alt, emit);
    });
}

void HeadlessBackend::Key(uint32_t virtualKey)
{
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

void HeadlessBackend::Text(const std::string& utf8)
{
    Later([utf8](const Emit& emit) { input::EmitText(utf8.c_str(), emit); });
}

void HeadlessBackend::MouseMove(int x, int y)
{
    Later([this, x, y](const Emit& emit) {
        // The position is stored before the message goes out, so a handler asking for the pointer
        // gets this event's place.
        mPointerX = x;
        mPointerY = y;
        input::EmitMouseMove(x, y, emit);
    });
}

void HeadlessBackend::ButtonDown(int button, int x, int y, int clicks)
{
    Later([this, button, x, y, clicks](const Emit& emit) {
        mPointerX = x;
        mPointerY = y;
        input::EmitButtonDown(button, clicks, x, y, emit);
    });
}

void HeadlessBackend::ButtonUp(int button, int x, int y)
{
    Later([this, button, x, y](const Emit& emit) {
        mPointerX = x;
        mPointerY = y;
        input::EmitButtonUp(button, x, y, emit);
    });
}

void HeadlessBackend::Click(int button, int x, int y, int clicks)
{
    // A count of 2 queues a single press carrying that count, not two presses.
    ButtonDown(button, x, y, clicks);
    ButtonUp(button, x, y);
}

void HeadlessBackend::Drag(int x1, int y1, int x2, int y2, int steps)
{
    // From 0 to 100 in 8 steps the moves go to 12, 25, 37, 50, 62, 75, 87 and 100; the last lands
    // exactly on the end. With no steps, the press is followed directly by the release.
    ButtonDown(input::kLeft, x1, y1);
    // In 64 bits: a script may give any ints, and each step lies between the two ends.
    for (int i = 1; i <= steps; ++i)
        MouseMove(int(x1 + (int64_t(x2) - x1) * i / steps), int(y1 + (int64_t(y2) - y1) * i / steps));
    ButtonUp(input::kLeft, x2, y2);
}

void HeadlessBackend::Wheel(int delta)
{
    // The position is read at delivery, so moves queued earlier count.
    Later([this, delta](const Emit& emit) { input::EmitWheel(delta, mPointerX, mPointerY, emit); });
}

void HeadlessBackend::Resize(int width, int height)
{
    Later([this, width, height](const Emit& emit) {
        mWidth = width;
        mHeight = height;
        emit(WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
    });
}

void HeadlessBackend::Minimize()
{
    Later([this](const Emit& emit) {
        // The client size is kept while minimized, and Restore reports it again. The 1 in
        // WM_ACTIVATE's high word marks the window as minimized.
        mMinimized = true;
        emit(WM_SIZE, SIZE_MINIMIZED, 0);
        emit(WM_ACTIVATE, MakeWParam(WA_ACTIVE, 1), 0);
    });
}

void HeadlessBackend::Restore()
{
    Later([this](const Emit& emit) {
        mMinimized = false;
        emit(WM_SIZE, SIZE_RESTORED, MakeLParam(mWidth, mHeight));
        emit(WM_ACTIVATE, WA_ACTIVE, 0);
    });
}

void HeadlessBackend::Focus(bool gained)
{
    Later([this, gained](const Emit& emit) {
        mFocused = gained;
        emit(WM_ACTIVATE, gained ? WA_ACTIVE : WA_INACTIVE, 0);
    });
}

void HeadlessBackend::Close()
{
    // Only asks for closing; the window exists until DestroyMainWindow is called.
    Post(WM_CLOSE, 0, 0);
}

void HeadlessBackend::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Later([message, wParam, lParam](const Emit& emit) { emit(message, wParam, lParam); });
}

} // namespace Fendle
