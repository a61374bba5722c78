// The developer's object panel opened from a level: a middle click on an object in developer
// mode hands it to the in-game board, a press outside its buttons takes it away.
#include "LevelTestSupport.h"
#include "Source/Clicks.h"

#include "GameObjects/DevelopObjectControl.h"
#include "tesk/core/Debug.h"

#include <gtest/gtest.h>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

class PanelHost : public TestLocation {
public:
    void SetDevelopObjectControl(Fendle::Widget* widget) override { panel = dynamic_cast<DevelopObjectControl*>(widget); }
    void RemoveDevelopObjectControl() override { panel.reset(); }
    boost::intrusive_ptr<DevelopObjectControl> panel;
};

TEST(DevelopPanelTest, AMiddleClickInDeveloperModeOpensThePanelOfTheObject)
{
    PanelHost location;
    Level_BoardPtr level = FinishedLevel(location, Desc("store"));
    GameObj_SelectionManager& mouse = level->SelectionManager();
    auto middleClick = [&mouse](float x, float y) {
        mouse.MouseEnter();
        clicktest::Click(mouse, x, y, 2);
    };
    middleClick(50, 50);
    EXPECT_EQ(location.panel, nullptr) << "players get no panel";

    const bool developer = tesk::gDeveloperMode;
    tesk::gDeveloperMode = true;
    middleClick(50, 50);
    tesk::gDeveloperMode = developer;
    ASSERT_NE(location.panel, nullptr);
    ASSERT_EQ(location.panel->Slots().size(), 4u) << "the lamp's three states and Done";
    location.panel->OnSlotClicked(location.panel->Slots()[2].get());
    EXPECT_EQ(level->FindObject(nstd::string("store.lamp"))->StateIndex(), 2);
    location.panel->MouseDown(5, 5, 0, 1);
    EXPECT_EQ(location.panel, nullptr) << "a press outside its buttons closes it";
}

} // namespace
