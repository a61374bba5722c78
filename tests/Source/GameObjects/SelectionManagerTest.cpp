// The selection manager and the holder of the carried object: picking, hovering, clicks,
// drags in place, carrying, offering and dropping.
#include "GameObjects/slot.h"
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A pointable thing with a hit rectangle, a depth and a mouse kind, that logs every call.
class Item : public Ovek::GCRefable, public Selectable {
public:
    // Keeps a reference to the log and writes to it even from the destructor, so the log must
    // outlive the last pointer to the item.
    Item(const char* name, float depth, Fendle::TRect<int32_t> area, int32_t kind, std::vector<std::string>& log)
        : mName(name), mDepth(depth), mArea(area), mKind(kind), mLog(log)
    {
    }
    ~Item() override { mLog.push_back(Tag("gone")); }

    const nstd::string& GetName() const override { return mName; }
    bool IsHit(const SelectionState& s) const override
    {
        return mArea.Contains(int32_t(s.mouseX), int32_t(s.mouseY));
    }
    float GetDepth() const override { return mDepth; }
    int32_t GetMouseKind() const override { return mKind; }
    // With an empty hand, a carried item picks itself up through the manager, so "click" is logged
    // before "select". Otherwise the answer is the takes flag, which decides whether the carried
    // object is told of this item as its target.
    bool OnClick(GameObj_SelectionManager& manager, int32_t button) override
    {
        mLog.push_back(Tag("click") + std::to_string(button));
        if (mKind == kCarried && manager.GetCarried() == nullptr) {
            manager.Select(this);
            return true;
        }
        return takes;
    }
    void MouseEnter(GameObj_SelectionManager&) override { mLog.push_back(Tag("enter")); }
    void MouseLeave(GameObj_SelectionManager&, bool) override { mLog.push_back(Tag("leave")); }
    bool Select() override
    {
        mLog.push_back(Tag("select"));
        return true;
    }
    void Deselect() override { mLog.push_back(Tag("deselect")); }
    // The target is null when the object under the release refused the click.
    void Released(GameObj_SelectionManager&, Selectable* target) override
    {
        mLog.push_back(Tag("released on ") + (target != nullptr ? target->GetName().c_str() : "nothing"));
    }
    void BeginDrag(TVector2<float> press, int32_t) override
    {
        mLog.push_back(Tag("begin ") + std::to_string(int(press.x)) + "," + std::to_string(int(press.y)));
    }
    void DragTo(const SelectionState&, TVector2<float> delta) override
    {
        mLog.push_back(Tag("drag ") + std::to_string(int(delta.x)));
    }
    nstd::string GetCapturedObjectName() const override { return captured; }
    // Lets the holder keep the item alive by its reference count while it is carried, even after
    // the manager has let it go.
    Ovek::GCRefable* GetLifetime() override { return this; }

    // What OnClick answers when the item does not pick itself up: true accepts the click or the
    // offered object.
    bool takes = false;
    nstd::string captured;

private:
    std::string Tag(const char* what) const { return std::string(mName.c_str()) + " " + what; }

    nstd::string mName;
    float mDepth;
    Fendle::TRect<int32_t> mArea;
    int32_t mKind;
    std::vector<std::string>& mLog;
};

using ItemPtr = boost::intrusive_ptr<Item>;
using objtest::TestLevel;

class SelectionTest : public ::testing::Test {
protected:
    SelectionTest() { manager.AttachTo(&holder); }

