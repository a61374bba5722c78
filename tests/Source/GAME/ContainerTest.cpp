// Container close-ups of a level over small level files: opening from their opener, the
// zoom that holds clicks and close requests back, the ways to close, the end once every
// object inside is done, opening over another, and destroyed close-ups in the saved game.
#include "LevelFilesTest.h"

#include <gtest/gtest.h>

namespace {

using levelfiles::SpyObject;

// The close-up "box" (top-left 412, 284, 200 x 200) holds a shell at (50, 50) of its own
// frame; the lid opens it. A second close-up "bag" opens from the strap.
const std::string kLevel =
    "<GameObject name=\"lid\" type=\"ClickObj\"><Collision><CollisionRect center=\"100 600\" wh=\"40 40\"/>"
    "</Collision><MouseUp><SetContainer name=\"box\" open=\"true\"/></MouseUp></GameObject>"
    "<GameObject name=\"strap\" type=\"ClickObj\"><Collision><CollisionRect center=\"900 600\" wh=\"40 40\"/>"
    "</Collision><MouseUp><SetContainer name=\"bag\" open=\"true\"/></MouseUp></GameObject>"
    "<Container name=\"box\" rect=\"512 384 200 200\" open_start_pos=\"100 600\"><Object name=\"shell\"/>"
    "<Close><SetDone obj_name=\"strap\"/></Close></Container>"
    "<Container name=\"bag\" rect=\"800 200 100 100\"><Object name=\"pebble\"/></Container>"
    "<GameObject name=\"shell\" type=\"ClickObj\"><Collision><CollisionRect center=\"50 50\" wh=\"30 30\"/>"
    "</Collision><MouseUp><SetDone obj_name=\"shell\"/></MouseUp></GameObject>"
    "<GameObject name=\"pebble\" type=\"ClickObj\"><Collision><CollisionRect center=\"50 50\" wh=\"30 30\"/>"
    "</Collision></GameObject>";

class ContainerTest : public levelfiles::LevelFilesTest {
protected:
    // Dereferences the lookup without a check, so it holds only while the level still has the box.
    // The destroy test calls FindContainer itself, because there the lookup has to return null.
    Container& Box() { return *level->FindContainer("room.box"); }
    // Asks whether the close-up is among the level's widgets, which outlasts a close request:
    // during the closing zoom the box is still shown.
    bool BoxShown() { return level->HasWidget(level->FindContainer("room.box")); }
};

TEST_F(ContainerTest, TheOpenerOpensItsCloseUpWhoseZoomHoldsClicksBackAndTheCloseButtonShutsIt)
{
    Files(kLevel, "");
    Show();
    ASSERT_EQ(level->Containers().size(), 2u);
    // The rect attribute gives the centre and the size: 512 - 200 / 2 = 412 and 384 - 200 / 2 =
    // 284.
    EXPECT_EQ(Box().Rect(), Fendle::TRect<int>(412, 284, 200, 200));
    EXPECT_EQ(Box().GetOpener(), level->FindObject("room.lid"));
    EXPECT_EQ(level->FindObject("room.shell")->GetContainerObject(), &Box());

    ClickScreen(100, 600);
    ASSERT_TRUE(BoxShown());
    EXPECT_TRUE(Box().IsOpen());
    EXPECT_EQ(location.hintResets, 1) << "the hints are reset when a first close-up opens";
    EXPECT_FALSE(level->FindObject("room.lid")->IsEnabled()) << "the opener rests while its close-up is open";
    // (512, 384) is the middle of the box, so the refusal comes from the zoom and not from the
    // place.
    EXPECT_FALSE(Box().IsPointVisible(512, 384)) << "no clicks during the opening zoom";
    // No frame has run since the opening was checked, so this request falls inside the zoom.
    Box().TryClose(true);
    Run(0.45f);
    EXPECT_TRUE(BoxShown()) << "a close request during the zoom is dropped";
    EXPECT_TRUE(Box().IsPointVisible(512, 384));
    // x = 300 lies left of the box's edge at 412, while y = 384 is within its height.
    EXPECT_FALSE(Box().IsPointVisible(300, 384)) << "only the rectangle takes clicks";

    // Pressed after the zoom, as an earlier request would be dropped. At 0.2 s the closing zoom
    // still keeps the widget in the level; by 0.5 s it has gone and the lid is enabled again.
    Box().OnButton(Container::kCloseButtonId);
    Run(0.2f);
    EXPECT_TRUE(BoxShown()) << "closing zoom";
    Run(0.3f);
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(Box().IsOpen());
    EXPECT_TRUE(level->FindObject("room.lid")->IsEnabled());
    EXPECT_TRUE(level->FindObject("room.strap")->IsFinished()) << "the Close bundle ran";
}

// Follows the chain from shell to box: the click finishes the shell, which is the box's one
// object, so the lid that opened the box is finished too, and the box leaves after the delay.
TEST_F(ContainerTest, TheLastObjectDoneClosesTheCloseUpAfterTheDelayAndTheOpenerBecomesDone)
{
    Files(kLevel, "");
    Show();
    ClickScreen(100, 600);
    // Waits out the opening zoom, during which the box takes no clicks.
    Run(0.5f);
    // 412 + 50 and 284 + 50: the shell's place in the box turned into screen coordinates.
    ClickScreen(462, 334);
    EXPECT_TRUE(level->FindObject("room.shell")->IsFinished()) << "the click reached the object inside";
    // 0.9 s stays just under the 1 s delay, so the box must still be there; 0.6 s more covers the
    // rest of the delay and the closing zoom.
    Run(0.9f);
    EXPECT_TRUE(level->FindObject("room.lid")->IsFinished()) << "the opener is done with its objects";
    EXPECT_TRUE(BoxShown()) << "Cont_Close_Default_Delay: 1 s";
    Run(0.6f);
    EXPECT_FALSE(BoxShown());
}

TEST_F(ContainerTest, ASecondCloseUpOpensOnlyOnTopWhenItsDescriptionAllowsIt)
{
    Files(kLevel, "");
    Show();
    // Opened through the level, without a click on the lid. As the first close-up it causes the
    // one hint reset counted below.
    level->OpenOrCloseContainer("room.box", true, 0.0f);
    level->OpenOrCloseContainer("room.bag", true, 0.0f);
    EXPECT_FALSE(level->HasWidget(level->FindContainer("room.bag")));
    // The call refused above succeeds once this flag is set. The flag belongs to the close-up
    // being opened, not to the box beneath it.
    level->FindContainer("room.bag")->Description()->openingOnTop = true;
    level->OpenOrCloseContainer("room.bag", true, 0.0f);
    EXPECT_TRUE(level->HasWidget(level->FindContainer("room.bag")));
    EXPECT_EQ(location.hintResets, 1) << "no reset when another close-up was open";
    // One call shuts both close-ups, and the check follows with no frame run in between.
    level->CloseContainers(true);
    EXPECT_FALSE(level->HasOpenContainer());
}

TEST_F(ContainerTest, WithTheFullScreenPropertyAClickOutsideClosesOnceThePermissionDelayHasRun)
{
    Props()["ContainerFullScreen"] = nstd::string("1");
    Files(kLevel, "");
    Show();
    // The last value is the close permission delay of 2 s. The first click comes about 0.5 s in
    // and is refused, the second after some 0.5 + 0.5 + 1.1 = 2.1 s and is accepted.
    Ovek::GenerateEvent(GameEvent_Container{"room.box", true, 0.0f, 2.0f});
    Run(0.5f);
    // (50, 50) is well outside the box, which spans 412 to 612 across and 284 to 484 down.
    EXPECT_TRUE(Box().IsPointVisible(50, 50)) << "the whole screen takes clicks";
    ClickScreen(50, 50);
    Run(0.5f);
    EXPECT_TRUE(BoxShown()) << "the close permission delay still runs";
    Run(1.1f);
    ClickScreen(50, 50);
    Run(0.5f);
    EXPECT_FALSE(BoxShown());
}

TEST_F(ContainerTest, ADestroyedCloseUpIsRecordedAndIsNotMadeAgainWhenTheLevelLoads)
{
    Files(kLevel, "");
    Show();
    Ovek::GenerateEvent(GameEvent_Destroy{"room.box"});
    Run(0.05f);
    EXPECT_EQ(level->FindContainer("room.box"), nullptr);
    EXPECT_TRUE(level->FindObject("room.shell")->IsFinished()) << "its objects are done with it";
    EXPECT_EQ(level->FindObject("room.shell")->GetContainerObject(), nullptr);
    // Read without a call to SaveState: destroying the close-up has already put its name in the
    // record.
    const LevelState* saved = Game().GetLevelState("bay", "room");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->DestroyConts, (tesk::vector<nstd::string>{"room.box"}));

