// A level's cursor motion path: the level reads it from its file, a reaction switches it
// on, and the level's update pulls the system pointer while it lies within the path's area.
#include "LevelTestSupport.h"

#include "_fendle/NullPlatform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using leveltest::ClickAt;
using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;
using Point = Fendle::TPoint<int>;

// A window layer that records where the system pointer was placed.
class PointerPlatform : public widgettest::NullPlatform {
public:
    std::vector<Point> moves;

    void SetMousePos(int x, int y) override { moves.emplace_back(x, y); }
};

TEST(LevelCursorModeTest, TheLevelReadsItsPathAndAReactionSwitchesItOn)
{
    TestLocation location;
    Level_BoardPtr cove = FinishedLevel(location, Desc("cove"));
    location.current = cove.get();
    gamelib::CursorMode* mode = cove->GetCursorMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetName(), "cove") << "no name in the file: the level's";
    EXPECT_EQ(mode->GetRect(), Fendle::TRect<int>(412, 334, 200, 100));
    EXPECT_FALSE(mode->IsEnabled());

    PointerPlatform platform;
    // Disabled: the pointer stays, yet the path's offset follows along.
    location.mouse = TVector2<float>(500, 380);
    cove->UpdateLevel(0.0f);
    EXPECT_TRUE(platform.moves.empty());
    EXPECT_EQ(mode->GetLastOffset(), Point(10, 0));

    Ovek::GenerateEvent(GameEvent_CursorMode{"elsewhere", true});
    EXPECT_FALSE(mode->IsEnabled()) << "another level's path";
    ClickAt(location, *cove, 512, 384);
    ASSERT_TRUE(mode->IsEnabled()) << "the buoy's reaction switches the path on";
    platform.moves.clear();

    // The game update runs the clock and the current level's update moves the pointer by
    // the change; a step that changes nothing leaves the pointer alone.
    location.mouse = TVector2<float>(500, 380);
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.5f});
    EXPECT_EQ(platform.moves, (std::vector<Point>{{490, 390}}));
    location.mouse = TVector2<float>(490, 390);
    cove->UpdateLevel(0.0f);
    EXPECT_EQ(platform.moves.size(), 1u);

    // Outside the path's area the pointer is never moved, but the clock runs on.
    location.mouse = TVector2<float>(100, 100);
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.5f});
    EXPECT_EQ(platform.moves.size(), 1u);
    EXPECT_EQ(mode->GetElapsed(), 1.0f);

    // A paused location moves nothing.
    location.mouse = TVector2<float>(500, 380);
    location.paused = true;
    cove->UpdateLevel(0.0f);
    EXPECT_EQ(platform.moves.size(), 1u);
    location.paused = false;

    Ovek::GenerateEvent(GameEvent_CursorMode{"cove", false});
    EXPECT_FALSE(mode->IsEnabled());
}

TEST(LevelCursorModeTest, ALevelWithoutTheElementHasNoPath)
{
    TestLocation location;
    Level_BoardPtr hall = FinishedLevel(location, Desc("hall"));
    EXPECT_EQ(hall->GetCursorMode(), nullptr);
    Ovek::GenerateEvent(GameEvent_CursorMode{"hall", true});  // nothing to switch: no crash
}

} // namespace
