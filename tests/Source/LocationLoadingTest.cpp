// The location loading thread, its progress record and the loading screens that watch it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "LocationLoadingScreen.h"
#include "LocationLoadingThread.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/misc/AppProps.h"
#include "tesk/thread/TeskThread.h"

namespace {

// Waits on the real clock: the worker is a real thread.
template <class Condition>
bool WaitFor(Condition condition)
{
    // The condition is tested before each sleep of one millisecond, so one that already holds
    // costs no wait. With 5000 rounds the wait gives up after about five seconds or a little more.
    for (int i = 0; i < 5000 && !condition(); ++i)
        tesk::thread::Sleep(1);
    // Asking once more covers a condition that came true during the last sleep. It is therefore
    // called repeatedly, at least twice, and must bear that without side effects.
    return condition();
}

// The builder counts steps and writes the text while the main thread reads them, and it
// runs until told to stop: under the thread sanitizer this shows the record is race-free.
TEST(LocationLoadingThreadTest, BuildsOnceWhileTheMainThreadReadsTheRecordAndStopsWhenAsked)
{
    // The worker writes both flags through the reference capture while the main thread may read
    // them, hence the atomics. They must outlive the worker, which the Join below ensures.
    std::atomic<int> builds{0};
    std::atomic<bool> sawBusy{false};
    boost::intrusive_ptr<LocationLoadingThread> thread(
        new LocationLoadingThread(nstd::string("shore"), [&](const nstd::string& name, LocationLoadProgress& progress) {
            ++builds;
            sawBusy = Fendle::gBusyCount.load() > 0;
            EXPECT_EQ(name, "shore");
            EXPECT_FALSE(progress.ShouldStop());
            // Nothing but a stop request ends this loop, so the builder is certain to be still
            // running while the main thread takes its readings.
            for (int step = 0; !progress.ShouldStop(); ++step) {
                // The total grows before the step is counted. In the other order a reader could
                // catch done one ahead of total.
                progress.AddTotal(1);
                progress.SetText(nstd::string("level ") + std::to_string(step).c_str());
                progress.Step();
            }
        }));
    LocationLoadProgress& progress = thread->Progress();
    EXPECT_TRUE(progress.ShouldStop()) << "idle before it runs";
    // The count is compared with this starting value at the end, not with zero, so the test holds
    // whatever else is counted as busy.
    const int busyBefore = Fendle::gBusyCount.load();
    ASSERT_TRUE(thread->Start());
    // Each round sets the text before it counts its step, so once done has reached 50 the text is
    // certain to start with "level ".
    ASSERT_TRUE(WaitFor([&] { return progress.done.load() >= 50; }));
    for (int i = 0; i < 100; ++i) {
        const nstd::string text = progress.GetText();
        EXPECT_EQ(text.str().rfind("level ", 0), 0u) << text.str();
        // Done is read first and total afterwards. As total only grows, a later reading can only
        // be larger; read the other way round, the worker could add steps in between and done
        // could pass the older total.
        const int done = progress.done.load();
        EXPECT_LE(done, progress.total.load()) << "a step is counted in the total before it is done";
    }
    EXPECT_NE(thread->GetState(), tesk::thread::Thread::kFinished);
    // The request must come before the Join, which would otherwise wait for a builder that never
    // returns.
    thread->RequestStop();
    thread->Join();
    EXPECT_EQ(thread->GetState(), tesk::thread::Thread::kFinished);
    EXPECT_EQ(builds.load(), 1);
    EXPECT_TRUE(sawBusy.load());
    EXPECT_EQ(Fendle::gBusyCount.load(), busyBefore);
    EXPECT_TRUE(progress.ShouldStop()) << "stopped again once finished";
    EXPECT_FALSE(thread->Start()) << "a thread runs once";
}

// A quit asked for before the worker got going is not overwritten by its start.
TEST(LocationLoadingThreadTest, AStopRequestedBeforeTheStartBuildsNothing)
{
    // A plain bool is enough, since it is read only after the Join.
    bool built = false;
    boost::intrusive_ptr<LocationLoadingThread> thread(
        new LocationLoadingThread(nstd::string("shore"), [&](const nstd::string&, LocationLoadProgress&) { built = true; }));
    thread->RequestStop();
    // The start itself still succeeds: the thread runs and ends, but the builder is not called.
    ASSERT_TRUE(thread->Start());
    thread->Join();
    EXPECT_FALSE(built);
    EXPECT_TRUE(thread->Progress().ShouldStop());
}

class LoadingScreenTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    }
    void TearDown() override
    {
        // Teardown goes against the order of set-up: the widgets leave the manager first, then the
        // resources are freed, and the base fixture comes last.
        manager.RemoveAllWidgets(false, false);
        mResources.reset();
        VfsTest::TearDown();
    }
    void Mount()
    {
        std::filesystem::create_directories(Dirs());
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        // Made only after the data folders are mounted. A test that needs files writes them before
        // it calls Mount.
        mResources = std::make_unique<Fendle::ResourceManager>();
    }

    tesk::AppProps props;
    Fendle::WidgetManager manager;
    std::unique_ptr<Fendle::ResourceManager> mResources;
};

