// A window layer that does nothing: no window, no boxes, no pointer, an empty clipboard. While
// it lives it is the process's window layer (WinPlatform::Instance); a test derives from it to
// watch the one call it cares about.
#pragma once

#include "tesk/_fendle/WinPlatform.h"

namespace widgettest {

class NullPlatform : public Fendle::WinPlatform {
public:
    bool RegisterWindowClasses(int, char**) override { return true; }
    void BroadcastInstanceMessage() override {}
    void MakeWindow() override {}
    int InitDDInterface() override { return 0; }
    bool HasMainWindow() const override { return false; }
    bool IsShownMinimized() const override { return false; }
    void MinimizeWindow() override {}
    void HideWindow() override {}
    void ProcessMessages() override {}
    void CheckScreenSaver(uint32_t) override {}
    void SwitchScreenMode(int, bool, int) override {}
    void CycleScreenMode() override {}
    void RecalcViewport() override {}
    int MsgBox(const char*, const char*, unsigned) override { return 0; }
    void BeginModalBox() override {}
    void EndModalBox() override {}
    CursorHandle CreateSystemCursor(Fendle::SystemCursor) override { return 0; }
    CursorHandle CreateCursor(const tesk::CursorFrames&) override { return 0; }
    void SetCursor(CursorHandle) override {}
    void DestroyCursor(CursorHandle) override {}
    void ReleaseCapture() override {}
    bool GetCursorPos(int&, int&) const override { return false; }
    void SetMousePos(int, int) override {}
    void ClipMouseToRect(const Fendle::TRect<int>*) override {}
    void SetClipboardText(const char*) override {}
    nstd::string GetClipboardText() override { return nstd::string(); }
};

} // namespace widgettest
