// Game objects in the saved game: the record an object writes and what it takes back, down
// to the bytes of the saved form.
#include "KindsTestSupport.h"

#include "../Profile/ProfileTestSupport.h"

#include <gtest/gtest.h>

namespace {

using objtest::KindLevel;
using objtest::ReadObject;
using objtest::Recorder;
using objtest::TestLevel;

// Takes the record by value because Serialize is one member for both directions: Read fills a
// record through the same call, so it can change the one it gets. The tests compare the returned
// text byte for byte.
std::string Saved(ObjectState record)
{
    return SaveToXml("Obj", [&](VFS::IOArchive& ar) { record.Serialize(ar); });
}

ObjectState Read(const std::string& text)
{
    ObjectState record;
    LoadFromXml(text, "Obj", [&](VFS::IOArchive& ar) { record.Serialize(ar); });
    return record;
}

// States are numbered in element order: off is 0, dim 1, on 2. The applied objects count on their
// own, oil 0 and wick 1, and the Done block is not a state. The numbers in the tests below rest on
// this order.
const char* const kLamp = R"(<GameObject name="lamp">
    <Collision><CollisionRect center="50 50" wh="10 10"/></Collision>
    <State name="off"><TaskList id="enter off"/></State>
    <State name="dim"><TaskList id="enter dim"/></State>
    <State name="on"><TaskList id="enter on"/></State>
    <Objects><Object name="oil"/><Object name="wick"/></Objects>
    <Done><TaskList id="done"/></Done>
</GameObject>)";

TEST(ObjectStateTest, AnObjectComesBackInItsStateWithItsWaitingEventsAndSavesTheSameBytes)
{
    std::string first;
    {
        KindLevel level;
        auto lamp = level.Add<GameObject>(kLamp);
        lamp->AttachVisual(new objtest::BoxVisual(Vector3(50, 50, 0.5f), 10, 10));
        Ovek::GenerateEvent(GameEvent_ChangeState{"hall.lamp", "dim", 0, 0.0f});
        // Both delayed events must be raised before the Update below, which takes 0.5 from each.
        // The record then holds 2.5 - 0.5 = 2 seconds for the state change and 9 - 0.5 = 8.5 for
        // the done event.
        Ovek::GenerateEvent(GameEvent_ChangeState{"hall.lamp", "on", 0, 2.5f});
        Ovek::GenerateEvent(GameEvent_setDone{"hall.lamp", 9.0f});
        lamp->ApplyObject("hall.wick", true, true);
        // Differs from the visual's 50, 50, so the x of 60 checked after the restore can come from
        // the record alone.
        lamp->SetPos(Vector3(60, 70, 0.25f));
        lamp->Update(0.5f);
        ObjectState record;
        lamp->SaveState(record);
        EXPECT_EQ(std::string(record.id.c_str()), "lamp");
        first = Saved(record);
    }
    EXPECT_NE(first.find("state=\"1\""), std::string::npos) << first;
    EXPECT_NE(first.find("<AppliedObj>hall.wick</AppliedObj>"), std::string::npos) << first;

    KindLevel level;
    auto lamp = level.Add<GameObject>(kLamp);
    lamp->AttachVisual(new objtest::BoxVisual(Vector3(50, 50, 0.5f), 10, 10));
    level.restoring = true;
    // Listens from before the restore, so a block run by RestoreState would show up in the list
    // checked at the end.
    Recorder recorder;
    lamp->RestoreState(Read(first));
    level.restoring = false;
    EXPECT_EQ(lamp->StateIndex(), 1);
    EXPECT_EQ(lamp->GetPos().x, 60.0f);
    EXPECT_TRUE(lamp->Settings().appliedObjects[1].runtime);
    EXPECT_FALSE(lamp->Settings().appliedObjects[0].runtime);
    ObjectState again;
    // Saved before any Update of the restored lamp, since an update would shorten the waiting
    // delays and change the bytes.
    lamp->SaveState(again);
    EXPECT_EQ(Saved(again), first) << "save -> restore -> save gives the same bytes";

    lamp->Update(2.0f);
    EXPECT_EQ(lamp->StateIndex(), 2) << "the waiting state change resumes with its remaining 2 seconds";
    // The done event had 8.5 seconds left, and the update before took 2, so 6.5 uses it up
    // exactly. A delay that reaches zero is due in that same update.
    lamp->Update(6.5f);
    EXPECT_TRUE(lamp->IsFinished());
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"enter on", "done", "changed hall"}))
        << "no block ran while the location was restored";
}