    ItemPtr Add(const char* name, float depth, Fendle::TRect<int32_t> area, int32_t kind = Selectable::kClick)
    {
        ItemPtr item(new Item(name, depth, area, kind, log));
        manager.AddObject(item.get());
        return item;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    // The level gives the mouse position every frame; a press picks by it.
    bool Press(float x, float y, int32_t button)
    {
        // Sets the position without an Update, so the press comes before any hover change and the
        // log shows what the press alone does.
        manager.SetMousePos(TVector2<float>(x, y));
        return manager.MouseDown(TVector2<float>(x, y), button);
    }
    // Hover changes are worked out in Update, so setting the position alone would log no enter or
    // leave.
    void MoveTo(float x, float y)
    {
        manager.SetMousePos(TVector2<float>(x, y));
        manager.Update();
    }

    // Declared first so that it is destroyed last: the holder may still own a carried item when
    // the test ends, and that item logs its own end.
    std::vector<std::string> log;
    Selected_Obj holder;
    GameObj_SelectionManager manager;
};

// Position and size, not two corners: the second area spans x from 200 to 300, and x 150 lies in
// the empty gap between the two.
const Fendle::TRect<int32_t> kLeft(0, 0, 100, 100);
const Fendle::TRect<int32_t> kRight(200, 0, 100, 100);

TEST_F(SelectionTest, TheNearestHitObjectIsPickedAndTheFirstRegisteredOfEqualDepths)
{
    ItemPtr far = Add("far", 5.0f, kLeft);
    ItemPtr first = Add("first", 1.0f, kLeft);
    ItemPtr second = Add("second", 1.0f, kLeft);
    ItemPtr near = Add("near", -2.0f, kRight);
    manager.SetMousePos(TVector2<float>(50, 50));
    EXPECT_EQ(manager.PickTopmost(), first.get());
    manager.SetMousePos(TVector2<float>(250, 50));
    EXPECT_EQ(manager.PickTopmost(), near.get());
    manager.SetMousePos(TVector2<float>(150, 50));
    EXPECT_EQ(manager.PickTopmost(), nullptr);

    // The list runs from far to near, with equal depths in order of registration. Taking the last
    // hit in it would give "second", so the pick has to prefer the earlier one among equals.
    const auto& order = manager.GetState().objects;
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], far.get()) << "greatest depth first";
    EXPECT_EQ(order[1], first.get());
    EXPECT_EQ(order[2], second.get()) << "an equal depth goes behind";
    EXPECT_EQ(manager.FindObject("second"), second.get());
    EXPECT_TRUE(manager.RemoveObject("first"));
    EXPECT_FALSE(manager.RemoveObject("first"));
    manager.SetMousePos(TVector2<float>(50, 50));
    EXPECT_EQ(manager.PickTopmost(), second.get());
}

TEST_F(SelectionTest, HoverEntersAndLeavesAndAPressHoversWithoutEntering)
{
    ItemPtr lamp = Add("lamp", 0.0f, kLeft);
    ItemPtr door = Add("door", 0.0f, kRight);
    // Tells the manager that the mouse is in the level. Without it Update hovers nothing, as the
    // end of this test shows.
    manager.MouseEnter();
    MoveTo(50, 50);
    MoveTo(60, 50);
    MoveTo(250, 50);
    MoveTo(150, 50);
    EXPECT_EQ(Take(), (std::vector<std::string>{"lamp enter", "lamp leave", "door enter", "door leave"}));

    Press(50, 50, 0);
    EXPECT_EQ(manager.GetHoveredObject(), lamp.get());
    MoveTo(50, 50);
    EXPECT_TRUE(Take().empty()) << "the press made it hovered: no enter, then or later";

    manager.MouseLeave();
    EXPECT_EQ(Take(), (std::vector<std::string>{"lamp leave"}));
    EXPECT_EQ(manager.GetHoveredObject(), nullptr);
    // Leaving moves the position to a point outside the items' areas, so a stale position cannot
    // hit the object just left.
    EXPECT_FLOAT_EQ(manager.GetState().mouseX, -10.0f);
    EXPECT_FLOAT_EQ(manager.GetState().mouseY, -10.0f);

    // The mouse outside the level (over the display): the position the level keeps lies on
    // the door, but nothing is hovered.
    MoveTo(250, 50);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(manager.GetHoveredObject(), nullptr);
    EXPECT_EQ(manager.GetState().hovered, nullptr);
}

