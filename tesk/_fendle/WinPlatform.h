// The window layer as the application object sees it: window, messages, input, boxes.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

#include "tesk/core/TRect.h"
#include "tesk/core/nstd_string.h"

namespace tesk {
class Cursor;
struct CursorFrames;
} // namespace tesk

namespace Fendle {

class FendleAppBase;

// Pointer shapes the system draws itself.
enum class SystemCursor { Arrow, Hand, IBeam, No, SizeAll, SizeNESW, SizeNS, SizeNWSE, SizeWE, Wait };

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
    // A close of the window waits among the system's events, left there for ProcessMessages.
    // Main thread only.
    virtual bool ClosePending() { return false; }
    virtual void CheckScreenSaver(uint32_t now) = 0;
    virtual void SwitchScreenMode(int windowed, bool aspectCorrection, int maximized) = 0;
    virtual void CycleScreenMode() = 0;
    virtual void RecalcViewport() = 0;

    virtual int MsgBox(const char* text, const char* caption, unsigned flags) = 0;
    virtual void BeginModalBox() = 0;
    virtual void EndModalBox() = 0;

    // Pointers the system draws, by handle; 0 is none.
    using CursorHandle = uint32_t;
    virtual CursorHandle CreateSystemCursor(SystemCursor shape) = 0;
    virtual CursorHandle CreateCursor(const tesk::CursorFrames& frames) = 0;
    // Shows the pointer; none hides the system pointer.
    virtual void SetCursor(CursorHandle cursor) = 0;
    virtual void DestroyCursor(CursorHandle cursor) = 0;
    // The system cursors of slots 0 to 10 ("POINTER" to "WAIT"), made with the window layer.
    static constexpr int kSystemCursors = 11;
    tesk::Cursor* SystemCursorAt(int index) const;

    virtual void ReleaseCapture() = 0;
    // The system mouse in client pixels of the main window, also when it is outside;
    // false when there is no window to measure from.
    virtual bool GetCursorPos(int& x, int& y) const = 0;
    virtual void SetMousePos(int x, int y) = 0;
    virtual void ClipMouseToRect(const TRect<int>* rect) = 0;
    virtual void SetClipboardText(const char* text) = 0;
    virtual nstd::string GetClipboardText() = 0;

protected:
    // The derived window layer makes the system cursors once it can make pointers, and
    // lets them go before it can no longer destroy them.
    void MakeSystemCursors();
    void ReleaseSystemCursors();

private:
    boost::intrusive_ptr<tesk::Cursor> mSystemCursors[kSystemCursors];
};

// A close of the program is asked for: a shutdown requested (a signal among them), or, asked on
// the main thread, a close of the window that waits among the system's events (kept there for
// the frame loop), from then on taken as a shutdown requested. A script that runs long asks
// it, so that a close ends the script.
bool CloseRequested();

} // namespace Fendle

namespace tesk {

// The system mouse to a logical position.
void SetMousePos(int x, int y);
// Confines the mouse to a screen rectangle; null releases it.
void ClipMouseToRect(const Fendle::TRect<int>* rect);
void SetClipboardText(const char* text);
nstd::string GetClipboardText();

} // namespace tesk
