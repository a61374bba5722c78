// The window layer as the application object sees it: window, messages, input, boxes.
#pragma once

#include <cstdint>

#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"

namespace Fendle {

class FendleAppBase;

// The one window layer of the process, created by the application object's constructor
// through the factory that the start-up registrations install.
class WinPlatform {
public:
    using Factory = WinPlatform* (*)(FendleAppBase& app);
    static void SetFactory(Factory factory);
    static WinPlatform* Create(FendleAppBase& app);
    // The live window layer, or null.
    static WinPlatform* Instance();

    WinPlatform();
    virtual ~WinPlatform();
    WinPlatform(const WinPlatform&) = delete;
    WinPlatform& operator=(const WinPlatform&) = delete;

    virtual bool RegisterWindowClasses(int argc, char** argv) = 0;
    virtual void BroadcastInstanceMessage() = 0;
    // Creates or re-creates the main window, the renderer and its device.
    virtual void MakeWindow() = 0;
    // The renderer's set-up on the main window: 0 or its result code.
    virtual int InitDDInterface() = 0;
    virtual bool HasMainWindow() const = 0;
    virtual bool IsShownMinimized() const = 0;
    virtual void MinimizeWindow() = 0;
    virtual void HideWindow() = 0;

    virtual void ProcessMessages() = 0;
    virtual void CheckScreenSaver(uint32_t now) = 0;
    virtual void SwitchScreenMode(int windowed, bool aspectCorrection, int maximized) = 0;
    virtual void CycleScreenMode() = 0;
    virtual void RecalcViewport() = 0;

    virtual int MsgBox(const char* text, const char* caption, unsigned flags) = 0;
    virtual void BeginModalBox() = 0;
    virtual void EndModalBox() = 0;

    virtual void ShowSystemCursor(bool shown) = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetMousePos(int x, int y) = 0;
    virtual void ClipMouseToRect(const TRect<int>* rect) = 0;
    virtual void SetClipboardText(const char* text) = 0;
    virtual nstd::string GetClipboardText() = 0;
};

} // namespace Fendle

namespace tesk {

// The system mouse to a logical position.
void SetMousePos(int x, int y);
// Confines the mouse to a screen rectangle; null releases it.
void ClipMouseToRect(const Fendle::TRect<int>* rect);
void SetClipboardText(const char* text);
nstd::string GetClipboardText();

} // namespace tesk