TEST_F(SelectionTest, ClickAndDragKinds)
{
    ItemPtr lamp = Add("lamp", 0.0f, kLeft);
    ItemPtr lever = Add("lever", 0.0f, kRight, Selectable::kDragInPlace);
    ItemPtr odd = Add("odd", 0.0f, Fendle::TRect<int32_t>(400, 0, 100, 100), Selectable::kNoKind);

    // The press takes the lamp, and the release at x 250 falls on the lever. A click needs both on
    // the same object, so neither of them logs one.
    EXPECT_TRUE(Press(50, 50, 0));
    manager.MouseUp(TVector2<float>(250, 50), 0);
    EXPECT_TRUE(Take().empty()) << "released over another object: no click";

    Press(50, 50, 0);
    manager.MouseUp(TVector2<float>(55, 50), 0);
    Press(450, 50, 0);
    manager.MouseUp(TVector2<float>(450, 50), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"lamp click0", "odd click0"})) << "kind -1 clicks like kind 0";

    Press(210, 20, 0);
    // The second argument is the step since the last move, and it reaches the object as it is: 20,
    // then 3, not a running total of 23. The release at 233 is still on the lever, so it also
    // clicks.
    manager.MouseMove(TVector2<float>(230, 20), TVector2<float>(20, 0));
    manager.MouseMove(TVector2<float>(233, 20), TVector2<float>(3, 0));
    manager.MouseUp(TVector2<float>(233, 20), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"lever begin 210,20", "lever drag 20", "lever drag 3", "lever click0"}));
    EXPECT_FALSE(Press(150, 50, 0));
}

// A piece dragged in place and let go where it lies under another object that the pick
// prefers (one of its depth, registered first) still takes its release; a plain click so
// released does not.
TEST_F(SelectionTest, WhatIsDraggedInPlaceTakesItsReleaseOverItself)
{
    ItemPtr loose = Add("loose", 0.0f, Fendle::TRect<int32_t>(50, 0, 100, 100));
    ItemPtr piece = Add("piece", 0.0f, kLeft, Selectable::kDragInPlace);
    ItemPtr lamp = Add("lamp", 0.0f, kRight);
    // At x 20 there is just the piece. At x 70 the two areas overlap and the pick gives "loose",
    // registered first. The piece's area does not follow the drag, so the release at 70 still lies
    // on it.
    Press(20, 50, 0);
    manager.MouseMove(TVector2<float>(70, 50), TVector2<float>(50, 0));
    manager.MouseUp(TVector2<float>(70, 50), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"piece begin 20,50", "piece drag 50", "piece click0"}));
    Press(20, 50, 0);
    manager.MouseUp(TVector2<float>(250, 50), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"piece begin 20,50"})) << "let go beside itself: no release";
    // Pressed on the lamp and released at x 120, which is on "loose" alone. The lamp is of the
    // click kind and gets nothing.
    Press(220, 50, 0);
    manager.MouseUp(TVector2<float>(120, 50), 0);
    EXPECT_TRUE(Take().empty()) << "a click released over another object";
}

// A press can come with no move before it (the pointer jumped, as a scripted click does): the
// object under the press is pressed, not the one under the last known position.
TEST_F(SelectionTest, APressWithoutAMoveBeforeItPressesTheObjectUnderIt)
{
    ItemPtr lamp = Add("lamp", 0.0f, kLeft);
    ItemPtr door = Add("door", 0.0f, kRight);
    MoveTo(50, 50);
    Take();
    // Calls MouseDown directly, since the Press helper would set the position first and hide the
    // case. The last known position is still on the lamp at 50, 50.
    EXPECT_TRUE(manager.MouseDown(TVector2<float>(250, 50), 0));
    manager.MouseUp(TVector2<float>(250, 50), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"door click0"}));
}