// Adding the screen starts the thread; the percent follows done/total of the last update,
// 0 while the total is 0; the screen reports the thread's end; adding it again starts
// nothing.
TEST_F(LoadingScreenTest, AddingTheScreenStartsTheThreadAndThePercentFollowsTheRecord)
{
    Mount();
    // Holds the builder at one step of four, so the main thread can examine that state for as long
    // as it needs.
    std::atomic<bool> release{false};
    boost::intrusive_ptr<LocationLoadingThread> thread(
        new LocationLoadingThread(nstd::string("shore"), [&](const nstd::string&, LocationLoadProgress& progress) {
            progress.AddTotal(4);
            progress.Step();
            while (!release.load())
                tesk::thread::Sleep(1);
        }));
    boost::intrusive_ptr<LocationLoadingScreen> screen(new LocationLoadingScreen(thread.get()));
    EXPECT_EQ(thread->GetState(), tesk::thread::Thread::kCreated);
    manager.AddWidget(screen.get());
    EXPECT_EQ(thread->GetState(), tesk::thread::Thread::kStarted);
    // The worker may not have counted its step yet, so only the thread's end is checked here and
    // not the percent.
    screen->UpdateF(2);
    EXPECT_FALSE(screen->IsThreadDone());
    ASSERT_TRUE(WaitFor([&] { return thread->Progress().done.load() == 1; }));
    // The percent is taken over by an update, so a fresh one is needed after the step is seen: 1
    // of 4 gives 25.
    screen->UpdateF(2);
    EXPECT_EQ(screen->GetPercent(), 25);
    release = true;
    thread->Join();
    // With the worker joined, the test may set the record by hand. The total is still 4, so 3
    // steps give 75, which also shows that the percent follows the record after the thread's end.
    thread->Progress().done = 3;
    screen->UpdateF(2);
    EXPECT_TRUE(screen->IsThreadDone());
    EXPECT_EQ(screen->GetPercent(), 75);

    manager.RemoveWidget(screen.get());
    manager.AddWidget(screen.get());
    EXPECT_EQ(thread->GetState(), tesk::thread::Thread::kFinished);
    // Done stays at 3, so this is the case where a plain division would be by zero.
    thread->Progress().total = 0;
    screen->UpdateF(2);
    EXPECT_EQ(screen->GetPercent(), 0);
}

