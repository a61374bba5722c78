// Game objects: attributes and set-up, states, reaction blocks, links and done.
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

#include "tesk/core/ContentErrors.h"

namespace {

using objtest::ReadObject;
using objtest::Recorder;
using objtest::TestLevel;

// A lamp of three states, each state block marks itself; its "Done" block too.
const char* const kLamp = R"(<GameObject name="lamp" enable_to_hint="true">
    <State name="off" enable_to_hint="false"><TaskList id="enter off"/></State>
    <State name="dim" enable="false"><TaskList id="enter dim"/></State>
    <State name="on" visible="false"><TaskList id="enter on"/></State>
    <Done><TaskList id="done"/></Done>
    <MouseUp><SetState state_name="on"/></MouseUp>
</GameObject>)";

// Reading alone settles everything checked here; no state is entered. ReadObject puts the object
// under the level's "hall", so GetName gives "hall.lamp" while GetLocalName keeps the short name.
TEST(GameObjectTest, AttributesAndDefaults)
{
    TestLevel level;
    objtest::ErrorWatch watch;
    GameObjectPtr plain = ReadObject(R"(<GameObject name="lamp" fade_in="-2" glow_period="0.5"/>)", level);
    EXPECT_EQ(plain->GetName(), "hall.lamp");
    EXPECT_EQ(plain->GetLocalName(), "lamp");
    // The two glow fields fall back differently: a missing glow_delay reads as 0, but a missing
    // glow_period stays at -1, as the last check of this test shows.
    EXPECT_FLOAT_EQ(plain->Settings().glow_delay, 0.0f) << "absent glow_delay is 0";
    EXPECT_FLOAT_EQ(plain->Settings().glow_period, 0.5f);
    EXPECT_FLOAT_EQ(plain->Visibility().fade_in, 0.0f) << "a negative fade becomes 0";
    EXPECT_EQ(plain->HighlightColor(), Ovek::Color(0xff6a5acd));
    ASSERT_EQ(plain->Settings().states.size(), 1u) << "without State elements the template is the only state";
    EXPECT_TRUE(plain->Settings().states[0].enable);
    // A block named State0 exists only when a State element was read, so the single template state
    // above has flags but nothing to run.
    EXPECT_EQ(plain->Settings().FindBlock("State0"), nullptr);

    // The highlight colour is chosen by how the name begins: "DialogKeeper" gets a different
    // colour from "lamp", and "oldDialog" falls back to the ordinary one.
    GameObjectPtr dialog = ReadObject(R"(<GameObject name="DialogKeeper"/>)", level);
    EXPECT_EQ(dialog->HighlightColor(), Ovek::Color(0xff6495ed));
    GameObjectPtr later = ReadObject(R"(<GameObject name="oldDialog"/>)", level);
    EXPECT_EQ(later->HighlightColor(), Ovek::Color(0xff6a5acd)) << "only a leading Dialog counts";
    EXPECT_FLOAT_EQ(ReadObject(R"(<GameObject name="x"/>)", level)->Settings().glow_period, -1.0f);
}

// Each State starts as a copy of the flags on the GameObject element. Its own attributes are then
// laid over that copy, but only when the state has a name.
TEST(GameObjectTest, StateElementsTakeTheTemplateAndTheirOwnFlags)
{
    TestLevel level;
    GameObjectPtr lamp = ReadObject(R"(<GameObject name="lamp" enable_to_hint="true" visible="false">
        <State enable="false"><TaskList id="a"/></State>
        <State name="b" dont_waste_hint="true" enable_to_hint="false"/>
    </GameObject>)",
                                    level);
    const auto& states = lamp->Settings().states;
    ASSERT_EQ(states.size(), 2u);
    // The template has visible false and enable left at true. State 0 asks for enable false, but
    // being nameless it keeps both template values.
    EXPECT_TRUE(states[0].enable) << "a state without a name keeps the template's flags";
    EXPECT_FALSE(states[0].visible);
    // State 1 inherits the hint bit from the template, its false leaves that bit alone, and its
    // dont_waste_hint adds the second one.
    EXPECT_EQ(states[1].hintBits, StateFlags::kEnableToHint | StateFlags::kDontWasteHint)
        << "false clears no hint bit";
    // Blocks are keyed by the state's index, not its name, so even a nameless state can have one.
    EXPECT_NE(lamp->Settings().FindBlock("State0"), nullptr);
}

