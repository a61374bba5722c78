// The points a level keeps for the location's tips: what a gathering asks for (the location's
// levels, the objects of its hint state) and in which order, the tip shown from them, the
// turns of points on one spot, close-ups that keep the tip away, a popup's frame, and the
// refresh when an object of the level changes.
#include "Hints/Hint.h"
#include "LevelTestSupport.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

// A location of ordinary levels and popups with a story hint state and a tip pointer.
class TipsLocation : public TestLocation {
public:
    tesk::vector<Level_Board*> GetPopupLevels() const override { return popups; }
    bool GetHintState(nstd::string& level, tesk::vector<nstd::string>& objects) const override
    {
        if (stateLevel.empty())
            return false;
        level = stateLevel;
        objects = stateObjects;
        return true;
    }
    void ShowTip(const HintPointPtr& point) override { tips->Show(point, false); }

    tesk::vector<Level_Board*> popups;
    nstd::string stateLevel;
    tesk::vector<nstd::string> stateObjects;
    boost::intrusive_ptr<Dorrin> tips{new Dorrin};
};

std::vector<std::string> Names(const HintPointList& points)
{
    std::vector<std::string> names;
    for (const HintPointPtr& point : points)
        names.push_back(point->name.str() + "/" + std::to_string(point->kind));
    return names;
}

class LevelHintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        location.cursor = new Level_Cursor("bay");
        tips = FinishedLevel(location, Desc("tips"));
        cove = FinishedLevel(location, Desc("cove"));
        location.ordinary = {tips.get(), cove.get()};
        location.current = tips.get();
        for (const GameObjectPtr& object : tips->Objects())
            object->ResetToFirstState();
        // The tip pointer makes particles, so that what it shows can be seen.
        location.tips->SetDefinitions(&particle, &particle, &particle, &particle);
    }
    // The target the tip pointer shows after a refresh, or "" when it shows nothing.
    std::string Tip()
    {
        location.tips->Reset();
        tips->RefreshHints(false);
        const bool shows = location.tips->GetState() != Hint::kIdle || !location.tips->JumpGroup().children().empty();
        return shows && location.tips->Shown() != nullptr ? location.tips->Shown()->name.str() : "";
    }

    objtest::ErrorWatch errors;
    TipsLocation location;
    Level_BoardPtr tips, cove;
    Ovek::particle_system_definition particle;
};

TEST_F(LevelHintsTest, AGatheringAsksForTheLocationsLevelsAndItsHintStateHighestKindFirst)
{
    location.stateLevel = "tips";
    location.stateObjects = {"keeper"};
    HintPointList points;
    tips->GatherHintPoints(points);
    EXPECT_EQ(Names(points), (std::vector<std::string>{"tips.shell/3", "tips.pearl/3", "tips.keeper/2",
                                                       "tips.to_cove/1"}))
        << "the crab lies under the rock, a hidden object";

    // A level in puzzle mode is no way to go; a hint state of another level names nothing here.
    cove->Puzzle().mode = true;
    location.stateLevel = "cove";
    points.clear();
    tips->GatherHintPoints(points);
    EXPECT_EQ(Names(points), (std::vector<std::string>{"tips.pearl/3", "tips.shell/3"}))
        << "points that cannot be shown left by swapping with the last";
}

TEST_F(LevelHintsTest, TipsTakeTurnsAndPointsOnOneSpotAlternate)
{
    location.stateLevel = "tips";
    location.stateObjects = {"keeper"};
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i)
        shown.push_back(Tip());
    // Merged into the kept points, the pearl goes ahead of the shell of its kind.
    EXPECT_EQ(shown, (std::vector<std::string>{"tips.pearl", "tips.keeper", "tips.to_cove", "tips.shell", "tips.keeper"}));
    EXPECT_EQ(tips->HintGatherings(), 5);

    location.tips->Reset();
    tips->RefreshHints(true);
    EXPECT_EQ(tips->HintGatherings(), 6) << "an update only gathers";
    EXPECT_EQ(location.tips->GetState(), Hint::kIdle) << "and shows nothing";
}

TEST_F(LevelHintsTest, AnOpenCloseUpTheTipDoesNotLeadThroughKeepsItAway)
{
    tips->OpenOrCloseContainer("tips.drawer", true, 0.0f);
    ASSERT_TRUE(tips->HasOpenContainer());
    EXPECT_EQ(Tip(), "");
    tips->CloseContainers(true);
    EXPECT_EQ(Tip(), "tips.pearl");
}

TEST_F(LevelHintsTest, APopupsPointsStandInItsFrameAndTheBeltsItemsWhereTheBeltShowsThem)
{
    Level_BoardPtr tray = FinishedLevel(location, Desc("tray", true));
    location.popups = {tray.get()};
    for (const GameObjectPtr& object : tray->Objects())
        object->ResetToFirstState();
    GameObject* ring = tray->FindObject("tray.ring");
    ASSERT_NE(ring, nullptr);
    const Fendle::TRect<int32_t> own = ring->GetRect();
    HintPointList points;
    tray->GatherHintPoints(points);
    ASSERT_EQ(Names(points), (std::vector<std::string>{"tray.ring/3"}));
    EXPECT_FLOAT_EQ(points[0]->rect.mX, 412.0f + float(own.mX) + float(own.mWidth) * 0.5f);
    EXPECT_FLOAT_EQ(points[0]->rect.mY, 334.0f + float(own.mY) + float(own.mHeight) * 0.5f);
}

TEST_F(LevelHintsTest, AChangeInTheShownLevelRefreshesItsPointsAndEnteringStartsAfresh)
{
    Fendle::WidgetManager manager;
    manager.AddWidget(tips.get());
    EXPECT_TRUE(tips->KeptHints().empty());
    Ovek::GenerateEvent(GameEvent_stateHaseBeenChanged{"cove"});
    EXPECT_EQ(tips->HintGatherings(), 0) << "another level's change";
    Ovek::GenerateEvent(GameEvent_stateHaseBeenChanged{"tips"});
    EXPECT_EQ(tips->HintGatherings(), 1);
    EXPECT_EQ(tips->KeptHints().size(), 3u);
    EXPECT_EQ(location.tips->GetState(), Hint::kIdle) << "a refresh on a change shows no tip";

    manager.RemoveWidget(tips.get());
    manager.AddWidget(tips.get());
    EXPECT_TRUE(tips->KeptHints().empty()) << "a level entered again keeps nothing";
    manager.RemoveWidget(tips.get());
}

} // namespace
