// The belt with a level's selection manager: collected parts merge into one item, which the
// player takes out of the belt and applies to a door that uses it up.
#include "BeltTestSupport.h"

#include "InGame/Belt/NewBPI_Selectable.h"
#include "InGame/Game_Board.h"
#include "GAME/Level_Cursor.h"
#include "Location/LocationBoard.h"
#include "Settings/LocationDesc.h"
#include "GAME/LocationLoadProgress.h"
#include "Source/GameObjects/ObjectTestSupport.h"
#include "Source/Clicks.h"

#include <gtest/gtest.h>

#include <map>

namespace belttest {
namespace {

using Ops = GameEvent_BeltPack;

// A door that the lit lantern opens; the lantern is used up on it.
const char* const kDoor = R"(<GameObject name="door">
    <Collision><CollisionRect center="250 50" wh="100 100"/></Collision>
    <State name="shut"/>
    <State name="open"><TaskList id="door open"/></State>
    <Objects><Object name="BeltPack.lit_lantern">
        <SetState obj_name="door" state_name="open"/>
        <BeltPackItem id="lit_lantern" do="die"/>
    </Object></Objects>
    <WrongObjects><Default><TaskList id="not with that"/></Default></WrongObjects>
</GameObject>)";

class BeltApplyTest : public BeltTest {
protected:
    void SetUp() override
    {
        BeltTest::SetUp();
        manager.AttachTo(&holder);
        door = objtest::ReadObject(kDoor, level);
        door->ResetToFirstState();
        manager.AddObject(door.get());
    }
    void TearDown() override
    {
        holder.Drop();
        manager.RemoveObject(door->GetName());
        manager.DetachFromSelectedObj();
        BeltTest::TearDown();
    }
    // One frame of the in-game board: the belt, then the carried object follows it.
    void Frame()
    {
        belt->UpdateF(2.0f);
        wrapper.SyncWithBelt(0.02f, *belt, holder);
    }

    objtest::TestLevel level;
    objtest::Recorder objects;
    Selected_Obj holder;
    GameObj_SelectionManager manager;
    NewBPI_Selectable wrapper;
    GameObjectPtr door;
};

TEST_F(BeltApplyTest, ThreePartsMergeIntoTheLitLanternWhichOpensTheDoorAndIsUsedUp)
{
    Build();
    for (const char* id : {"lantern", "oil_can", "wick"})
        Raise(Ops::kBorn, id);
    // Each part appears in the air (its slot empty while its picture zooms, holds and flies)
    // and then lands in its slot, one after another, before the set merges.
    std::map<std::string, int> inTheAir, landed;
    bool merged = false;
    for (int frame = 0; frame < 3000 && !merged; ++frame) {
        Frame();
        for (int i = 0; i < belt->GetItemCount(); ++i) {
            NewBeltPackItemPtr item = belt->GetItem(i);
            const std::string id = item->GetId().str();
            if (item->shownCount == 0 && item->HasAnimations() && !landed.count(id))
                ++inTheAir[id];
            if (item->shownCount == 1 && !landed.count(id))
                landed[id] = frame;
        }
        merged = belt->FindItem(nstd::string("lit_lantern")) != nullptr;
    }
    ASSERT_TRUE(merged);
    for (const char* id : {"lantern", "oil_can", "wick"}) {
        // zoom 0.25 s... here 0.1 s, hold 0.3 s, flight at least 0.1 s: more than 25 frames.
        EXPECT_GT(inTheAir[id], 25) << id;
        EXPECT_TRUE(landed.count(id)) << id;
    }
    EXPECT_LT(landed["lantern"], landed["oil_can"]);
    EXPECT_LT(landed["oil_can"], landed["wick"]);
    for (int frame = 0; frame < 3000 && !(belt->IsIdle() && belt->GetPending().empty()); ++frame)
        Frame();
    ASSERT_EQ(Ids(), std::vector<std::string>{"lit_lantern"});

    // Taken out of the belt, the lantern is carried under its belt name.
    Press(262, 718);
    Frame();
    ASSERT_EQ(holder.GetCarried(), &wrapper);
    EXPECT_EQ(wrapper.GetName(), nstd::string("BeltPack.lit_lantern"));
    EXPECT_TRUE(door->CanApply(wrapper.GetName(), manager.GetState()));

    // Offered to the door: the door opens and the lantern leaves the belt and the hand.
    objects.Take();
    EXPECT_TRUE(clicktest::Click(manager, 250, 50));
    EXPECT_EQ(door->StateIndex(), 1);
    EXPECT_EQ(objects.Take(), std::vector<std::string>{"door open"});
    for (int frame = 0; frame < 100; ++frame)
        Frame();
    EXPECT_EQ(belt->GetItemCount(), 0);
    EXPECT_EQ(holder.GetCarried(), nullptr);
    EXPECT_EQ(wrapper.GetItem(), nullptr);
}

TEST_F(BeltApplyTest, AnItemReleasedOverNothingGoesBackToItsSlot)
{
    Build();
    Raise(Ops::kBornNoPerformance, "key");
    Frame();
    Press(262, 718);
    Frame();
    ASSERT_EQ(holder.GetCarried(), &wrapper);
    // A wrong item on the door: its default wrong reaction, and the key stays in hand.
    objects.Take();
    clicktest::Click(manager, 250, 50);
    EXPECT_EQ(objects.Take(), std::vector<std::string>{"not with that"});
    EXPECT_EQ(holder.GetCarried(), &wrapper);
    // Released over nothing: dropped, and the belt takes it back.
    clicktest::Click(manager, 700, 500);
    Frame();
    Frame();
    EXPECT_EQ(holder.GetCarried(), nullptr);
    EXPECT_EQ(belt->GetHeldItem(), nullptr);
    EXPECT_EQ(belt->FindItem(nstd::string("key"))->shownCount, 1);
}

} // namespace
} // namespace belttest