TEST(GameObjectTest, AnUnknownChildIsToldOnceAndTheReadingGoesOn)
{
    TestLevel level;
    objtest::ErrorWatch watch;
    // Names already told are remembered outside this test. Without forgetting them, an earlier
    // report of the same name could keep this one silent and the count below would fail.
    tesk::ForgetNamesTold();
    {
        // The inner scope lets go of the object before the errors are counted, so the count of one
        // covers its whole life and not just the reading.
        GameObjectPtr lamp = ReadObject(R"(<GameObject name="lamp">
        <State name="a"/><Mystery/><State name="b"/>
    </GameObject>)",
                                        level);
        EXPECT_EQ(lamp->Settings().states.size(), 2u);
    }
    ASSERT_EQ(objtest::Errors().size(), 1u);
    EXPECT_EQ(objtest::Errors()[0].rfind("hall/gameobjects.xml, line 2: element \"Mystery\" is not read in "
                                         "\"GameObject\" (it may be: ",
                                         0),
              0u)
        << objtest::Errors()[0];
}

// The kind passed to ReadObject decides which blocks are filled in when the element does not write
// them itself.
TEST(GameObjectTest, DefaultsByKind)
{
    TestLevel level;
    GameObjectPtr free = ReadObject(R"(<GameObject name="shell"/>)", level, kFreeObj);
    const ReactionBlock* mouseUp = free->Settings().FindBlock("MouseUp");
    ASSERT_NE(mouseUp, nullptr);
    ASSERT_EQ(mouseUp->events.dones.size(), 1u) << "a click finishes a free object";
    // The default click block names the object by its full name, so the done event it sends finds
    // its way back to this same object.
    EXPECT_EQ(mouseUp->events.dones[0].obj_name, "hall.shell");

    GameObjectPtr apply = ReadObject(R"(<GameObject name="rope">
        <Done><Sound path="own"/></Done>
    </GameObject>)",
                                     level, kApplyObj);
    // Defaults are filled in block by block. The rope writes its own Done, so that one holds just
    // the written sound, while the MouseUp it left out still arrives with the default sound.
    const ReactionBlock* done = apply->Settings().FindBlock("Done");
    ASSERT_NE(done, nullptr);
    ASSERT_EQ(done->sounds.size(), 1u) << "its own sound, no default";
    EXPECT_TRUE(done->sounds[0].mUseCursorPan);
    ASSERT_NE(apply->Settings().FindBlock("MouseUp"), nullptr);
    EXPECT_EQ(apply->Settings().FindBlock("MouseUp")->sounds[0].mPath, "Sounds/Objects/default_apply_taken");
}

// Each row starts the three-state lamp at one index, sends one change event and compares the
// blocks that ran and the index reached. Steps wrap both ways: 0 - 1 gives 2, 2 + 1 gives 0, and 0
// + 4 gives 4 - 3 = 1.
TEST(GameObjectTest, StateStepsWrapAndTheSameStateIsEnteredAgain)
{
    const struct {
        int start;
        // Used in the rows with an empty name; the rows that name a state leave it at 0.
        int offset;
        const char* name;
        // Goes into goto_the_same_state. When false, a request for the state the object is already
        // in runs no block, whether it comes as offset 0 or by name.
        bool sameAgain;
        // Stays empty where nothing may be entered, as for the unknown name "nowhere", which also
        // leaves the index alone.
        std::vector<std::string> blocks;
        int end;
    } cases[] = {
        {0, 1, "", true, {"enter dim"}, 1},
        {0, -1, "", true, {"enter on"}, 2},
        {2, 1, "", true, {"enter off"}, 0},
        {0, 4, "", true, {"enter dim"}, 1},
        {1, 0, "", true, {"enter dim"}, 1},
        {1, 0, "", false, {}, 1},
        {0, 0, "on", true, {"enter on"}, 2},
        {2, 0, "on", false, {}, 2},
        {0, 0, "nowhere", true, {}, 0},
    };
    for (const auto& c : cases) {
        // A fresh level and lamp for each row keep the state and flags of one row out of the next.
        TestLevel level;
        GameObjectPtr lamp = ReadObject(kLamp, level);
        lamp->Settings().goto_the_same_state = c.sameAgain;
        lamp->SetStateByIndex(c.start);
        // Made only after the start state has been entered, so that entry's own block is not in
        // the log.
        Recorder recorder;
        Ovek::GenerateEvent(GameEvent_ChangeState{"hall.lamp", c.name, c.offset, 0.0f});
        std::vector<std::string> ran;
        for (const std::string& line : recorder.log) {
            // Keeps the entry blocks alone. Going to "dim" also switches the lamp off and logs
            // "changed hall", which is not the matter of this test.
            if (line.rfind("enter", 0) == 0)
                ran.push_back(line);
        }
        EXPECT_EQ(ran, c.blocks) << c.start << " + " << c.offset << " '" << c.name << "'";
        EXPECT_EQ(lamp->StateIndex(), c.end) << c.start << " + " << c.offset << " '" << c.name << "'";
    }
}

