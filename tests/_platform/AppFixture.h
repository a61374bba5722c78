// A test application over the headless window layer, with a widget manager that records
// what reaches it and a clock that only moves when the loop sleeps or the test says so.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/WidgetManagerBase.h"
#include "tesk/render/GraphicsNullRender.h"
#include "tesk/_platform/HeadlessBackend.h"
#include "tesk/_platform/WIN_FendleAppBase.h"
#include "tesk/thread/TeskThread.h"

namespace testapp {

// Records every call as one line of text.
class RecordingWidgets : public Fendle::WidgetManagerBase {
public:
    std::vector<std::string> calls;
    int downButtons = 0;
    bool keys[kKeyCount] = {};
    Fendle::TRect<int> logical;
    Fendle::TRect<int> window;

    void Note(const std::string& text) { calls.push_back(text); }

    void SetScreenMapping(const Fendle::TRect<int>& l, const Fendle::TRect<int>& w) override
    {
        logical = l;
        window = w;
    }
    // The mapping of the widget manager: a plain shift for equal sizes.
    void WindowToLogical(int& x, int& y) const override
    {
        if (window.mWidth <= 0 || window.mHeight <= 0)
            return;
        x = logical.mX + ((x - window.mX) * (logical.mWidth - 1) + window.mWidth - 1) / window.mWidth;
        y = logical.mY + ((y - window.mY) * (logical.mHeight - 1) + window.mHeight - 1) / window.mHeight;
    }
    Fendle::TRect<int> WindowRect() const override { return window; }
    void UpdateFrame() override { Note("UpdateFrame"); }
    void UpdateFrameF(float v) override { Note("UpdateFrameF " + std::to_string(v)); }
    void DrawScreen(Fendle::Graphics&) override { Note("DrawScreen"); }
    void MarkAllDirty() override { Note("MarkAllDirty"); }
    void VisitAll() override { Note("VisitAll"); }
    void KeyDown(int key) override { keys[key % kKeyCount] = true; Note("KeyDown " + std::to_string(key)); }
    void KeyUp(int key) override { keys[key % kKeyCount] = false; Note("KeyUp " + std::to_string(key)); }
    void KeyChar(int c) override { Note("KeyChar " + std::to_string(c)); }
    bool IsKeyDown(int key) const override { return key >= 0 && key < kKeyCount && keys[key]; }
    void ClearKeys() override { std::fill(std::begin(keys), std::end(keys), false); }
    void MouseMove(int x, int y) override { Note("MouseMove " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDown(int x, int y, int n) override
    {
        downButtons |= n == 1 || n == 2 ? kLeftButton : n < 0 ? kRightButton : kMiddleButton;
        Note("MouseDown " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(n));
    }
    void MouseUp(int x, int y, int n) override
    {
        downButtons &= ~(n == 1 ? kLeftButton : n < 0 ? kRightButton : kMiddleButton);
        Note("MouseUp " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(n));
    }
    void MouseWheel(int steps) override { Note("MouseWheel " + std::to_string(steps)); }
    void MouseExit(int x, int y) override { Note("MouseExit " + std::to_string(x) + "," + std::to_string(y)); }
    void RehupMouse() override {}
    int DownButtons() const override { return downButtons; }
    void ReleaseAllButtons() override { downButtons = 0; }
    int LastMouseX() const override { return 0; }
    int LastMouseY() const override { return 0; }
    int LastDownX() const override { return 0; }
    int LastDownY() const override { return 0; }
    void AppGotFocus() override { Note("AppGotFocus"); }
    void AppLostFocus() override { Note("AppLostFocus"); }

    // The calls whose text starts with the prefix.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }
};

// A renderer that draws nothing, counts its presented frames and whose frame settings the
// test chooses.
class PacedRender : public Fendle::GraphicsNullRender {
public:
    int presents = 0;

    void SetVSync(bool on) { mWantVSync = mVSync = on; }
    void SetFrameSettings(int periodMs, int minSleepMs)
    {
        mFramePeriod = periodMs;
        mMinFrameSleep = minSleepMs;
    }
    int Setup(void* window, int width, int height, bool windowed, const Ovek::AnyProperties* props) override
    {
        int result = GraphicsNullRender::Setup(window, width, height, windowed, props);
        mVSync = mWantVSync;
        mDeviceReady = true;
        return result;
    }
    void Present(bool draw, tesk::Cursor*) override { presents += draw ? 1 : 0; }

private:
    bool mWantVSync = false;
};

// The headless back end, noting every message box and whether the main thread showed it.
class BoxRecordingBackend : public Fendle::HeadlessBackend {
public:
    std::vector<std::string> boxes;
    std::vector<bool> onMainThread;

    int MessageBox(const char* text, const char* caption, unsigned flags) override
    {
        boxes.push_back(std::string(caption) + ": " + text);
        onMainThread.push_back(tesk::thread::IsMainThread());
        return HeadlessBackend::MessageBox(text, caption, flags);
    }
};

class TestApp : public Fendle::FendleAppBase {
public:
    std::vector<std::string> events;
    bool loadingStarted = false;
    // The loading procedure waits on this until the test lets it end.
    std::atomic<bool> releaseLoading{true};
    // When set, the loading procedure shows it in a pop-up as its last step.
    std::string loadingPopup;
    std::atomic<bool> popupReturned{false};
    // The quit cancels what the loading thread still does: here, it lets the wait end.
    std::atomic<bool> loadingCancelled{false};
    void CancelLoadingWork() override
    {
        loadingCancelled = true;
        releaseLoading = true;
    }

    void LoadingFinished() override {}
    void ReportError(const char*) override {}
    void RequestQuit() override { Shutdown(); }
    void LoadingThreadProc() override
    {
        Fendle::gLoadingTotal = 4;
        Fendle::gLoadingDone = 3;  // written last: the test waits for it
        while (!releaseLoading.load())
            std::this_thread::yield();
        if (!loadingPopup.empty()) {
            Popup(loadingPopup.c_str(), "Popup");
            popupReturned = true;
        }
    }
    bool InitGame(int, char**) override { return true; }
    bool StartLoading() override
    {
        if (loadingStarted)
            StartLoadingThread();
        return true;
    }
    void GotFocus() override { events.push_back("GotFocus"); }
    void LostFocus() override { events.push_back("LostFocus"); }
    void LoadingThreadCompleted() override
    {
        events.push_back("LoadingThreadCompleted");
        FendleAppBase::LoadingThreadCompleted();
    }
    void UpdateF(float v) override
    {
        events.push_back("UpdateF " + std::to_string(v));
        FendleAppBase::UpdateF(v);
    }

    RecordingWidgets& Widgets() { return *static_cast<RecordingWidgets*>(WidgetManager()); }
    Fendle::HeadlessBackend& Backend()
    {
        return static_cast<Fendle::HeadlessBackend&>(static_cast<Fendle::WIN_FendleAppBase*>(Platform())->Backend());
    }
    BoxRecordingBackend& Boxes() { return static_cast<BoxRecordingBackend&>(Backend()); }
    PacedRender& Paced() { return *static_cast<PacedRender*>(Render()); }
};

// Sleeps of the loop, recorded; each advances the virtual clock.
std::vector<uint32_t>& Sleeps();

// Sets up the factories, the virtual clock at 1000 ms and the recorded sleeps, and
// makes a test application that has run Init.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lets `ms` pass and runs one pass of the loop.
    bool Pass(uint32_t ms);

    std::unique_ptr<TestApp> app;
};

} // namespace testapp
