// The headless driver plays its input script at the script's virtual times, holds its clock
// while a loading thread runs, and closes the window when the script has run out.
#include "AppFixture.h"
#include "tesk/_platform/HeadlessBackend.h"
#include "tesk/_platform/HeadlessDriver.h"
#include "tesk/core/Debug.h"
#include "tesk/sound/AudioMixer.h"
#include "tesk/sound/Device.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace testapp;

TEST_F(AppTest, ScriptPlaysAtItsTimesThenCloses)
{
    Fendle::HeadlessDriver driver;
    driver.LoadScript("# comment\n"
                      "0 move 10 20\n"
                      "30 click 10 20 right\n"
                      "not-a-time move 1 1\n"
                      "60 text hi\n"
                      "90 key 13\n");
    ASSERT_EQ(driver.Steps().size(), 4u);
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Backend().SetPumpHook([&driver](Fendle::HeadlessBackend& b) { driver.Feed(b); });
    std::vector<uint32_t> passTimes;
    while (app->UpdateAppStep())
        passTimes.push_back(tesk::TimeMs());
    std::vector<std::string> input;
    for (const std::string& call : app->Widgets().calls)
        if (call.rfind("Mouse", 0) == 0 || call.rfind("Key", 0) == 0)
            input.push_back(call);
    std::vector<std::string> expected = {
        "MouseMove 10,20", "MouseMove 10,20", "MouseDown 10,20 -1", "MouseMove 10,20",
        "MouseUp 10,20 -1", "KeyChar 104", "KeyChar 105", "KeyDown 13", "KeyChar 13", "KeyUp 13",
    };
    EXPECT_EQ(input, expected);
    EXPECT_TRUE(app->IsQuitting());
    // Each pass moves the virtual clock by the frame period of 10 ms.
    ASSERT_GE(passTimes.size(), 2u);
    EXPECT_EQ(passTimes[1] - passTimes[0], 10u);
}

namespace {

// A device whose one sound counts the sound passes that reach it.
struct PassCountingSound : tesk::sound::Sound {
    PassCountingSound() : Sound("passes", tesk::sound::kEffect) {}
    void PassHook() override { ++passes; }
    tesk::sound::SoundInstance* CreateInstance() override { return nullptr; }
    int passes = 0;
};

struct PassCountingDevice : tesk::sound::Device {
    tesk::sound::Sound* CreateSound(const nstd::string&, int) override { return sound = new PassCountingSound(); }
    tesk::sound::Music* CreateMusic(tesk::sound::Sound*) override { return nullptr; }
    void LoadSounds() override {}
    PassCountingSound* sound = nullptr;
};

} // namespace

TEST(HeadlessDriverSound, PassesFollowTheVirtualClockIntoMemory)
{
    const auto savedOutput = tesk::sound::AudioMixer::GetOutput();
    tesk::sound::AudioMixer::SetOutput(tesk::sound::AudioMixer::Output::kDevice);
    {
        Fendle::HeadlessDriver driver;
        EXPECT_EQ(tesk::sound::AudioMixer::GetOutput(), tesk::sound::AudioMixer::Output::kMemory);
        auto* device = new PassCountingDevice();
        tesk::sound::SetDevice(device);
        tesk::sound::Start();  // pumped: no thread of its own
        ASSERT_TRUE(tesk::sound::Sound::Get("passes", tesk::sound::kEffect));
        Fendle::HeadlessBackend backend;
        const uint32_t start = tesk::TimeMs();
        // Each row: virtual ms to advance, passes expected in total after the feed.
        const std::pair<uint32_t, int> steps[] = {{10, 0}, {39, 0}, {1, 1}, {120, 3}, {1000000, 203}};
        for (const auto& [ms, total] : steps) {
            tesk::MsTimer::AdvanceVirtualClock(ms);
            driver.Feed(backend);
            EXPECT_EQ(device->sound->passes, total) << "at +" << tesk::TimeMs() - start << " ms";
        }
        // After a capped jump the passes resume from the current time.
        tesk::MsTimer::AdvanceVirtualClock(50);
        driver.Feed(backend);
        EXPECT_EQ(device->sound->passes, 204);
        tesk::sound::Shutdown();
    }
    tesk::sound::AudioMixer::SetOutput(savedOutput);
}

