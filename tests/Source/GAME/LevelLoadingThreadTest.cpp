// A level built on a loading thread while the main thread raises game events, as a
// location is built behind its loading screen (this test also runs under ThreadSanitizer).
#include "LevelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(LevelLoadingThreadTest, ALevelBuiltOnALoadingThreadJoinsTheBusSafely)
{
    leveltest::TestLocation location;
    std::atomic<bool> built{false};
    Level_BoardPtr level;
    std::thread loader([&] {
        Level_BoardPtr made(new Level_Board(&location, leveltest::Desc("hall")));
        LocationLoadProgress progress;
        progress.stop = false;
        made->FinishLoading(progress);
        level = made;
        built = true;
    });
    // The main thread goes on with its frames and events meanwhile.
    int frames = 0;
    while (!built) {
        Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
        Ovek::GenerateEvent(GameEvent_setDone{"elsewhere.lamp", 0.0f});
        ++frames;
    }
    loader.join();
    ASSERT_TRUE(level);
    Ovek::GenerateEvent(GameEvent_setDone{"hall.lamp", 0.0f});
    EXPECT_TRUE(level->FindObject("hall.lamp")->IsFinished()) << "subscribed once built (" << frames << " frames)";
}

} // namespace