// A name given to two states enters both, in order: the object ends in the later one.
TEST(GameObjectTest, TwoStatesOfOneNameAreBothEnteredTheLaterLast)
{
    TestLevel level;
    GameObjectPtr sign = ReadObject(R"(<GameObject name="sign">
        <State name="plain"><TaskList id="plain"/></State>
        <State name="lit"><TaskList id="first lit"/></State>
        <State name="faded"><TaskList id="faded"/></State>
        <State name="lit"><TaskList id="second lit"/></State>
    </GameObject>)",
                                    level);
    Recorder recorder;
    // Indices 1 and 3 carry the name "lit". Both blocks run within this one event, and "faded" at
    // index 2 between them is passed over.
    Ovek::GenerateEvent(GameEvent_ChangeState{"hall.sign", "lit", 0, 0.0f});
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"first lit", "second lit"}));
    EXPECT_EQ(sign->StateIndex(), 3);
}

// Entering a state runs its block, takes over its flags and reports to the location only if the
// enabled flag really changed.
TEST(GameObjectTest, EnteringAStateAppliesItsFlagsAndReportsEnabledChanges)
{
    TestLevel level;
    GameObjectPtr lamp = ReadObject(kLamp, level);
    Recorder recorder;
    lamp->ResetToFirstState();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"enter off"})) << "the enabled flag did not change";
    EXPECT_TRUE(lamp->IsHintOn()) << "the template's enable_to_hint stays on the state";
    lamp->SetStateByIndex(1);
    EXPECT_FALSE(lamp->IsEnabled());
    // The order matters: the block of the new state runs first, and the change of the enabled flag
    // is told after it.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"enter dim", "changed hall"}));
    lamp->SetStateByIndex(2);
    // State "on" says nothing about enable, so it has the template's true and switches the lamp on
    // again after "dim". Flags come from the state entered and are not carried over from the one
    // left.
    EXPECT_TRUE(lamp->IsEnabled());
    EXPECT_FALSE(lamp->IsVisible());
    // Unlike the offset of a change event, a direct index does not wrap: 7 is refused, not turned
    // into 1.
    lamp->SetStateByIndex(7);
    EXPECT_EQ(lamp->StateIndex(), 2) << "an index out of range does nothing";
}

TEST(GameObjectTest, FirstStateExecuteFalseSkipsOnlyTheFirstBlock)
{
    TestLevel level;
    std::string xml = kLamp;
    // The 11 is the length of name="lamp" with its quotes. The first match is the one on the
    // GameObject element, so the states stay untouched.
    xml.replace(xml.find("name=\"lamp\""), 11, "name=\"lamp\" first_state_execute=\"false\"");
    GameObjectPtr lamp = ReadObject(xml, level);
    Recorder recorder;
    lamp->ResetToFirstState();
    EXPECT_TRUE(recorder.Take().empty());
    // The flag holds back one entry only; the second reset enters the same first state and its
    // block runs.
    lamp->ResetToFirstState();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"enter off"}));
}

TEST(GameObjectTest, DelayedDoneFinishesOnceWhenItsDelayHasRunOut)
{
    TestLevel level;
    GameObjectPtr lamp = ReadObject(kLamp, level);
    lamp->ResetToFirstState();
    Recorder recorder;
    Ovek::GenerateEvent(GameEvent_setDone{"hall.lamp", 2.0f});
    // Sent to another name with no delay. If the lamp did not compare names, it would be finished
    // at once and the IsFinished check below would fail.
    Ovek::GenerateEvent(GameEvent_setDone{"hall.other", 0.0f});
    lamp->Update(1.0f);
    lamp->Update(0.5f);
    EXPECT_FALSE(lamp->IsFinished());
    lamp->Update(0.5f);
    EXPECT_TRUE(lamp->IsFinished());
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"done", "changed hall"}));
    // On finishing, the done flags replace those of the state. By default they are right true and
    // enable false.
    EXPECT_TRUE(lamp->IsRight());
    EXPECT_FALSE(lamp->IsEnabled());

    // Four ways to stir a finished object: a done event, a direct Finish, a direct index and a
    // change event. None may log a line or move the index from 0.
    Ovek::GenerateEvent(GameEvent_setDone{"hall.lamp", 0.0f});
    lamp->Finish();
    lamp->SetStateByIndex(1);
    Ovek::GenerateEvent(GameEvent_ChangeState{"hall.lamp", "dim", 0, 0.0f});
    EXPECT_TRUE(recorder.Take().empty()) << "a finished object runs nothing more";
    EXPECT_EQ(lamp->StateIndex(), 0);
}

