// Collectable, find-list, apply and blocker objects.
#include "KindsTestSupport.h"

#include "GameObjects/Apply_Obj.h"
#include "GameObjects/BLOCKER_OBJ.h"
#include "GameObjects/CISpyObj.h"
#include "GameObjects/Collect_Obj.h"
#include "GameObjects/Key_Obj.h"

#include <gtest/gtest.h>

namespace {

using objtest::KindLevel;
using objtest::Recorder;

// Records the find list's and the hand's events.
class KindRecorder : public Ovek::Subscriber<GameEvent_CISpyObj_isDone>, public Ovek::Subscriber<GameEvent_isSelected> {
public:
    // Subscribes to the shared generators, so the log starts with the events raised after the
    // recorder is made.
    KindRecorder()
    {
        Ovek::Generator<GameEvent_CISpyObj_isDone>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_isSelected>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_CISpyObj_isDone& record) override { log.push_back(std::string("found ") + record.name.c_str()); }
    // One event type reports both directions; its flag decides between "picked" and "dropped".
    void OnEvent(GameEvent_isSelected& record) override
    {
        log.push_back(std::string(record.selected ? "picked " : "dropped ") + record.name.c_str());
    }
    std::vector<std::string> log;
};

// Each item has its own task list, so the log shows which reactions ran and in what order. The
// items are listed by short name, while the tests apply them by full name, such as "hall.shell".
const char* const kChest = R"(<GameObject name="chest">
    <Collision><CollisionRect center="100 100" wh="50 50"/></Collision>
    <Objects>
        <Object name="shell"><TaskList id="shell in"/></Object>
        <Object name="feather"><TaskList id="feather in"/></Object>
        <Object name="anchor"><TaskList id="anchor in"/></Object>
    </Objects>
    <Done><TaskList id="chest done"/></Done>
</GameObject>)";

// Applying the last item only completes the list. The object finishes in the next update, so code
// that applies an item must not expect it to be done on return.
TEST(CollectObjTest, FinishesAtTheFirstUpdateAfterEveryListedItemWasApplied)
{
    KindLevel level;
    auto chest = level.Add<Collect_Obj>(kChest);
    Recorder recorder;
    // Applied twice on purpose: the reaction runs both times, but the shell fills one place in the
    // list. If applications were merely counted, shell, shell and feather would already make
    // three.
    chest->ApplyObject("hall.shell", true, true);
    chest->ApplyObject("hall.shell", true, true);
    // An unlisted item runs the default wrong-click reaction and brings the chest no nearer to
    // done.
    chest->ApplyObject("hall.stone", true, true);
    chest->ApplyObject("hall.feather", true, true);
    level.Tick(0.02f);
    EXPECT_FALSE(chest->IsFinished()) << "the same item twice counts once; an unlisted one not at all";
    chest->ApplyObject("hall.anchor", true, true);
    EXPECT_FALSE(chest->IsFinished());
    level.Tick(0.02f);
    EXPECT_TRUE(chest->IsFinished());
    // The chest's own Done list runs before the level is reported as changed.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"shell in", "shell in", "default wrong click", "feather in",
                                                         "anchor in", "chest done", "changed hall"}));

    // With nothing listed, "every item was applied" would be true at once, so an empty list needs
    // its own rule.
    auto empty = level.Add<Collect_Obj>(R"(<GameObject name="crate"><Objects/></GameObject>)");
    level.Tick(1.0f);
    EXPECT_FALSE(empty->IsFinished()) << "an empty list never finishes by itself";
    // A done event still finishes it, and with a delay of 0 this happens within the call, without
    // a tick.
    Ovek::GenerateEvent(GameEvent_setDone{"hall.crate", 0.0f});
    EXPECT_TRUE(empty->IsFinished());
}

// The object goes from unlisted to listed to found, and cursor, click and reaction are checked
// along the way.
TEST(SpyObjTest, OnlyAListedObjectIsClickableAndFindingItTellsTheFindList)
{
    KindLevel level;
    auto cup = level.Add<CISpyObj>(R"(<GameObject name="cup" cursor_id="CURSOR_HAND">
        <Collision><CollisionRect center="50 50" wh="20 20"/></Collision>
        <SpyList><TaskList id="listed"/></SpyList>
    </GameObject>)");
    Recorder recorder;
    KindRecorder kinds;
    // The element names a cursor, but -1 is returned as long as the object is not listed.
    EXPECT_EQ(cup->GetCursorId(), -1);
    EXPECT_FALSE(level.Click(50, 50)) << "not listed yet";
    EXPECT_FALSE(cup->IsFinished());
    // Taking an object off the list runs no reaction.
    cup->SetInSpyList(false);
    EXPECT_TRUE(recorder.Take().empty());
    cup->SetInSpyList(true);
    // Listing is not checked for repeats: a second call runs the SpyList reaction again, hence
    // "listed" twice.
    cup->SetInSpyList(true);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"listed", "listed"}));
    // One click finishes the object, takes it off the list, disables it and sends the found event,
    // all before the call returns.
    EXPECT_TRUE(level.Click(50, 50));
    EXPECT_TRUE(cup->IsFinished());
    EXPECT_FALSE(cup->IsListed());
    EXPECT_FALSE(cup->IsEnabled()) << "a found object is disabled at once";
    EXPECT_EQ(kinds.log, (std::vector<std::string>{"found hall.cup"}));
}

