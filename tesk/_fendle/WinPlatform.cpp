// The window layer's factory and instance, and the engine-wide mouse and clipboard calls.
#include "tesk/_fendle/WinPlatform.h"

namespace Fendle {
namespace {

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
    gInstance = this;
}

WinPlatform::~WinPlatform()
{
    if (gInstance == this)
        gInstance = nullptr;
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