namespace belttest {
namespace {

using Ops = GameEvent_BeltPack;

// The in-game screen builds the belt for its location, stacks it, carries its held item
// through the level cursor, asks it for the cursor and saves it with the location.
TEST_F(BeltTest, TheInGameScreenHoldsTheBeltAndCarriesItsItem)
{
    Build();  // mounts the files; the board makes its own belt
    manager.RemoveWidget(belt.get());
    belt.reset();
    boost::intrusive_ptr<Game_Board> board(new Game_Board);
    LocationLoadProgress progress;
    progress.stop = false;
    ASSERT_TRUE(board->SetUpLocation("shore", progress));
    NewBeltPackWidget* own = board->GetBelt();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(board->HasWidget(own));
    EXPECT_TRUE(board->IsBelow(own, board->GetLevelCursor()));
    manager.AddWidget(board.get());
    Raise(Ops::kBornNoPerformance, "key");
    manager.UpdateFrameF(2);
    ASSERT_NE(own->FindItem(nstd::string("key")), nullptr);

    // A reaction puts the key into the hand: the cursor's holder carries it by its belt name.
    GameEvent_SetSelected select;
    select.obj_name = nstd::string("BeltPack.key");
    Ovek::GenerateEvent(select);
    manager.UpdateFrameF(2);
    Selectable* carried = board->GetLevelCursor()->GetSelectedObj()->GetCarried();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->GetName(), nstd::string("BeltPack.key"));

    board->SaveState(false);
    ASSERT_EQ(Saved().BeltPackItems.size(), 1u);
    EXPECT_EQ(Saved().BeltPackItems[0].first, own->IndexOfInfo(nstd::string("key")));
    manager.RemoveWidget(board.get());
}

} // namespace
} // namespace belttest

namespace belttest {
namespace {

// The location board asks the belt before it lets a click through, hurries it on a
// release and keeps it open for the popup of a belt item.
TEST_F(BeltTest, TheLocationBoardWaitsForABusyBeltAndHurriesIt)
{
    Build();
    manager.RemoveWidget(belt.get());
    belt.reset();
    boost::intrusive_ptr<Game_Board> board(new Game_Board);
    LocationLoadProgress progress;
    progress.stop = false;
    ASSERT_TRUE(board->SetUpLocation("shore", progress));
    manager.AddWidget(board.get());
    for (int frame = 0; frame < 110; ++frame)
        manager.UpdateFrameF(2);  // the opening fade takes every click for 2 s
    ASSERT_TRUE(board->IsFadeInFinished());
    LocationDesc desc;
    desc.name = "shore";
    boost::intrusive_ptr<LocationBoard> location(new LocationBoard(board.get(), &desc, progress));
    NewBeltPackWidget* own = board->GetBelt();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(Ovek::GenerateEvent(GameEvent_MouseClick{}).proceed);

    Raise(Ops::kBornNoPerformance, "toolbox");
    Raise(Ops::kBorn, "key");
    int frames = 0;
    for (; frames < 10; ++frames)
        manager.UpdateFrameF(2);
    ASSERT_FALSE(own->IsIdle());
    GameEvent_MouseClick press;
    press.down = true;
    EXPECT_FALSE(Ovek::GenerateEvent(press).proceed);
    EXPECT_FALSE(Ovek::GenerateEvent(GameEvent_MouseClick{}).proceed);  // a release hurries it
    for (; frames < 200 && !own->IsIdle(); ++frames)
        manager.UpdateFrameF(2);
    // Without the hurry: 0.1 s zoom, 0.3 s hold, the flight and 0.3 s of caption fade.
    EXPECT_LT(frames, 45);
    EXPECT_TRUE(Ovek::GenerateEvent(GameEvent_MouseClick{}).proceed);

    LevelBoardOwner& owner = *location;
    owner.SetBeltActiveLevel(nstd::string("Toolbox"), false);
    EXPECT_FALSE(own->FindItem(nstd::string("toolbox"))->IsShown());
    owner.SetBeltActiveLevel(nstd::string("Toolbox"), true);
    EXPECT_TRUE(own->FindItem(nstd::string("toolbox"))->IsShown());
    // Hints start at an item's slot on the screen.
    Fendle::TRect<float> rect;
    ASSERT_TRUE(own->GetItemScreenRect(nstd::string("key"), rect));
    EXPECT_EQ(rect.mX, own->FindItem(nstd::string("key"))->screenPosition.x);
    EXPECT_EQ(rect.mWidth, 60.0f);
    EXPECT_FALSE(own->GetItemScreenRect(nstd::string("anchor"), rect));
    location.reset();
    manager.RemoveWidget(board.get());
}

} // namespace
} // namespace belttest
