// The frame loop on the virtual clock: fixed steps, phase events, pacing, the loading
// thread and shutdown from another thread.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "AppFixture.h"
#include "tesk/core/AppLoopFinally.h"
#include "tesk/core/AppLoopN.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/TeskThread.h"

using namespace testapp;

namespace {

// Records the order of the phase events of one frame.
struct PhaseRecorder : Ovek::Subscriber<tesk::AppLoopN<-10>>, Ovek::Subscriber<tesk::AppLoopN<0>>,
                       Ovek::Subscriber<tesk::AppLoopN<1>>, Ovek::Subscriber<tesk::AppLoopN<2>>,
                       Ovek::Subscriber<tesk::AppLoopN<10>>, Ovek::Subscriber<tesk::AppLoopFinally> {
    std::vector<std::string> seen;
    template <class T>
    void Note(const char* name, T& payload)
    {
        seen.push_back(std::string(name) + " " + std::to_string(payload.flags) + " " +
                       std::to_string(payload.dt) + " " + std::to_string(payload.elapsedMs));
        payload.flags = 99;  // must not reach the next phase
    }
    void OnEvent(tesk::AppLoopN<-10>& p) override { Note("-10", p); }
    void OnEvent(tesk::AppLoopN<0>& p) override { Note("0", p); }
    void OnEvent(tesk::AppLoopN<1>& p) override { Note("1", p); }
    void OnEvent(tesk::AppLoopN<2>& p) override { Note("2", p); }
    void OnEvent(tesk::AppLoopN<10>& p) override { Note("10", p); }
    void OnEvent(tesk::AppLoopFinally&) override { seen.push_back("finally"); }
};

} // namespace

TEST_F(AppTest, FixedStepsFollowElapsedTimeWithCapAndCarryOver)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Paced().SetVSync(true);  // no pacing sleeps: only the test moves the clock
    ASSERT_TRUE(Pass(500));     // the first pass adds no time
    EXPECT_EQ(app->UpdateCount(), 0u);
    EXPECT_EQ(app->events.back(), "UpdateF 0.000000");

    struct Case {
        uint32_t elapsed;
        uint32_t steps;
        uint32_t remainder;
        const char* updateF;
    } cases[] = {
        {45, 2, 5, "UpdateF 4.500000"},
        {17, 1, 2, "UpdateF 1.700000"},
        {1000, 10, 2, "UpdateF 20.000000"},  // a stall counts as 200 ms
        {0, 0, 2, "UpdateF 0.000000"},
        {18, 1, 0, "UpdateF 1.800000"},
    };
    for (const Case& c : cases) {
        uint32_t before = app->UpdateCount();
        ASSERT_TRUE(Pass(c.elapsed));
        EXPECT_EQ(app->UpdateCount() - before, c.steps) << c.elapsed;
        EXPECT_EQ(app->Remainder(), c.remainder) << c.elapsed;
        EXPECT_EQ(app->events.back(), c.updateF) << c.elapsed;
    }
    EXPECT_EQ(app->Widgets().Only("UpdateFrame ").size(), 0u);
    EXPECT_EQ(app->Widgets().Only("UpdateFrameF").back(), "UpdateFrameF 1.800000");
}

