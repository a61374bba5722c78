// Ovek::LoadingScreen: a full-screen widget that watches a loading thread and its progress.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/nstd_string.h"
#include "tesk/thread/CriticalSection.h"

namespace Fendle {
class Font;
}
namespace tesk::thread {
class Thread;
}

namespace Ovek {

// What a loading thread shares with the screen that watches it. The worker adds the steps
// it expects to the total before it starts them and one to done after each; the screen
// reads both each frame. Only the text is locked: the counters are single atomic words.
struct LoadProgress {
    std::atomic<int> done{0};
    std::atomic<int> total{0};

    void AddTotal(int steps) { total.fetch_add(steps, std::memory_order_relaxed); }
    void Step() { done.fetch_add(1, std::memory_order_relaxed); }

    // The engine's strings share their characters between copies without a lock, so the
    // text crosses threads only as a fresh copy.
    void SetText(const nstd::string& text)
    {
        mTextLock.Enter();
        mText = text.c_str();
        mTextLock.Leave();
    }
    nstd::string GetText() const
    {
        mTextLock.Enter();
        nstd::string copy(mText.c_str());
        mTextLock.Leave();
        return copy;
    }

private:
    mutable tesk::thread::CriticalSection mTextLock;
    std::string mText;
};

// Adding the screen to the widget manager starts the watched thread (a thread runs once,
// so adding it again starts nothing). While the thread works the screen asks for a redraw
// every frame, afterwards every tenth of a second. With the property
// "LoadingScreenVerbose" it draws the progress as text and a bar.
class LoadingScreen : public SGxWidget<Fendle::Widget> {
public:
    // Neither the thread nor the progress is owned; both must outlive the screen.
    LoadingScreen(tesk::thread::Thread* thread, LoadProgress* progress);
    ~LoadingScreen() override;

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void RemovedFromManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;

    // done x 100 / total of the last values seen, 0 until both are above 0.
    int GetPercent() const;
    // The watched thread has ended (taken at each update).
    bool IsThreadDone() const { return mThreadDone; }
    bool IsVerbose() const { return mVerbose; }

private:
    // Exists while the screen is in the widget manager.
    struct Meter {
        Fendle::Font* font = nullptr;
        int lastDone = -1;
        int lastTotal = -1;
        float timer = 0;
        float lastRedraw = 0;
    };

    void UpdateMeter(float dt);

    bool mThreadDone = false;
    tesk::thread::Thread* mThread;
    LoadProgress* mProgress;
    bool mVerbose = false;
    std::unique_ptr<Meter> mMeter;
};

} // namespace Ovek
