// Game objects under the mouse: clicks, applied and wrong items, captures, hovering.
#include "ObjectTestSupport.h"
#include "Source/Clicks.h"

#include "tesk/core/Debug.h"

#include <gtest/gtest.h>

namespace {

using objtest::ReadObject;
using objtest::Recorder;
using objtest::TestLevel;

// A door at (200..300, 0..100) with reactions for applied, wrong and entering items.
const char* const kDoor = R"(<GameObject name="door">
    <Collision><CollisionRect center="250 50" wh="100 100"/></Collision>
    <MouseUp><TaskList id="door clicked"/></MouseUp>
    <Objects><Object name="BeltPack.key"><TaskList id="unlocked"/></Object></Objects>
    <CaptureObjects><Object name="net"><TaskList id="caught"/></Object></CaptureObjects>
    <WrongObjects>
        <Object name="BeltPack.stick"><TaskList id="stick bounces"/></Object>
        <Default><TaskList id="nothing happens"/></Default>
    </WrongObjects>
    <MouseEnter><TaskList id="look"/><Object name="BeltPack.lamp"><TaskList id="lit"/></Object></MouseEnter>
    <MouseLeave><TaskList id="away"/></MouseLeave>
    <Decaptured><TaskList id="released"/></Decaptured>
</GameObject>)";

// Joins a manager, a hand and a test level, and keeps the objects and items alive while the
// manager and the hand use plain pointers to them.
class ObjectMouseTest : public ::testing::Test {
protected:
    ObjectMouseTest() { manager.AttachTo(&holder); }
    // Members are destroyed in reverse order, so `objects` goes before `manager`. Taking the
    // objects out first keeps the manager from holding pointers to objects that are gone.
    ~ObjectMouseTest() override
    {
        for (const GameObjectPtr& object : objects)
            manager.RemoveObject(object->GetName());
    }

    // The object is put in its first state before the manager sees it. The manager gets a plain
    // pointer, and the copy in `objects` keeps the object alive until the fixture ends.
    GameObjectPtr Add(const std::string& xml)
    {
        GameObjectPtr object = ReadObject(xml, level);
        object->ResetToFirstState();
        manager.AddObject(object.get());
        objects.push_back(object);
        return object;
    }
    // The item stays in `items` because the hand receives a plain pointer. A failed assertion here
    // leaves only this helper, and the test itself goes on.
    void Carry(const char* name)
    {
        items.emplace_back(new objtest::CarriedItem(name));
        ASSERT_TRUE(holder.Select(items.back().get()));
    }
    // Setting the position is not enough for enter and leave reactions; the manager's update
    // compares what lies under the mouse and runs them.
    void MoveTo(float x, float y)
    {
        manager.SetMousePos(TVector2<float>(x, y));
        manager.Update();
    }

    TestLevel level;
    Recorder recorder;
    Selected_Obj holder;
    GameObj_SelectionManager manager;
    std::vector<GameObjectPtr> objects;
    std::vector<boost::intrusive_ptr<objtest::CarriedItem>> items;
};

// The door spans 200..300 across, so x = 250 hits it and x = 150 misses.
TEST_F(ObjectMouseTest, AClickRunsMouseUpOnlyOnTheHoveredObject)
{
    GameObjectPtr door = Add(kDoor);
    EXPECT_TRUE(clicktest::Click(manager, 250, 50));
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"door clicked"}));
    EXPECT_FALSE(clicktest::Click(manager, 150, 50));
    // Clears the hovered object by hand and calls OnClick directly, to show that the object itself
    // checks for this before it reacts.
    manager.GetState().hovered = nullptr;
    EXPECT_FALSE(door->OnClick(manager, 0)) << "not the hovered object";
}