TEST_F(AppTest, PhaseEventsRunInOrderWithOwnCopiesThenFinally)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Paced().SetVSync(true);
    Pass(0);
    PhaseRecorder recorder;
    Ovek::Generator<tesk::AppLoopN<10>>::Instance().Subscribe(&recorder);
    Ovek::Generator<tesk::AppLoopN<2>>::Instance().Subscribe(&recorder);
    Ovek::Generator<tesk::AppLoopN<1>>::Instance().Subscribe(&recorder);
    Ovek::Generator<tesk::AppLoopN<0>>::Instance().Subscribe(&recorder);
    Ovek::Generator<tesk::AppLoopN<-10>>::Instance().Subscribe(&recorder);
    Ovek::Generator<tesk::AppLoopFinally>::Instance().Subscribe(&recorder);
    Pass(25);
    Pass(5);  // no fixed step in this pass: no finally
    std::vector<std::string> expected = {
        "-10 1 0.025000 25", "0 1 0.025000 25", "1 1 0.025000 25", "2 1 0.025000 25",
        "10 1 0.025000 25", "finally",
        "-10 1 0.005000 5", "0 1 0.005000 5", "1 1 0.005000 5", "2 1 0.005000 5", "10 1 0.005000 5",
    };
    EXPECT_EQ(recorder.seen, expected);
    static_cast<Ovek::Subscriber<tesk::AppLoopN<-10>>&>(recorder).UnsubscribeAll();
    static_cast<Ovek::Subscriber<tesk::AppLoopN<0>>&>(recorder).UnsubscribeAll();
    static_cast<Ovek::Subscriber<tesk::AppLoopN<1>>&>(recorder).UnsubscribeAll();
    static_cast<Ovek::Subscriber<tesk::AppLoopN<2>>&>(recorder).UnsubscribeAll();
    static_cast<Ovek::Subscriber<tesk::AppLoopN<10>>&>(recorder).UnsubscribeAll();
    static_cast<Ovek::Subscriber<tesk::AppLoopFinally>&>(recorder).UnsubscribeAll();
}

TEST_F(AppTest, PacingSleepsToThePeriodWithinItsBounds)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    Pass(0);
    struct Case {
        bool vsync;
        uint32_t period;
        uint32_t minSleep;
        std::vector<uint32_t> sleeps;
    } cases[] = {
        {false, 10, 1, {10}},  // no work time on the virtual clock: the whole period
        {false, 100, 1, {40}}, // at most 40 ms
        {false, 10, 60, {60}}, // the minimum wins over the cap
        {true, 10, 1, {}},     // vertical sync: no sleep
    };
    for (const Case& c : cases) {
        app->Paced().SetVSync(c.vsync);
        app->Paced().SetFrameSettings(c.period, c.minSleep);
        Sleeps().clear();
        Pass(20);
        EXPECT_EQ(Sleeps(), c.sleeps) << c.period << " " << c.minSleep;
    }
}

TEST_F(AppTest, LoadingThreadHandsOverAtTheNextFixedStepAndPacingLeavesItTime)
{
    app->loadingStarted = true;
    app->releaseLoading = false;
    ASSERT_TRUE(app->Init(0, nullptr));
    EXPECT_EQ(Fendle::gBusyCount.load(), 1);
    app->Paced().SetFrameSettings(10, 1);
    Pass(0);
    // While loading, a frame lasts at least 20 ms.
    Sleeps().clear();
    Pass(20);
    EXPECT_EQ(Sleeps(), std::vector<uint32_t>{20});
    while (Fendle::gLoadingDone.load() != 3)
        std::this_thread::yield();
    EXPECT_FLOAT_EQ(app->GetLoadingProgress(), 0.75f);
    EXPECT_FALSE(app->IsLoadingFinished());

    app->releaseLoading = true;
    while (Fendle::gBusyCount.load() > 0 && !app->IsLoadingFinished()) {
        Pass(20);
    }
    EXPECT_TRUE(app->IsLoadingFinished());
    EXPECT_EQ(Fendle::gBusyCount.load(), 0);
    EXPECT_EQ(std::count(app->events.begin(), app->events.end(), "LoadingThreadCompleted"), 1);
    EXPECT_FLOAT_EQ(app->GetLoadingProgress(), 1.0f);
    Sleeps().clear();
    Pass(20);
    EXPECT_EQ(Sleeps(), std::vector<uint32_t>{10});
}

// A failed load on the loading thread shows its pop-up: the main thread shows it at its next
// pass, with its own modal state, and before it takes up the loading thread's end; the
// loading thread goes on without waiting.
TEST_F(AppTest, PopupFromTheLoadingThreadIsShownByTheMainThread)
{
    app->loadingStarted = true;
    app->loadingPopup = "Missing: pics/none";
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Paced().SetVSync(true);
    while (!app->IsLoadingFinished())
        ASSERT_TRUE(Pass(20));
    EXPECT_EQ(app->Boxes().boxes, std::vector<std::string>{"Popup: Missing: pics/none"});
    EXPECT_EQ(app->Boxes().onMainThread, std::vector<bool>{true});
    EXPECT_TRUE(app->popupReturned);
}