TEST(GameObjectTest, DelayedStateChangesWaitAndAStateWithoutIncomingRefusesEvents)
{
    TestLevel level;
    GameObjectPtr lamp = ReadObject(R"(<GameObject name="lamp">
        <State name="a"/><State name="b" incoming="false"/>
    </GameObject>)",
                                    level);
    lamp->ResetToFirstState();
    Ovek::GenerateEvent(GameEvent_ChangeState{"hall.lamp", "b", 0, 0.5f});
    lamp->Update(0.25f);
    EXPECT_EQ(lamp->StateIndex(), 0);
    lamp->Update(0.25f);
    EXPECT_EQ(lamp->StateIndex(), 1);
    // State "a" exists and the delay is 0, so only the incoming flag of the current state can be
    // what refuses this event.
    Ovek::GenerateEvent(GameEvent_ChangeState{"hall.lamp", "a", 0, 0.0f});
    EXPECT_EQ(lamp->StateIndex(), 1) << "state b takes no events";
}

// A linked object takes its flags from Links and drops events until each linked object is right.
// Only then does its delay start, and after that it enters its state.
TEST(GameObjectTest, LinkedObjectsWaitForEveryLinkThenTheirDelay)
{
    TestLevel level;
    GameObjectPtr gate = ReadObject(R"(<GameObject name="gate">
        <Links delay="1"><Link obj_name="lever"/><Link obj_name="cellar.wheel"/></Links>
        <State name="shut"><TaskList id="gate opens"/></State>
    </GameObject>)",
                                    level);
    GameObjectPtr lever = ReadObject(R"(<GameObject name="lever"/>)", level);
    GameObjectPtr wheel = ReadObject(R"(<GameObject name="wheel"/>)", level);
    // Objects read in this level are named under "hall", so the wheel is renamed to match the link
    // written with another prefix.
    wheel->SetFullName("cellar.wheel");
    // The callback is asked for full names: the link "lever" arrives as "hall.lever", while
    // "cellar.wheel" already has a prefix and is kept. It hands out plain pointers; the objects
    // stay owned by the test.
    gate->ConnectLinks([&](const nstd::string& name) -> GameObject* {
        if (name == "hall.lever")
            return lever.get();
        if (name == "cellar.wheel")
            return wheel.get();
        return nullptr;
    });
    ASSERT_TRUE(gate->IsLinked());
    gate->ResetToFirstState();
    // State "shut" would be enabled, but Links leaves enable at false, and that wins as long as
    // the gate is linked.
    EXPECT_FALSE(gate->IsEnabled());

    Recorder recorder;
    Ovek::GenerateEvent(GameEvent_ChangeState{"hall.gate", "shut", 0, 0.0f});
    lever->Finish();
    // Far longer than the delay of 1, yet the gate stays linked, because the delay does not run
    // while the wheel is still wrong.
    gate->Update(5.0f);
    EXPECT_TRUE(gate->IsLinked());
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"changed hall"}))
        << "only the lever's own change: one link is still wrong, and events are dropped while linked";
    wheel->ResetToFirstState();  // a state with right false keeps waiting
    wheel->Finish();
    // The list is emptied as soon as the last link is right, but IsLinked stays true until the
    // delay is over.
    EXPECT_TRUE(gate->Settings().links.objects.empty());
    recorder.Take();
    // 0.6 + 0.6 = 1.2 passes the delay of 1 in the second call. Acting takes one more Update,
    // however short, unlike a delayed done, which acts in the call that reaches its time.
    gate->Update(0.6f);
    gate->Update(0.6f);
    EXPECT_TRUE(gate->IsLinked()) << "the delay ran out on this frame: acts on the next";
    EXPECT_TRUE(recorder.Take().empty());
    gate->Update(0.01f);
    // "gate opens" appears once, from the gate's own entry; the event sent while it was linked was
    // dropped and not kept for later. The change is told because the gate goes from disabled to
    // enabled.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"gate opens", "changed hall"}));
    EXPECT_FALSE(gate->IsLinked());
}