// Compares an object without particle attributes to one that names its own particle and mask.
TEST(SpyObjTest, TheOwnParticleAndItsMaskLieBesideThePicture)
{
    KindLevel level;
    auto plain = level.Add<CISpyObj>(R"(<GameObject name="cup"/>)");
    auto own = level.Add<CISpyObj>(
        R"(<GameObject name="key" use_own_particle="true" own_particle="SPARK" own_particle_mask="key_mask"/>)");
    // Stops here on null, because the next lines read through the pointer.
    ASSERT_NE(plain->DoneParticle(), nullptr) << "every find-list object gets the default burst";
    EXPECT_EQ(std::string(plain->DoneParticle()->particleId.c_str()), "PS_OWN_IPSY");
    plain->SetAnimaPath("locations\\bay\\hall\\cup");
    // Without a mask of its own, the burst uses the picture's path unchanged.
    EXPECT_EQ(std::string(plain->DoneParticle()->maskPath.c_str()), "locations\\bay\\hall\\cup");
    // The id from the element gets the prefix "PS_", so SPARK becomes PS_SPARK.
    EXPECT_EQ(std::string(own->DoneParticle()->particleId.c_str()), "PS_SPARK");
    // The mask name replaces the last part of the path: "key" gives way to "key_mask" in the same
    // folder. The second call, with another folder, must not change it.
    own->SetAnimaPath("locations\\bay\\hall\\key");
    own->SetAnimaPath("elsewhere\\key");
    EXPECT_EQ(std::string(own->DoneParticle()->maskPath.c_str()), "locations\\bay\\hall\\key_mask")
        << "resolved once, relative to the picture's folder";

    // The raw string keeps the backslashes as typed, so the mask really climbs two folders. The
    // path is then left empty rather than partly resolved.
    auto escaping = level.Add<CISpyObj>(
        R"(<GameObject name="bad" use_own_particle="true" own_particle_mask="..\..\secret"/>)");
    escaping->SetAnimaPath("locations\\bay\\hall\\bad");
    EXPECT_TRUE(escaping->DoneParticle()->maskPath.empty()) << "a mask outside the data folders plays no burst";
}

// Puts a large blocker and a small object under the same point and sends the blocker both a state
// change and a done event.
TEST(BlockerObjTest, NeverHitAndNeverDone)
{
    KindLevel level;
    auto wall = level.Add<BLOCKER_OBJ>(R"(<GameObject name="wall">
        <Collision><CollisionRect center="50 50" wh="100 100"/></Collision>
        <State name="up" enable="true" visible="true"><TaskList id="up"/></State>
        <State name="down"><TaskList id="down"/></State>
    </GameObject>)");
    // Lies at 45..55 on both axes, wholly inside the wall's 0..100, so the click at (50, 50) is
    // over both.
    auto shell = level.Add<GameObject>(R"(<GameObject name="shell">
        <Collision><CollisionRect center="50 50" wh="10 10" /></Collision><MouseUp><TaskList id="shell"/></MouseUp>
    </GameObject>)");
    Recorder recorder;
    EXPECT_TRUE(level.Click(50, 50)) << "the click passes through the blocker";
    // A state change runs the new state's task list at once. The done event after it leaves no
    // trace: the log has neither a finish reaction nor a level change.
    Ovek::GenerateEvent(GameEvent_ChangeState{"hall.wall", "down", 0, 0.0f});
    Ovek::GenerateEvent(GameEvent_setDone{"hall.wall", 0.0f});
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"shell", "down"})) << "its states still run";
    EXPECT_FALSE(wall->IsFinished());
    EXPECT_FALSE(wall->IsEnabled());
}

// A lantern the player carries and a door that wants it.
const char* const kLantern = R"(<GameObject name="lantern" deselect="true">
    <Collision><CollisionRect center="100 100" wh="40 40"/></Collision>
    <MouseUp><TaskList id="lantern up"/></MouseUp>
    <Selected><TaskList id="lantern selected"/></Selected>
    <Deselected><TaskList id="lantern deselected"/></Deselected>