// Once the program quits, a loading thread's pop-up is not shown, and the main thread's join
// ends.
TEST_F(AppTest, PopupFromTheLoadingThreadIsDroppedWhenTheProgramQuits)
{
    app->loadingStarted = true;
    app->loadingPopup = "Missing: pics/none";
    ASSERT_TRUE(app->Init(0, nullptr));
    while (Fendle::gLoadingDone.load() != 3)
        std::this_thread::yield();
    app->Shutdown();
    EXPECT_FALSE(app->UpdateAppStep());  // joins the loading thread
    EXPECT_TRUE(app->popupReturned);
    EXPECT_TRUE(app->Boxes().boxes.empty());
}

// A quit while the loading thread still works on something without end (a script, say): the
// main thread cancels that work before it waits for the thread, so the quit is not held. A
// watchdog lets the work end after 60 s should the cancel not come.
TEST_F(AppTest, AQuitCancelsTheLoadingThreadsWorkBeforeWaitingForIt)
{
    app->loadingStarted = true;
    app->releaseLoading = false;
    ASSERT_TRUE(app->Init(0, nullptr));
    while (Fendle::gLoadingDone.load() != 3)
        std::this_thread::yield();
    std::atomic<bool> ended{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 6000 && !ended.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        app->releaseLoading = true;
    });
    app->Shutdown();
    EXPECT_FALSE(app->UpdateAppStep());  // cancels, then joins the loading thread
    ended = true;
    watchdog.join();
    EXPECT_TRUE(app->loadingCancelled);
}

// A close while a location loads: the main thread waits for the worker to end, and the
// worker's pop-up does not keep it from ending.
TEST_F(AppTest, PopupOfAWorkerTheMainThreadWaitsForIsDropped)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    struct Worker : tesk::thread::Thread {
        TestApp* app = nullptr;
        std::atomic<bool> asking{false};
        void Run() override
        {
            asking = true;
            app->Popup("Missing: pics/none", "Popup");
        }
    } worker;
    worker.app = app.get();
    ASSERT_TRUE(worker.Start());
    while (!worker.asking.load())
        std::this_thread::yield();
    worker.Join();
    EXPECT_TRUE(app->Boxes().boxes.empty());
}

// A report box asked for on another thread (a script's box in a level's constructor, which
// runs on the location loading thread holding the script machine's lock) is answered there at
// once, in the form without a window: it does not wait for the main thread, which may itself be
// waiting for that lock. Should it wait, the main thread gives up on the lock after a minute
// and the quit ends the box's wait.
TEST_F(AppTest, AReportBoxOnAnotherThreadIsAnsweredThereWithoutWaitingForTheMainThread)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    std::mutex scriptLock;
    std::atomic<bool> held{false};
    std::atomic<int> answer{-1};
    std::thread loading([&] {
        std::lock_guard<std::mutex> lock(scriptLock);
        held = true;
        answer = tesk::ShowReport("Script", "a box from a constructor", false);
    });
    while (!held.load())
        std::this_thread::yield();
    // Tried until taken or a minute has passed (a timed lock escapes the thread checker).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool taken = false;
    while (!(taken = scriptLock.try_lock()) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(taken) << "the box waited for the main thread, which waited for its lock";
    if (taken)
        scriptLock.unlock();
    else
        app->Shutdown();
    loading.join();
    EXPECT_EQ(answer.load(), tesk::kIdOk);
    EXPECT_TRUE(app->Boxes().boxes.empty());
}

TEST_F(AppTest, ShutdownFromAnotherThreadOnlyRequestsIt)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    Pass(0);
    std::thread other([this] { app->Shutdown(); });
    other.join();
    EXPECT_TRUE(Fendle::gShutdownRequested.load());
    EXPECT_FALSE(app->IsQuitting());
    // The main thread acts on it in its next timed step; the pass after ends the loop.
    EXPECT_FALSE(Pass(20));
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_TRUE(app->Backend().IsHidden());
    EXPECT_FALSE(app->IsLoopRunning());
}

TEST_F(AppTest, LoadingProgressBeforeStart)
{
    Fendle::gLoadingTotal = 4;
    Fendle::gLoadingDone = 3;
    EXPECT_FLOAT_EQ(app->GetLoadingProgress(), 0.0f);
}