// CanApply and the click answer different questions: CanApply is true only for items with a place
// on the door, while the click is taken for wrong items too.
TEST_F(ObjectMouseTest, ItemsAppliedToRightAndWrongTargets)
{
    // The rows follow the choice of reaction: a listed item runs its entry, a wrong item runs its
    // own entry or else the Default, and a door without WrongObjects falls back to the game's
    // default. The net can be applied but runs nothing here, as its reaction belongs to the
    // capture.
    const struct {
        const char* item;
        const char* door;  // the door's element, or null for the one above
        std::vector<std::string> ran;
        bool canApply;
    } cases[] = {
        {"BeltPack.key", nullptr, {"unlocked"}, true},
        {"BeltPack.stick", nullptr, {"stick bounces"}, false},
        {"BeltPack.coin", nullptr, {"nothing happens"}, false},
        {"hall.net", nullptr, {}, true},
        {"BeltPack.coin", R"(<GameObject name="door">
            <Collision><CollisionRect center="250 50" wh="100 100"/></Collision></GameObject>)",
         {"default wrong click"},
         false},
    };
    for (const auto& c : cases) {
        // Takes the last row's door out of the manager before clear() may destroy it.
        for (const GameObjectPtr& object : objects)
            manager.RemoveObject(object->GetName());
        objects.clear();
        GameObjectPtr door = Add(c.door != nullptr ? c.door : kDoor);
        Carry(c.item);
        EXPECT_EQ(door->CanApply(c.item, manager.GetState()), c.canApply) << c.item;
        // Throws away anything recorded while setting up, so the next list holds the click alone.
        recorder.Take();
        EXPECT_TRUE(clicktest::Click(manager, 250, 50)) << "an offer to a game object is always taken";
        EXPECT_EQ(recorder.Take(), c.ran) << c.item;
        // Empties the hand so the next row can carry its own item.
        holder.Drop();
    }
}

// Using a listed item leaves a mark on its entry in the door's settings, besides running the
// reaction.
TEST_F(ObjectMouseTest, AnAppliedItemIsMarkedOnItsEntry)
{
    GameObjectPtr door = Add(kDoor);
    Carry("BeltPack.key");
    clicktest::Click(manager, 250, 50);
    // The size must be right before the first entry is read.
    ASSERT_EQ(door->Settings().appliedObjects.size(), 1u);
    EXPECT_TRUE(door->Settings().appliedObjects[0].runtime);
}

// The coin is not listed, so the Default reaction would normally run. Because the click's own
// reaction opens a container, that one runs instead, and "wrong" must not appear.
TEST_F(ObjectMouseTest, AClickThatOpensAContainerTakesNoWrongReaction)
{
    Add(R"(<GameObject name="chest">
        <Collision><CollisionRect center="50 50" wh="100 100"/></Collision>
        <MouseUp><SetContainer name="lid" open="true"/></MouseUp>
        <WrongObjects><Default><TaskList id="wrong"/></Default></WrongObjects>
    </GameObject>)");
    Carry("BeltPack.coin");
    recorder.Take();
    clicktest::Click(manager, 50, 50);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"container hall.lid"}));
}

// Moves over the door and off again, then enters a disabled object directly.
TEST_F(ObjectMouseTest, HoverRunsEnterAndLeaveAndDisabledObjectsOnlyNoteIt)
{
    GameObjectPtr door = Add(kDoor);
    manager.MouseEnter();
    MoveTo(250, 50);
    MoveTo(150, 50);
    // With an empty hand the general enter reaction runs; the entry for the lamp does not.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"look", "away"}));

    GameObjectPtr shy = Add(R"(<GameObject name="shy" enable="false">
        <MouseEnter><TaskList id="shy look"/></MouseEnter></GameObject>)");
    recorder.Take();
    // The hover flag is set even though the object is disabled, but no reaction runs.
    shy->MouseEnter(manager);
    EXPECT_TRUE(shy->IsHovered());
    EXPECT_TRUE(recorder.Take().empty());
}

// The enter reaction waits 0.5 seconds, counted by the object's own updates.
TEST_F(ObjectMouseTest, ADelayedEnterRunsAfterItsPeriodOrNotAtAllWhenLeftEarly)
{
    std::string xml = kDoor;
    // The search finds the first name="door", which is the object's own, and 11 is the length of
    // that text with its quotes.
    xml.replace(xml.find("name=\"door\""), 11, "name=\"door\" mouse_enter=\"0.5\"");
    GameObjectPtr door = Add(xml);
    manager.MouseEnter();
    // With the lamp in hand the lamp's own entry runs, giving "lit" in place of "look".
    Carry("BeltPack.lamp");
    recorder.Take();
    MoveTo(250, 50);
    door->Update(0.25f);
    EXPECT_TRUE(recorder.Take().empty());
    // 0.25 + 0.25 reaches the 0.5 period exactly.
    door->Update(0.25f);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"lit"}));

    MoveTo(150, 50);
    recorder.Take();
    MoveTo(250, 50);
    door->Update(0.25f);
    MoveTo(150, 50);
    // Longer than the whole period, so a waiting enter that had not been cancelled would show up
    // here.
    door->Update(1.0f);
    EXPECT_TRUE(recorder.Take().empty()) << "left before the period: neither enter nor leave";
}