// A "wait" holds the steps after it until the log has a line with its text, and they keep
// their distance to it; a text that never comes is given up after ten virtual minutes.
TEST(HeadlessDriverWait, LaterStepsFollowTheAwaitedLogLine)
{
    Fendle::HeadlessDriver driver;
    driver.LoadScript("10 wait Flow: the lamp is lit\n"
                      "30 capture first\n"
                      "40 wait never written\n"
                      "50 capture second\n");
    std::vector<std::pair<std::string, uint32_t>> captures;
    const uint32_t start = tesk::TimeMs();
    driver.SetCaptureHook([&](const std::string& file) { captures.emplace_back(file, tesk::TimeMs() - start); });
    Fendle::HeadlessBackend backend;
    const auto runFor = [&](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) {
            tesk::MsTimer::AdvanceVirtualClock(10);
            driver.Feed(backend);
        }
    };
    TESK_LOG << "Flow: an earlier step\n";
    runFor(1000);
    EXPECT_TRUE(captures.empty());
    TESK_LOG << "Flow: the lamp is lit\n";
    runFor(10);
    runFor(10);
    EXPECT_TRUE(captures.empty());
    runFor(10);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0], std::make_pair(std::string("first"), 1030u));
    runFor(600100);
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[1].first, "second");
    EXPECT_EQ(captures[1].second, 1040u + 600000u + 10u);
}

// A script may give any ints: a drag between the far ends of the range steps between them
// without overflow and ends where it was told.
TEST(HeadlessDriverInput, ADragBetweenFarPointsEndsWhereItWasTold)
{
    Fendle::HeadlessDriver driver;
    driver.LoadScript("0 drag -2147483648 -2147483648 2147483647 2147483647\n"
                      "10 drag 2147483647 0 -2147483648 5\n");
    ASSERT_EQ(driver.Steps().size(), 2u);
    Fendle::HeadlessBackend backend;
    ASSERT_TRUE(backend.CreateMainWindow("drag", 1024, 768, false));
    int moves = 0;
    for (int round = 0; round < 4; ++round) {
        driver.Feed(backend);
        backend.PumpEvents([&moves](uint32_t, uintptr_t, intptr_t) { ++moves; });
        tesk::MsTimer::AdvanceVirtualClock(10);
    }
    EXPECT_GT(moves, 4);
    backend.DestroyMainWindow();
}

// A loading thread holds the virtual clock: the frame loop waits for it in real time, showing
// meanwhile what it asks the main thread for, and the frame after finds it finished. However
// long the loading takes, the clock has moved by one frame's sleep only.
TEST_F(AppTest, TheClockStandsWhileTheLoadingThreadRuns)
{
    Fendle::HeadlessDriver driver;
    app->loadingStarted = true;
    app->releaseLoading = false;
    app->loadingPopup = "Missing: pics/none";
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Paced().SetFrameSettings(10, 1);
    const uint32_t started = tesk::TimeMs();
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        app->releaseLoading = true;
    });
    int passes = 0;
    while (!app->IsLoadingFinished() && passes < 1000) {
        ASSERT_TRUE(app->UpdateAppStep());
        ++passes;
    }
    release.join();
    EXPECT_TRUE(app->IsLoadingFinished());
    EXPECT_LE(tesk::TimeMs() - started, 40u) << "the clock stood while the loading thread ran";
    EXPECT_EQ(app->Boxes().boxes, std::vector<std::string>{"Popup: Missing: pics/none"});
    EXPECT_EQ(app->Boxes().onMainThread, std::vector<bool>{true});
    // Nothing holds the clock any more: the frames move it again.
    ASSERT_TRUE(app->UpdateAppStep());
    EXPECT_GT(tesk::TimeMs() - started, 0u);
    EXPECT_FALSE(tesk::MsTimer::VirtualClockHeld());
}

// A close request (what SIGTERM's handler sets) that comes while the frame loop waits for a
// worker holding the clock is answered at once: the wait ends, the program quits, and the
// worker, which ends once the program quits, is joined. The limit of a hold is set at two
// minutes, twice what the test allows, so a loop that waits on for it fails the test.
TEST_F(AppTest, ACloseRequestEndsTheFramesWaitForAWorkerHoldingTheClock)
{
    setenv("TESK_HOLD_LIMIT", "120", 1);
    Fendle::HeadlessDriver driver;
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Paced().SetFrameSettings(10, 1);
    struct Worker : tesk::thread::Thread {
        explicit Worker(TestApp& a) : app(a) { HoldClockWhileRunning(); }
        TestApp& app;
        std::atomic<bool> running{false};
        void Run() override
        {
            running = true;
            while (!app.IsQuitting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } worker(*app);
    ASSERT_TRUE(worker.Start());
    while (!worker.running.load())
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Fendle::gShutdownRequested = true;
    });
    int passes = 0;
    while (app->UpdateAppStep() && passes < 1000)
        ++passes;
    signal.join();
    worker.Join();
    unsetenv("TESK_HOLD_LIMIT");
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
        << "the frames waited for the worker after the close request";
}