// The bar scene of "ParalaxLoadingBarObj": its texts come from "STR_COMMON", its bar
// animation stands at the percent of its range, and at 100 % the scene is not drawn.
TEST_F(LoadingScreenTest, TheBarSceneShowsThePercentAndGoesAtAHundred)
{
    vfstest::WriteFile(Dirs() / "properties/resources.xml",
                       "<ResourceManifest><Resources id=\"Init\"><StringTable id=\"STR_COMMON\" path=\"common.xml\"/>"
                       "</Resources></ResourceManifest>");
    vfstest::WriteFile(Dirs() / "common.xml", "<StringTable><String id=\"LOADING\" text=\"Loading...\"/></StringTable>");
    // The range of 0 to 2 sets the expected times below: the bar's time is 2 times the finished
    // share.
    vfstest::WriteFile(Dirs() / "bar/anim.xml",
                       "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp>"
                       "<Range>0 , 2</Range></Anima.Control><Animas><Anima slot=\"Visibility\"><Anima.Control/>"
                       "<TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 2</Range>"
                       "<KeyFrames><Keys>(0, 0) (2, 1)</Keys></KeyFrames></Anima></Animas></Anima.Container>"
                       "</Anima.Container>");
    vfstest::WriteFile(Dirs() / "bar/bar.xml",
                       "<SceneGraph><Resources/><Group name=\"scene\"><Text name=\"caption\" text=\"LOADING\"/>"
                       "<Text name=\"anima_loading\" text=\"#\" anima=\"anim\"/></Group></SceneGraph>");
    Mount();
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(mResources->LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
    Fendle::ResourceManager::LoadContext load;
    ASSERT_TRUE(mResources->LoadGroup("Init", load)) << load.error;
    // Set before the screen is constructed, because the scene is expected to be there right after
    // construction.
    props["ParalaxLoadingBarObj"] = nstd::string("bar/bar.xml");

    // The builder sets the total and returns without a step, leaving done for the test to set case
    // by case.
    boost::intrusive_ptr<LocationLoadingThread> thread(new LocationLoadingThread(
        nstd::string("shore"), [](const nstd::string&, LocationLoadProgress& progress) { progress.AddTotal(4); }));
    boost::intrusive_ptr<LocationLoadingScreen> screen(new LocationLoadingScreen(thread.get()));
    ASSERT_TRUE(screen->HasScene());
    ASSERT_NE(screen->BarAnimation(), nullptr);
    EXPECT_FALSE(screen->BarAnimation()->isPlaying()) << "only the progress moves the bar";
    manager.AddWidget(screen.get());
    thread->Join();
    Fendle::Graphics graphics(nullptr);
    const struct {
        int done;
        float barTime;
    } cases[] = {{0, 0.0f}, {1, 0.5f}, {3, 1.5f}};
    for (const auto& c : cases) {
        thread->Progress().done = c.done;
        screen->UpdateF(2);
        // A time of -1 lies outside the range and is set after the update, so the value found
        // afterwards can only have been put there by Draw.
        screen->BarAnimation()->setTime(-1, false);
        screen->Draw(graphics);
        EXPECT_FLOAT_EQ(screen->BarAnimation()->time(), c.barTime) << c.done;
    }
    thread->Progress().done = 4;
    screen->UpdateF(2);
    // The same marker now works the other way: if -1 is still there after Draw, the bar was not
    // touched.
    screen->BarAnimation()->setTime(-1, false);
    screen->Draw(graphics);
    EXPECT_FLOAT_EQ(screen->BarAnimation()->time(), -1.0f) << "nothing drawn at 100 %";
}

// Without the property, or with a scene that does not load, the screen draws nothing and
// still reports the end of the thread.
TEST_F(LoadingScreenTest, WithoutABarSceneTheScreenOnlyWatchesTheThread)
{
    Mount();
    // This file is never written, so the property is present but its scene cannot load. The first
    // screen test runs without the property.
    props["ParalaxLoadingBarObj"] = nstd::string("bar/missing.xml");
    boost::intrusive_ptr<LocationLoadingThread> thread(
        new LocationLoadingThread(nstd::string("shore"), [](const nstd::string&, LocationLoadProgress&) {}));
    boost::intrusive_ptr<LocationLoadingScreen> screen(new LocationLoadingScreen(thread.get()));
    EXPECT_FALSE(screen->HasScene());
    manager.AddWidget(screen.get());
    thread->Join();
    screen->UpdateF(2);
    EXPECT_TRUE(screen->IsThreadDone());
}

} // namespace