// The exit's click jumps to another level and the door's does not; with a container open, only the
// door can still be hit.
TEST_F(ObjectMouseTest, ObjectsThatJumpAreNotHitWhileACloseUpIsOpen)
{
    GameObjectPtr exit = Add(R"(<GameObject name="exit">
        <Collision><CollisionRect center="50 50" wh="100 100"/></Collision>
        <MouseUp><Jump level_name="cellar"/></MouseUp></GameObject>)");
    GameObjectPtr door = Add(kDoor);
    level.openContainer = true;
    // IsHit reads the position from the manager's state, so no update is needed.
    manager.SetMousePos(TVector2<float>(50, 50));
    EXPECT_FALSE(exit->IsHit(manager.GetState()));
    manager.SetMousePos(TVector2<float>(250, 50));
    EXPECT_TRUE(door->IsHit(manager.GetState()));
}

// Captures, refuses, releases and captures again, with the reaction checked at each stage.
TEST_F(ObjectMouseTest, CapturesRunTheListedReactionAndRefuseASecondCapture)
{
    GameObjectPtr door = Add(kDoor);
    GameObjectPtr net = Add(R"(<GameObject name="net"/>)");
    GameObjectPtr bag = Add(R"(<GameObject name="bag"/>)");
    // A missing capturer is refused and leaves the door free, as the next capture shows.
    EXPECT_FALSE(door->SetCaptured(nullptr, true));
    EXPECT_TRUE(door->SetCaptured(net.get(), true));
    // The door is already held by the net, so the bag is refused and no reaction is recorded for
    // it.
    EXPECT_FALSE(door->SetCaptured(bag.get(), true));
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"caught"}));
    manager.SetMousePos(TVector2<float>(250, 50));
    EXPECT_FALSE(door->IsHit(manager.GetState())) << "a captured object is not hit";
    // The release succeeds with the bag although the net made the capture: the door does not
    // compare the two.
    EXPECT_TRUE(door->SetCaptured(bag.get(), false));
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"released"}));
    EXPECT_TRUE(door->SetCaptured(bag.get(), true)) << "capturers not listed still capture";
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(ObjectMouseTest, DeveloperButtonsOpenTheOverlayAndFinishOnlyWhenAllowed)
{
    GameObjectPtr door = Add(kDoor);
    // The mode is a global shared with other tests, so its old value is kept and put back straight
    // after the clicks.
    const unsigned char previous = tesk::gDeveloperMode;
    tesk::gDeveloperMode = 1;
    manager.SetMousePos(TVector2<float>(260, 40));
    // Both clicks return false, although one of them opens the overlay at the mouse position. The
    // return value therefore does not tell whether anything happened.
    EXPECT_FALSE(door->OnClick(manager, 2));
    EXPECT_FALSE(door->OnClick(manager, 1));
    tesk::gDeveloperMode = previous;
    EXPECT_EQ(level.overlays, (std::vector<std::string>{"hall.door@260,40"}));
    EXPECT_FALSE(door->IsFinished()) << "without RightClickKillObject the right button does nothing";
}

TEST_F(ObjectMouseTest, DebugTextNamesFlagsAndState)
{
    GameObjectPtr door = Add(kDoor);
    // Unlike the door's own rectangle, so the checks can tell an untouched value from a filled
    // one.
    Fendle::TRect<int32_t> rect(1, 2, 3, 4);
    Ovek::Color colour;
    EXPECT_EQ(door->GetDebugText(rect, colour), "") << "outside developer mode";
    EXPECT_EQ(rect, Fendle::TRect<int32_t>(1, 2, 3, 4));
    const unsigned char previous = tesk::gDeveloperMode;
    tesk::gDeveloperMode = 1;
    // The text is kept in a variable so that the mode can be put back before the checks run.
    const nstd::string text = door->GetDebugText(rect, colour);
    tesk::gDeveloperMode = previous;
    EXPECT_EQ(text, " hall.door [1]");
    // In developer mode the call also fills in the rectangle, which it left alone before.
    EXPECT_EQ(rect, door->GetRect());
}

} // namespace