// Goes through the saved state numbers that are not plain indexes: -1 for a done object, -2 for
// one still waiting on its links, and 7, which is past the last state of the lamp.
TEST(ObjectStateTest, FinishedLinkedAndUnknownStatesComeBackAsSaved)
{
    TestLevel level;
    Recorder recorder;
    GameObjectPtr lamp = ReadObject(kLamp, level);
    ObjectState finished;
    finished.id = "lamp";
    finished.state = -1;
    level.restoring = true;
    lamp->RestoreState(finished);
    level.restoring = false;
    EXPECT_TRUE(lamp->IsFinished());
    Ovek::GenerateEvent(GameEvent_ChangeState{"hall.lamp", "on", 0, 0.0f});
    // Neither "done" nor "enter on" is in the list: the Done block did not run again on restore,
    // and the later event did not bring the lamp back.
    EXPECT_TRUE(recorder.Take() == std::vector<std::string>{"changed hall"}) << "a done object takes no state";
    // Made after the event above, because it has the same full name as the first lamp and would
    // have taken that event too.
    GameObjectPtr dim = ReadObject(kLamp, level);
    dim->SetStateByIndex(1);
    dim->Finish();
    for (const GameObjectPtr& done : {lamp, dim}) {
        ObjectState saved;
        done->SaveState(saved);
        EXPECT_EQ(saved.state, -1) << "a done object is saved as done, whatever state it was in";
    }
    recorder.Take();

    GameObjectPtr gate = ReadObject(R"(<GameObject name="gate"><Links delay="3"><Link obj_name="lever"/></Links>
        <State name="shut"><TaskList id="gate opens"/></State></GameObject>)",
                                    level);
    ObjectState waiting;
    waiting.id = "gate";
    waiting.state = -2;
    // Replaces the layout's delay of 3. Two updates of 1 second pass 1.5, yet the gate is still
    // linked: the update that uses up the delay does not end the link, the next one does, however
    // short.
    waiting.LinkDelay = 1.5f;
    gate->RestoreState(waiting);
    EXPECT_TRUE(gate->IsLinked());
    gate->Update(1.0f);
    gate->Update(1.0f);
    EXPECT_TRUE(gate->IsLinked());
    gate->Update(0.01f);
    EXPECT_FALSE(gate->IsLinked()) << "the remaining link delay ran out: state 0";
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"gate opens"}));

    GameObjectPtr odd = ReadObject(kLamp, level);
    ObjectState unknown;
    unknown.id = "lamp";
    unknown.state = 7;
    // The lamp's last index is 2. The recorder was emptied after the gate, so the empty list below
    // covers both this restore and the entry into state 2, whose block would have logged "enter
    // on".
    odd->RestoreState(unknown);
    EXPECT_FALSE(odd->FirstStateExecute());
    odd->SetStateByIndex(2);
    EXPECT_TRUE(recorder.Take() == std::vector<std::string>{}) << "the next state entered runs no block";
}

TEST(ObjectStateTest, ARecordWithoutPositionLeavesTheTransformToTheVisual)
{
    KindLevel level;
    auto lamp = level.Add<GameObject>(kLamp);
    lamp->AttachVisual(new objtest::BoxVisual(Vector3(50, 50, 0.5f), 10, 10));
    const Vector3 before = lamp->GetPos();
    // save_pos keeps its default here, so the angle of 45 must be ignored along with the position.
    ObjectState record;
    record.id = "lamp";
    record.angle = 45;
    lamp->RestoreState(record);
    EXPECT_EQ(lamp->GetPos().x, before.x);
    EXPECT_EQ(lamp->getAngle(), 0.0f);

    ObjectState moved;
    lamp->SetPos(Vector3(0, 0, 0));
    lamp->setAngle(0.0f);
    lamp->SaveState(moved);
    EXPECT_TRUE(moved.save_pos);
    const std::string text = Saved(moved);
    // The space before x keeps the search from matching an attribute whose name merely ends in x.
    // The flag save_pos is set, but values equal to the defaults are still left out.
    EXPECT_EQ(text.find(" x=\""), std::string::npos) << "a position at its defaults writes nothing: " << text;
}

} // namespace