</GameObject>)";
// Using the lantern here also finishes the lantern, so the target, not the item, decides when the
// item is used up.
const char* const kDoor = R"(<GameObject name="door">
    <Collision><CollisionRect center="300 100" wh="40 40"/></Collision>
    <Objects><Object name="lantern"><TaskList id="door lit"/><SetDone obj_name="lantern"/></Object></Objects>
</GameObject>)";

// Carries the lantern first to an object that has no use for it, then to the door that uses it up.
TEST(ApplyObjTest, PickedUpCarriedAndUsedOnAnotherObject)
{
    KindLevel level;
    auto lantern = level.Add<Apply_Obj>(kLantern);
    auto door = level.Add<GameObject>(kDoor);
    auto rock = level.Add<GameObject>(R"(<GameObject name="rock">
        <Collision><CollisionRect center="500 100" wh="40 40"/></Collision></GameObject>)");
    Recorder recorder;
    KindRecorder kinds;
    EXPECT_TRUE(level.Click(100, 100));
    EXPECT_EQ(level.holder.GetCarried(), lantern.get());
    // While it is carried, the lantern reports an empty rectangle at the origin in place of its
    // place in the scene.
    EXPECT_EQ(lantern->GetRect(), Fendle::TRect<int32_t>(0, 0, 0, 0));
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"lantern up", "lantern selected"}));

    // The lantern has deselect="true", yet it stays in the hand: the attribute acts on a refused
    // offer, and the rock does not refuse.
    level.Click(500, 100);
    EXPECT_EQ(level.holder.GetCarried(), lantern.get())
        << "an ordinary object takes every offer (its wrong-object handling ran): the lantern stays in the hand";
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"default wrong click"}));

    // The door's entry marks the lantern done, and being done takes it out of the hand, all within
    // this click.
    level.Click(300, 100);
    EXPECT_TRUE(lantern->IsFinished());
    EXPECT_EQ(level.holder.GetCarried(), nullptr) << "done: dropped from the hand";
    // The element lists the task before SetDone, but the lantern's finish and its drop are
    // recorded first.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"changed hall", "lantern deselected", "door lit"}))
        << "the bundle raises its done before its task-list records";
    EXPECT_EQ(kinds.log, (std::vector<std::string>{"picked hall.lantern", "dropped hall.lantern"}));
}

// Runs the same two clicks with deselect off and on. The target is a Key_Obj, which can refuse an
// item, unlike the plain object in the test above.
TEST(ApplyObjTest, AKeyThatRefusesTheItemDropsItOnlyWithDeselect)
{
    for (const bool deselect : {false, true}) {
        KindLevel level;
        auto rope = level.Add<Apply_Obj>(std::string("<GameObject name=\"rope\" deselect=\"") +
                                         (deselect ? "true" : "false") +
                                         R"(">
            <Collision><CollisionRect center="100 100" wh="40 40"/></Collision></GameObject>)");
        // Lists only "key", so the rope is refused.
        level.Add<Key_Obj>(R"(<GameObject name="lock">
            <Collision><CollisionRect center="300 100" wh="40 40"/></Collision>
            <Objects><Object name="key"/></Objects></GameObject>)");
        level.Click(100, 100);
        // Needed for the deselect case: if the rope had never been picked up, the hand would be
        // empty and the last check would pass for the wrong reason.
        ASSERT_EQ(level.holder.GetCarried(), rope.get());
        level.Click(300, 100);
        // One comparison covers both runs: the hand must be empty exactly when deselect is set.
        EXPECT_EQ(level.holder.GetCarried() == nullptr, deselect) << "deselect " << deselect;
    }
}

// The clicked object could be picked up itself, so this fixes which comes first: the carried item
// is offered and the hand keeps what it holds.
TEST(ApplyObjTest, AClickWhileAnotherIsCarriedAppliesItAndPicksNothingUp)
{
    KindLevel level;
    auto lantern = level.Add<Apply_Obj>(kLantern);
    auto oil = level.Add<Apply_Obj>(R"(<GameObject name="oil">
        <Collision><CollisionRect center="200 100" wh="40 40"/></Collision>
        <Objects><Object name="lantern"><TaskList id="oil on lantern"/></Object></Objects></GameObject>)");
    Recorder recorder;
    level.Click(100, 100);
    level.Click(200, 100);
    EXPECT_EQ(level.holder.GetCarried(), lantern.get());
    EXPECT_FALSE(oil->IsSelected());
    // The oil's entry for the lantern runs and nothing follows it: the lantern is neither dropped
    // nor finished.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"lantern up", "lantern selected", "oil on lantern"}));
}

} // namespace
