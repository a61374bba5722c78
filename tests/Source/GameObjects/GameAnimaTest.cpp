// Animation handles of game objects: shared controls, list order, actions, saving.
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

using objtest::ReadObject;
using objtest::TestLevel;

// "echo" points at the handle "swing" through !ref: and "lost" points at an id that does not
// exist. "keep" repeats the path of "swing" without a reference, is started by activate and is
// left out of saves. The click plays "echo" from 1.5 and also names an id with no handle.
const char* const kGate = R"(<GameObject name="gate">
    <Anima.Containers>
        <Anima.Container id="swing" path="swing" play_rate="2"/>
        <Anima.Container id="echo" path="!ref:swing"/>
        <Anima.Container id="lost" path="!ref:nothing"/>
        <Anima.Container id="keep" path="swing" dont_save="true" activate="true"/>
    </Anima.Containers>
    <MouseUp><Animation id="echo" state="play" time="1.5"/><Animation id="none" state="play"/></MouseUp>
</GameObject>)";

// Lists the handles in their present order. That order is part of what is tested, since playing or
// restoring a handle moves it to the end.
std::vector<std::string> Ids(const GameObject& object)
{
    std::vector<std::string> ids;
    for (const GameAnimaPtr& handle : object.Animas())
        ids.emplace_back(handle->Id().c_str());
    return ids;
}

// The broken reference costs one handle and reports one error; the handles around it are still
// made, in the order of the element.
TEST(GameAnimaTest, HandlesAreMadeInOrderAndARefNamingNothingIsAContentError)
{
    TestLevel level;
    // Must exist before the object is read, because that is when the error is reported.
    objtest::ErrorWatch watch;
    GameObjectPtr gate = ReadObject(kGate, level);
    EXPECT_EQ(Ids(*gate), (std::vector<std::string>{"swing", "echo", "keep"}));
    ASSERT_EQ(objtest::Errors().size(), 1u);
    EXPECT_NE(objtest::Errors()[0].find("!ref:nothing"), std::string::npos);

    const GameAnima& swing = *gate->Animas()[0];
    const GameAnima& echo = *gate->Animas()[1];
    EXPECT_FLOAT_EQ(swing.PlayRate(), 2.0f);
    EXPECT_EQ(&swing.Control(), &echo.Control()) << "a !ref: handle shares the control";
    // The borrowing handle has no container of its own and relies on the one it refers to.
    EXPECT_FALSE(echo.Container());
    EXPECT_TRUE(gate->Animas()[2]->Started()) << "activate";
}

// Plays through one handle and stops through another to show that both act on the same control.
TEST(GameAnimaTest, ActionsPlayStopAndMoveHandlesToTheEnd)
{
    TestLevel level;
    GameObjectPtr gate = ReadObject(kGate, level);
    gate->RunMouseUp();  // plays echo from 1.5; the action naming no handle does nothing
    // "echo" moves from the middle to the end and the others close up, so an index taken before a
    // play may name another handle afterwards.
    EXPECT_EQ(Ids(*gate), (std::vector<std::string>{"swing", "keep", "echo"}));
    GameAnima& swing = *gate->Animas()[0];
    EXPECT_TRUE(swing.Control().isPlaying()) << "the shared control plays";
    EXPECT_FLOAT_EQ(swing.Control().time(), 1.5f);
    gate->RunMouseUp();
    EXPECT_EQ(Ids(*gate), (std::vector<std::string>{"swing", "keep", "echo"})) << "the last stays last";

    AnimaAction stop;
    stop.id = "swing";
    stop.state = "stop";
    // Holds the action back until updates have brought in one second, which the single
    // Update(1.0f) below does exactly.
    stop.delay = 1.0f;
    gate->ApplyAnimaAction(stop);
    EXPECT_TRUE(swing.Control().isPlaying()) << "a delayed action waits";
    gate->Update(1.0f);
    EXPECT_FALSE(gate->Animas()[2]->Control().isPlaying()) << "stopping one stops the handle sharing it";
}

// "play" on a running animation stops it first and starts it again, so it restarts from the
// time the action gives instead of running on.
TEST(GameAnimaTest, PlayOnARunningAnimationStartsItAgain)
{
    class Heard : public Ovek::Subscriber<Ovek::AnimaEvent> {
    public:
        // Keeps the kinds in order of arrival, so a stop before a start can be told from the
        // reverse.
        void OnEvent(Ovek::AnimaEvent& event) override { kinds.push_back(event.kind); }
        std::vector<int> kinds;
    };
    TestLevel level;
    GameObjectPtr gate = ReadObject(kGate, level);
    gate->RunMouseUp();
    Ovek::AnimaControl& control = gate->Animas()[0]->Control();
    ASSERT_TRUE(control.isPlaying());
    Heard heard;
    // Subscribed after the first play, so the log holds only what the second play causes.
    control.Subscribe(&heard, 0);
    gate->RunMouseUp();
    EXPECT_EQ(heard.kinds, (std::vector<int>{Ovek::AnimaEvent::kStopped, Ovek::AnimaEvent::kStarted}));
    EXPECT_TRUE(control.isPlaying());
    EXPECT_FLOAT_EQ(control.time(), 1.5f);
}

// Checks both reasons for not saving, then a real save, then a restore from a record made by hand.
TEST(GameAnimaTest, SavedOnlyWhenStartedAndNotDontSaveAndRestoredPaused)
{
    TestLevel level;
    GameObjectPtr gate = ReadObject(kGate, level);
    GameAnimaRecord record;
    EXPECT_FALSE(gate->Animas()[0]->Save(record)) << "never started";
    // "keep" was started by activate, so dont_save is the only reason left for the refusal.
    EXPECT_FALSE(gate->Animas()[2]->Save(record)) << "dont_save";
    gate->RunMouseUp();
    // After the click the played "echo" is last, at index 2.
    ASSERT_TRUE(gate->Animas()[2]->Save(record));
    EXPECT_EQ(record.id, "echo");
    // A playing handle is saved as 2; the record below uses 1 for a paused one.
    EXPECT_EQ(record.state, 2);

    GameAnimaRecord paused;
    paused.id = "swing";
    paused.state = 1;
    paused.time = 0.75f;
    // Differs from the play_rate of 2 in the element, so the check shows that the record wins.
    paused.play_rate = 3.0f;
    // Holds the handle itself rather than its index, because Restore moves it to the end of the
    // list.
    GameAnimaPtr swing = gate->Animas()[0];
    swing->Restore(paused);
    EXPECT_FALSE(swing->Control().isPlaying());
    EXPECT_FLOAT_EQ(swing->Control().time(), 0.75f);
    EXPECT_FLOAT_EQ(swing->Control().rate(), 3.0f);
    // Counts as started although it is not playing, so it meets that condition for being saved
    // again.
    EXPECT_TRUE(swing->Started());
    EXPECT_EQ(Ids(*gate), (std::vector<std::string>{"keep", "echo", "swing"}));
}

} // namespace