TEST_F(SelectionTest, ACarriedObjectIsPickedUpByAShortClickAndOfferedWhenMovedFarther)
{
    ItemPtr key = Add("BeltPack.key", 0.0f, kLeft, Selectable::kCarried);
    ItemPtr door = Add("door", 1.0f, kRight);
    door->takes = true;

    // A carried item is clicked on the press, not on the release, so it is in the hand before the
    // button comes up. The release then measures its distance from this point.
    Press(10, 10, 0);
    EXPECT_EQ(holder.GetCarried(), key.get());
    EXPECT_TRUE(manager.MouseUp(TVector2<float>(14.9f, 10), 0)) << "4.9 from the press: stays carried";
    EXPECT_EQ(holder.GetCarried(), key.get());
    EXPECT_EQ(Take(), (std::vector<std::string>{"BeltPack.key click0", "BeltPack.key select", "BeltPack.key leave"}))
        << "the press hovered it; being carried leaves it";

    // The pointer is over the key's own area, but the key is in the hand and left out of the pick,
    // so nothing is pressed. The release at x 250 is 240 away, well past the threshold, and
    // becomes an offer to the door.
    Press(10, 10, 0);
    EXPECT_EQ(manager.GetState().pressed, nullptr) << "the carried object is never picked";
    EXPECT_TRUE(manager.MouseUp(TVector2<float>(250, 10), 0));
    EXPECT_EQ(Take(), (std::vector<std::string>{"door click0", "BeltPack.key released on door"}));
    EXPECT_EQ(holder.GetCarried(), key.get()) << "the carried object decides itself whether it drops";

    door->takes = false;
    // No new press is needed for another offer. The door now refuses: it still gets its click, but
    // the key is told of no target.
    manager.MouseUp(TVector2<float>(250, 10), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"door click0", "BeltPack.key released on nothing"}));

    // With no object under the release there is no offer at all: the holder drops the key, which
    // gets Deselect and no Released call.
    EXPECT_FALSE(manager.MouseUp(TVector2<float>(150, 10), 0)) << "over empty space";
    EXPECT_EQ(Take(), (std::vector<std::string>{"BeltPack.key deselect"}));
    EXPECT_EQ(holder.GetCarried(), nullptr);
}

TEST_F(SelectionTest, AShortReleaseAtTheThresholdIsAnOffer)
{
    ItemPtr key = Add("BeltPack.key", 0.0f, kLeft, Selectable::kCarried);
    ItemPtr mat = Add("mat", 1.0f, kLeft);
    ASSERT_FLOAT_EQ(manager.GetDragThreshold(), 5.0f);
    Press(10, 10, 0);
    Take();
    // Exactly 5 from the press, equal to the threshold, so a release counts as short just below
    // it. The mat lies deeper than the key but is the target, because the key in the hand is not
    // picked.
    manager.MouseUp(TVector2<float>(15, 10), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"mat click0", "BeltPack.key released on nothing"}));
}

TEST_F(SelectionTest, ARightReleaseDropsFirstThenClicksThePressedObject)
{
    ItemPtr key = Add("BeltPack.key", 0.0f, kRight, Selectable::kCarried);
    ItemPtr lamp = Add("lamp", 0.0f, kLeft);
    ASSERT_TRUE(holder.Select(key.get()));
    Take();
    // The press with button 1 takes the lamp while the key stays in the hand. On release the drop
    // must come before the click, so the lamp is clicked with an empty hand.
    Press(50, 50, 1);
    manager.MouseUp(TVector2<float>(50, 50), 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"BeltPack.key deselect", "lamp click1"}));
}

TEST_F(SelectionTest, DeselectEventsDropOnlyTheNamedOrAnyWithAnEmptyName)
{
    ItemPtr key = Add("BeltPack.key", 0.0f, kRight, Selectable::kCarried);
    ASSERT_TRUE(holder.Select(key.get()));
    // Refused because it is the same object, not because the hand is full: choosing a different
    // one while carrying succeeds, as the apply flag test does with the stick.
    EXPECT_FALSE(holder.Select(key.get())) << "already carried";
    Ovek::GenerateEvent(GameEvent_SetDeselect{0.0f, "hall.other"});
    EXPECT_EQ(holder.GetCarried(), key.get());
    // An empty name matches whatever is carried. The drop shows at once, with no Update in
    // between, despite the delay of 5.
    Ovek::GenerateEvent(GameEvent_SetDeselect{5.0f, ""});
    EXPECT_EQ(holder.GetCarried(), nullptr) << "the delay is not used";
}

TEST_F(SelectionTest, SelectByNameOnlyThroughAManagerThatHasTheMouse)
{
    ItemPtr key = Add("BeltPack.key", 0.0f, kRight, Selectable::kCarried);
    EXPECT_FALSE(holder.SelectByName("BeltPack.key"));
    manager.MouseEnter();
    // The mouse is inside now, so this refusal is due to the unknown name. The earlier one was due
    // to the mouse, since the same name works on the next line.
    EXPECT_FALSE(holder.SelectByName("BeltPack.nothing"));
    EXPECT_TRUE(holder.SelectByName("BeltPack.key"));
}