// A link that cannot be found counts as never right, provided at least one other was found. The
// lever is finished here, and still the gate waits for "ghost".
TEST(GameObjectTest, AMissingLinkMeansWaitingForEver)
{
    TestLevel level;
    GameObjectPtr gate = ReadObject(R"(<GameObject name="gate">
        <Links><Link obj_name="lever"/><Link obj_name="ghost"/></Links></GameObject>)",
                                    level);
    GameObjectPtr lever = ReadObject(R"(<GameObject name="lever"/>)", level);
    gate->ConnectLinks([&](const nstd::string& name) { return name == "hall.lever" ? lever.get() : nullptr; });
    lever->Finish();
    gate->Update(1.0f);
    EXPECT_TRUE(gate->IsLinked());

    GameObjectPtr lone = ReadObject(R"(<GameObject name="lone"><Links><Link obj_name="ghost"/></Links></GameObject>)",
                                    level);
    lone->ConnectLinks([](const nstd::string&) { return nullptr; });
    EXPECT_FALSE(lone->IsLinked()) << "no link found: the object never waits";
}

// While restoring, flags still change and are reported, but blocks stay silent: neither "enter
// off" nor "done" is logged. The one line comes from Finish, which disables the lamp; the reset
// leaves it enabled and reports nothing.
TEST(GameObjectTest, ReactionsRunNothingWhileTheLocationIsRestored)
{
    TestLevel level;
    GameObjectPtr lamp = ReadObject(kLamp, level);
    level.restoring = true;
    Recorder recorder;
    lamp->ResetToFirstState();
    lamp->Finish();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"changed hall"}));
}

TEST(GameObjectTest, WithoutVisualOrCollisionTheObjectIsAContentErrorAndInert)
{
    TestLevel level;
    objtest::ErrorWatch watch;
    GameObjectPtr ghost = ReadObject(R"(<GameObject name="ghost"/>)", level);
    ghost->CreateVisuals();
    ASSERT_EQ(objtest::Errors().size(), 1u);
    EXPECT_NE(objtest::Errors()[0].find("hall.ghost"), std::string::npos);
    SelectionState state;
    // The mouse is put inside the fallback rectangle that GetRect gives below, so the missed hit
    // is due to the object having no shape and not to distance.
    state.mouseX = 300;
    state.mouseY = 300;
    EXPECT_FALSE(ghost->IsHit(state));
    EXPECT_EQ(ghost->GetRect(), Fendle::TRect<int32_t>(300, 300, 10, 10));
    EXPECT_FLOAT_EQ(ghost->GetDepth(), -1.0f);

    GameObjectPtr shaped = ReadObject(R"(<GameObject name="rock">
        <Collision z="4"><CollisionRect center="100 200" wh="20 20"/></Collision></GameObject>)",
                                      level);
    shaped->CreateVisuals();
    // Still the one error of "ghost": a collision without a visual is enough.
    EXPECT_EQ(objtest::Errors().size(), 1u);
    // A 20 by 20 shape around (100, 200) starts at (90, 190) but has bounds 22 wide, so the middle
    // is 90 + 11 = 101 and 190 + 11 = 201. The depth comes from the z of Collision.
    EXPECT_EQ(shaped->GetPos(), Vector3(101.0f, 201.0f, 4.0f)) << "the centre of the shape's bounds {90, 190, 22, 22}";
}

TEST(GameObjectTest, SoundsAreRegisteredWithTheirPanAndPlayedByBlocks)
{
    TestLevel level;
    GameObjectPtr bell = ReadObject(R"(<GameObject name="bell" global_update="true">
        <Collision><CollisionRect center="1024 10" wh="4 4"/></Collision>
        <MouseUp><Sound path="ding"/></MouseUp>
    </GameObject>)",
                                    level);
    // Registers the sounds of the blocks and works out their pan from the object's place, so it
    // has to come before the pan is checked and the block is run.
    bell->CreateVisuals();
    const ReactionBlock* mouseUp = bell->Settings().FindBlock("MouseUp");
    ASSERT_NE(mouseUp, nullptr);
    EXPECT_GT(mouseUp->sounds[0].mPan, 0.0f) << "an object at the right edge pans right";
    bell->RunMouseUp();
    // The order shows that registering comes before playing. The short path "ding" has been given
    // its folder by then.
    EXPECT_EQ(level.sounds, (std::vector<std::string>{"register sounds\\ding", "play sounds\\ding"}));
}

} // namespace
