// The window layer's factory and instance, and the engine-wide mouse and clipboard calls.
#include "tesk/_fendle/WinPlatform.h"

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/render/DraggingCursor.h"
#include "tesk/render/WinCursor.h"
#include "tesk/thread/TeskThread.h"

namespace Fendle {
namespace {

// Keeps the process's window layer and passes the engine-wide mouse and clipboard calls on to it.
// SetFactory has to come before Create, which gives null otherwise; constructing the layer
// registers it in gInstance. The functions in tesk look the instance up on each call and, without
// one, do nothing or return an empty string.
WinPlatform::Factory gFactory = nullptr;
WinPlatform* gInstance = nullptr;

} // namespace

void WinPlatform::SetFactory(Factory factory)
{
    gFactory = factory;
}

WinPlatform* WinPlatform::Create(FendleAppBase& app)
{
    return gFactory ? gFactory(app) : nullptr;
}

WinPlatform* WinPlatform::Instance()
{
    return gInstance;
}

WinPlatform::WinPlatform()
{
    // Set in the base constructor, so Instance already answers while the derived part is still
    // being built.
    gInstance = this;
}

WinPlatform::~WinPlatform()
{
    // The test keeps an older layer's end from clearing a newer one's registration.
    if (gInstance == this)
        gInstance = nullptr;
}

// Slot 2 ("DRAGGING") is the built-in grabbing hand; the others are system shapes.
void WinPlatform::MakeSystemCursors()
{
    constexpr int kDraggingSlot = 2;
    // The position is the slot number; the Arrow at index 2 only fills the place of the dragging
    // hand.
    const SystemCursor shapes[kSystemCursors] = {
        SystemCursor::Arrow,   SystemCursor::Hand,     SystemCursor::Arrow,  SystemCursor::IBeam,
        SystemCursor::No,      SystemCursor::SizeAll,  SystemCursor::SizeNESW, SystemCursor::SizeNS,
        SystemCursor::SizeNWSE, SystemCursor::SizeWE,  SystemCursor::Wait,
    };
    for (int i = 0; i < kSystemCursors; ++i)
        mSystemCursors[i] = i == kDraggingSlot ? new tesk::WinCursor(tesk::DraggingCursorFrames())
                                               : new tesk::WinCursor(shapes[i]);
}

void WinPlatform::ReleaseSystemCursors()
{
    for (auto& cursor : mSystemCursors)
        cursor = nullptr;
}

tesk::Cursor* WinPlatform::SystemCursorAt(int index) const
{
    return index >= 0 && index < kSystemCursors ? mSystemCursors[index].get() : nullptr;
}

bool CloseRequested()
{
    if (gShutdownRequested.load())
        return true;
    // The window is asked on the main thread only; other threads see a close once the flag below
    // is set.
    if (!tesk::thread::IsMainThread() || gInstance == nullptr || !gInstance->ClosePending())
        return false;
    gShutdownRequested = true;
    return true;
}

} // namespace Fendle

namespace tesk {

void SetMousePos(int x, int y)
{
    if (Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance())
        platform->SetMousePos(x, y);
}

void ClipMouseToRect(const Fendle::TRect<int>* rect)
{
    if (Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance())
        platform->ClipMouseToRect(rect);
}

void SetClipboardText(const char* text)
{
    if (Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance())
        platform->SetClipboardText(text);
}

nstd::string GetClipboardText()
{
    Fendle::WinPlatform* platform = Fendle::WinPlatform::Instance();
    return platform ? platform->GetClipboardText() : nstd::string();
}

} // namespace tesk