TEST_F(SelectionTest, TheCarriedObjectOutlivesItsRemoval)
{
    {
        // The local pointer ends with this block and the manager gives the key up, so the holder's
        // own reference is what keeps it alive afterwards.
        ItemPtr key = Add("BeltPack.key", 0.0f, kRight, Selectable::kCarried);
        ASSERT_TRUE(holder.Select(key.get()));
        EXPECT_TRUE(manager.RemoveObject("BeltPack.key"));
    }
    ASSERT_NE(holder.GetCarried(), nullptr) << "still alive while carried";
    EXPECT_EQ(holder.GetCarried()->GetName(), "BeltPack.key");
    Take();
    // Drop has to call Deselect before it lets go of its reference, which is the last one here.
    // The other way round, the call would reach a destroyed object.
    holder.Drop();
    EXPECT_EQ(Take(), (std::vector<std::string>{"BeltPack.key deselect", "BeltPack.key gone"}));
}

TEST_F(SelectionTest, RestoreCarriedReplaysACapture)
{
    ItemPtr net = Add("net", 0.0f, kLeft, Selectable::kCarried);
    ItemPtr moth = Add("moth", 0.0f, kRight);
    net->captured = "moth";
    // Picks up the item that names a captured object and hands that object to Released. No mouse
    // position or press is involved, and neither item is clicked.
    manager.RestoreCarried();
    EXPECT_EQ(Take(), (std::vector<std::string>{"net select", "net released on moth"}));
}

TEST_F(SelectionTest, ApplyFlagFollowsTheHoveredObjectsAnswer)
{
    TestLevel level;
    // Its area matches the right-hand rectangle, x 200 to 300. It lists the key alone among its
    // objects, so the key sets the apply flag and the stick does not.
    GameObjectPtr door = objtest::ReadObject(R"(<GameObject name="door">
        <Collision><CollisionRect center="250 50" wh="100 100"/></Collision>
        <Objects><Object name="BeltPack.key"><TaskList id="opened"/></Object></Objects>
    </GameObject>)",
                                             level);
    door->ResetToFirstState();
    manager.AddObject(door.get());
    ItemPtr key = Add("BeltPack.key", 0.0f, kLeft, Selectable::kCarried);
    ItemPtr stick = Add("BeltPack.stick", 0.0f, kLeft, Selectable::kCarried);
    manager.MouseEnter();
    ASSERT_TRUE(holder.Select(key.get()));
    MoveTo(250, 50);
    EXPECT_TRUE(holder.GetApplyFlag());
    ASSERT_TRUE(holder.Select(stick.get()));
    // One pixel on, still over the door, so what differs from the first check is the carried
    // object.
    MoveTo(251, 50);
    EXPECT_FALSE(holder.GetApplyFlag());
    // The level is a local and dies before the fixture's manager, so the door set up in it is
    // taken out first. The manager knows it by its full name, with the level's name in front.
    manager.RemoveObject("hall.door");
}

} // namespace

namespace {

class SlotLog : public SlotInterface {
public:
    void OnSlotClicked(slot* clicked) override { captions.emplace_back(clicked->Caption().c_str()); }
    std::vector<std::string> captions;
};

TEST(SlotTest, AClickReachesTheListenerWhenThereIsOne)
{
    // Declared before the slots, which are given its plain address, so it is destroyed after them.
    SlotLog listener;
    boost::intrusive_ptr<slot> done(new slot("Done", 255, 0, 0, 255, &listener, nullptr));
    boost::intrusive_ptr<slot> mute(new slot("Links", 255, 255, 0, 255, nullptr, nullptr));
    done->MouseDown(3, 4, 0, 1);
    // This slot has no listener: the press must pass without a call through the null pointer, and
    // the list keeps its single caption.
    mute->MouseDown(3, 4, 0, 1);
    EXPECT_EQ(listener.captions, (std::vector<std::string>{"Done"}));
    EXPECT_FALSE(done->IsActive());
    done->MouseEnter();
    EXPECT_TRUE(done->IsHovered());
    done->MouseLeave();
    EXPECT_FALSE(done->IsHovered());
}

} // namespace