    // The manager lets go of the level before it is reset. The record comes from the game, not
    // from the level, so it can still be passed to the second Show.
    manager.RemoveAllWidgets(false, false);
    level.reset();
    Show(*saved);
    EXPECT_EQ(level->Containers().size(), 1u);
    // The shell was finished along with its box, yet after loading it can be clicked again, with
    // its (50, 50) now read in the level's own frame.
    EXPECT_EQ(level->FindObject("room.shell")->GetContainerObject(), nullptr) << "the shell lies in the level";
    ClickScreen(462, 334);
    EXPECT_FALSE(level->FindObject("room.shell")->IsFinished()) << "not there: the level has it at (50, 50)";
    ClickScreen(50, 50);
    EXPECT_TRUE(level->FindObject("room.shell")->IsFinished());
}

TEST_F(ContainerTest, TheScriptsClickedObjectFallsBackToTheObjectUnderTheMouseInTheCloseUp)
{
    Files(kLevel, "");
    Show();
    level->OpenOrCloseContainer("room.box", true, 0.0f);
    Run(0.5f);
    // Nothing has been clicked in this test, so the answer has to come from the pointer. The
    // location's mouse position and the manager's pointer are both put on the shell.
    location.mouse = TVector2<float>(462.0f, 334.0f);
    manager.MouseMove(462, 334);
    Run(0.1f);
    EXPECT_EQ(Box().GetPointedObjectName(), "shell");
    EXPECT_EQ(level->getClickedObject(), "shell");
    // (700, 700) is outside the box. location.mouse stays on the shell, so the empty answer
    // follows from the manager's pointer leaving.
    manager.MouseMove(700, 700);
    Run(0.1f);
    EXPECT_EQ(level->getClickedObject(), "");
}

} // namespace
