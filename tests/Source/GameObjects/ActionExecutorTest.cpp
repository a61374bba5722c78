// Running reaction blocks: the order of the raised events, nesting and its guard.
#include <gtest/gtest.h>

#include "Events/ContentError.h"
#include "GameObjects/ReactionBlock.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsLoaderXml.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each Label overload turns one event type into a line of text: the name of its XML action and the
// field that identifies it. RecordOne calls Label on the payload, overload resolution picks the
// match, and the tests compare the collected lines with an expected list. A new event type in
// AllActions needs an overload of its own, declared above RecordOne, because the template looks
// the name up from there.
std::string Label(const GameEvent_LocationChageState& e) { return "LocationSetState " + e.obj_name.str(); }
std::string Label(const GameEvent_ChangeState& e) { return "SetState " + e.obj_name.str(); }
std::string Label(const GameEvent_setDone& e) { return "SetDone " + e.obj_name.str(); }
std::string Label(const GameEvent_Dialog& e) { return "Dialog " + e.path.str(); }
std::string Label(const GameEvent_DialogChoiceList& e) { return "Dialog_ChoiceList " + e.id.str(); }
std::string Label(const GameEvent_BeltPack& e) { return "BeltPackItem " + e.id.str(); }
std::string Label(const GameEvent_JumpLevel& e) { return "Jump " + e.level_name.str(); }
std::string Label(const GameEvent_Container& e) { return "SetContainer " + e.name.str(); }
std::string Label(const GameEvent_MM& e) { return "Parallax " + e.path.str(); }
std::string Label(const GameEvent_TaskList& e) { return "TaskList " + e.id.str(); }
std::string Label(const GameEvent_HintState& e) { return "SetHintState " + e.name.str(); }
std::string Label(const GameEvent_SkipPoint& e) { return "SkipPoint " + e.level_name.str(); }
std::string Label(const GameEvent_SetPuzzleMode& e) { return "SetPuzzleMode " + e.level_name.str(); }
std::string Label(const GameEvent_setPhoto& e) { return "SetPhoto " + e.name.str(); }
std::string Label(const GameEvent_setDiaryState& e) { return "SetDiaryState " + e.page_name.str(); }
std::string Label(const GameEvent_Decapture& e) { return "SetDecapture " + e.obj_name.str(); }
std::string Label(const GameEvent_SetSelected& e) { return "SetSelect " + e.obj_name.str(); }
std::string Label(const GameEvent_SetDeselect& e) { return "SetDeselect " + e.obj_name.str(); }
std::string Label(const GameEvent_VisualMode& e) { return "SetVisualMode " + e.name.str(); }
std::string Label(const GameEvent_CursorMode& e) { return "SetCursorMode " + e.name.str(); }
std::string Label(const GameEvent_ShowHUD& e) { return e.show ? "SetShowHUD show" : "SetShowHUD hide"; }
std::string Label(const GameEvent_HideGUIButton& e) { return "SetHideGUIButton " + e.id.str(); }
std::string Label(const GameEvent_ShowSGxObj& e) { return "ShowSGxObj " + e.path.str(); }
std::string Label(const GameEvent_Destroy& e) { return "Destroy " + e.level_name.str(); }
std::string Label(const GameEvent_LocationExit& e)
{
    // std::to_string writes six decimals, so a delay of 2 reads "2.000000". The flags add text
    // only when set: "LocationExit 2.000000 text" also says that wait_mouse_click was false.
    return "LocationExit " + std::to_string(e.delay) + (e.wait_mouse_click ? " wait" : "") + (e.show_text ? " text" : "");
}
std::string Label(const GameEvent_PlayAwardMusic& e) { return "PlayAwardMusic " + e.path.str(); }

// Writes down every event of the given types as it is delivered.
template <class T>
class RecordOne : public Ovek::Subscriber<T> {
public:
    // Subscribing in the constructor means that recording starts as soon as the object exists, so
    // a test creates its recorder before it runs the block.
    explicit RecordOne(std::vector<std::string>& log) : mLog(log) { Ovek::Generator<T>::Instance().Subscribe(this, 0); }
    void OnEvent(T& payload) override { mLog.push_back(Label(payload)); }

private:
    std::vector<std::string>& mLog;
};

// One RecordOne base per event type, all writing to the same vector. The single log is what keeps
// the order between different event types; a log per type would lose it.
template <class... Ts>
class Recorder : public RecordOne<Ts>... {
public:
    // The bases are built before the member log, so here they only bind a reference to a vector
    // that is not constructed yet. That is allowed as long as no event is delivered before this
    // constructor has finished.
    Recorder() : RecordOne<Ts>(log)... {}
    std::vector<std::string> log;
};

using AllActions =
    Recorder<GameEvent_LocationChageState, GameEvent_ChangeState, GameEvent_setDone, GameEvent_Dialog,
             GameEvent_DialogChoiceList, GameEvent_BeltPack, GameEvent_JumpLevel, GameEvent_Container, GameEvent_MM,
             GameEvent_TaskList, GameEvent_HintState, GameEvent_SkipPoint, GameEvent_SetPuzzleMode, GameEvent_setPhoto,
             GameEvent_setDiaryState, GameEvent_Decapture, GameEvent_SetSelected, GameEvent_SetDeselect,
             GameEvent_VisualMode, GameEvent_CursorMode, GameEvent_ShowHUD, GameEvent_HideGUIButton,
             GameEvent_ShowSGxObj, GameEvent_Destroy, GameEvent_LocationExit, GameEvent_PlayAwardMusic>;

// The content errors reported during the current test, in order. The listener lambda captures
// nothing, so it needs a place at namespace scope to write to.
std::vector<std::string> gErrors;

// Calls a function for each ChangeState delivered.
class OnStateChange : public Ovek::Subscriber<GameEvent_ChangeState> {
public:
    // The action is stored before the subscription, so a delivery finds it ready. Tests pass
    // lambdas that capture locals by reference, and those locals must live as long as events can
    // still arrive.
    explicit OnStateChange(std::function<void(const GameEvent_ChangeState&)> action) : mAction(std::move(action))
    {
        Ovek::Generator<GameEvent_ChangeState>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_ChangeState& payload) override { mAction(payload); }

private:
    std::function<void(const GameEvent_ChangeState&)> mAction;
};

// Fixture that reads reaction blocks from XML text under one fixed context and collects content
// errors instead of leaving them to the previous listener.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vector outlives a single test, so reports of an earlier one would spoil the counts
        // here.
        gErrors.clear();
        mPrevious = SetContentErrorListener([](const char* text) { gErrors.emplace_back(text); });
    }
    // The listener is process-wide state, so the one found in SetUp goes back in even when a test
    // has failed.
    void TearDown() override { SetContentErrorListener(mPrevious); }

    // The block read from the root element of the text, as a block of hall.door.
    static ReactionBlock Read(const std::string& xml, bool* counted = nullptr)
    {
        // The checks in this function are EXPECT rather than ASSERT because a fatal gtest
        // assertion can only be used in a function returning void.
        std::istringstream stream(xml);
        VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
        EXPECT_FALSE(ar.HasError()) << ar.ErrorText();
        ReactionBlock block;
        EXPECT_TRUE(ar.enterNextSection());
        // The context completes what the XML leaves short: obj_name='a' becomes "hall.a", and a
        // SetState without a name means hall.door itself. One call reads all children of the root,
        // and its result says whether any of them counted.
        const bool any = block.LoadChild(ar, ActionContext{"hall.door", "hall", "locations\\shore\\hall\\"});
        if (counted)
            *counted = any;
        return block;
    }

    static ReactionBlock ReadSample()
    {
        std::ifstream in(std::string(TESK_TEST_DATA_DIR) + "/reaction_block.xml", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return Read(text.str());
    }

    ContentErrorListener mPrevious = nullptr;
};

TEST_F(BlockTest, TheSampleBlockRaisesItsListsInTheFixedOrderWithExitAndAwardLast)
{
    const ReactionBlock block = ReadSample();
    AllActions recorder;
    block.Execute();
    const std::vector<std::string> expected = {
        "LocationSetState hall.lamp",
        "SetState hall.door",
        "SetState cellar.hatch",
        "SetDone hall.door",
        "Dialog locations\\shore\\hall\\Dialogs\\boatman.xml",
        "Dialog_ChoiceList ask_journal",
        "BeltPackItem lantern",
        "Jump Cottage",
        "Jump Toolbox",
        "SetContainer hall.drawer",
        "Parallax parallax\\sea",
        "TaskList find_journal",
        "SetHintState stage2",
        "SkipPoint Torn map",
        "SetPuzzleMode hall",
        "SetPhoto hall.footprints",
        "SetDiaryState _story.p1",
        "SetDecapture hall.net",
        "SetSelect BeltPack.key",
        "SetDeselect hall.key",
        "SetVisualMode lens",
        "SetVisualMode lamp.Orb",
        "SetCursorMode gull",
        "SetShowHUD show",
        "SetHideGUIButton hint",
        "ShowSGxObj scenes\\flash",
        "Destroy hall.rope",
        "LocationExit 2.000000 text",
        "PlayAwardMusic music/award.ogg",
    };
    EXPECT_EQ(recorder.log, expected);

    // Running again, or running a copy, raises the same again; the block is not consumed.
    recorder.log.clear();
    const ReactionBlock copy = block;
    copy.Execute();
    EXPECT_EQ(recorder.log, expected);
    recorder.log.clear();
    copy.events.Execute();
    // ASSERT, not EXPECT, because back() on an empty log would be undefined. The full list has 29
    // lines, so the bundle alone gives 28 and ends with the exit.
    ASSERT_EQ(recorder.log.size(), expected.size() - 1) << "a bare bundle has no award music";
    EXPECT_EQ(recorder.log.back(), "LocationExit 2.000000 text");
}

TEST_F(BlockTest, TheSampleBlockKeepsItsOwnChildrenBesideTheBundle)
{
    const ReactionBlock block = ReadSample();
    EXPECT_EQ(block.awardMusic, "music/award.ogg");
    ASSERT_EQ(block.animations.size(), 1u);
    EXPECT_EQ(block.animations[0].id, "swing");
    EXPECT_EQ(block.animations[0].state, "play");
    EXPECT_TRUE(block.animations[0].has_play_rate);
    EXPECT_FLOAT_EQ(block.animations[0].play_rate, 2.0f);
    EXPECT_FALSE(block.animations[0].has_time);
    // An absent time stays at -1, and has_time tells it apart from a written value.
    EXPECT_FLOAT_EQ(block.animations[0].time, -1.0f);
    EXPECT_FLOAT_EQ(block.animations[0].delay, 0.5f);
    EXPECT_TRUE(block.particles.set);
    EXPECT_FALSE(block.particles.play);
    ASSERT_EQ(block.sounds.size(), 1u);
    const SoundAction& sound = block.sounds[0];
    EXPECT_EQ(sound.mPath, "sounds\\door.ogg");
    EXPECT_EQ(sound.mState, 1);
    EXPECT_TRUE(sound.mLooped);
    EXPECT_FLOAT_EQ(sound.mPanRange.first, -0.5f);
    EXPECT_FLOAT_EQ(sound.mPanRange.second, 0.5f);
    EXPECT_FLOAT_EQ(sound.mVolumeRange.first, 0.8f);
    EXPECT_FLOAT_EQ(sound.mVolumeRange.second, -1.0f) << "one volume stays fixed";
    EXPECT_TRUE(sound.mPitchRand);
    EXPECT_FLOAT_EQ(sound.mPitchPair.first, -2.0f);
    EXPECT_FLOAT_EQ(sound.mPitchPair.second, 2.0f);
    EXPECT_FLOAT_EQ(sound.mDelay, 1.0f);
    EXPECT_FLOAT_EQ(sound.mFadeIn, 0.5f);
    EXPECT_FLOAT_EQ(sound.mPanCoeff, 1.0f);
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(BlockTest, ChildrenThatCountAndChildrenThatDoNot)
{
    // Award music or a sound with a missing path, or one that climbs out with "..", does not
    // count. An unknown child is passed over without stopping the ones after it, an animation
    // counts even without a state, and "setdone" shows that the tag's case does not matter.
    const struct {
        const char* xml;
        bool counts;
    } cases[] = {
        {"<B><PlayAwardMusic path=''/></B>", false},
        {"<B><PlayAwardMusic/></B>", false},
        {"<B><PlayAwardMusic path='../x.ogg'/></B>", false},
        {"<B><Sound/></B>", false},
        {"<B><Sound path='..\\..\\x.ogg'/></B>", false},
        {"<B><Other/><PlayAwardMusic path='a.ogg'/></B>", true},
        {"<B><PSys state='pause'/></B>", true},
        {"<B><Animation id='a'/></B>", true},
        {"<B><setdone/></B>", true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a value that was never written fails
        // the check.
        bool counted = !c.counts;
        Read(c.xml, &counted);
        EXPECT_EQ(counted, c.counts) << c.xml;
    }
}

TEST_F(BlockTest, AnAnimationWithoutValidStateIsReportedAndStops)
{
    const ReactionBlock block = Read("<B><Animation id='a' state='run' play_rate='3' time='1'/></B>");
    ASSERT_EQ(block.animations.size(), 1u);
    EXPECT_EQ(block.animations[0].state, "stop");
    EXPECT_FALSE(block.animations[0].has_play_rate) << "nothing after the state is read";
    EXPECT_FALSE(block.animations[0].has_time);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "hall/gameobjects.xml, line 1: animation state \"run\" is none of: play, stop");
    // Without a state at all it is told in the reader's words.
    gErrors.clear();
    Read("<B><Animation id='a'/></B>");
    ASSERT_EQ(gErrors.size(), 1u);
    // A missing state names the object, while a wrong one names the file and line.
    EXPECT_EQ(gErrors[0], "hall.door: Animation -> you have to fill attribute 'state' (play or stop)");
}

TEST_F(BlockTest, SoundPathsAndStates)
{
    const ReactionBlock block =
        Read("<B><Sound path='sfx/./door.ogg' state='stop' fade_out='2'/><Sound path='a.ogg' state='x' pan='0.5' "
             "volume='1.5' pitch='3'/></B>");
    ASSERT_EQ(block.sounds.size(), 2u);
    // The path gets the "sounds" folder in front, loses its "." step and has its slashes turned
    // into backslashes.
    EXPECT_EQ(block.sounds[0].mPath, "sounds\\sfx\\door.ogg");
    EXPECT_EQ(block.sounds[0].mState, 0);
    EXPECT_FLOAT_EQ(block.sounds[0].mFadeOut, 2.0f);
    // An unknown sound state falls back to 1, unlike an unknown animation state, which becomes
    // "stop".
    EXPECT_EQ(block.sounds[1].mState, 1);
    EXPECT_FLOAT_EQ(block.sounds[1].mPanRange.first, 0.5f);
    // The mark for "no second value" is -2 for pan, where negative values such as -0.5 are
    // ordinary, but -1 for volume.
    EXPECT_FLOAT_EQ(block.sounds[1].mPanRange.second, -2.0f) << "one pan stays fixed";
    EXPECT_FLOAT_EQ(block.sounds[1].mVolumeRange.first, 1.5f) << "out of range is kept as written";
    EXPECT_FALSE(block.sounds[1].mPitchRand);
    EXPECT_FLOAT_EQ(block.sounds[1].mPitchPair.first, 3.0f);
}

TEST_F(BlockTest, EmptyBundleRaisesNothingAndAnAwardOnlyBlockOnlyItsMusic)
{
    AllActions recorder;
    GameEvents().Execute();
    EXPECT_TRUE(recorder.log.empty());
    Read("<B><PlayAwardMusic path='win.ogg'/></B>").Execute();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"PlayAwardMusic music/win.ogg"});
}

TEST_F(BlockTest, BundlesRunFromHandlersCompleteInsideTheOuterRaise)
{
    const ReactionBlock inner = Read("<B><SetDone obj_name='inner'/><TaskList id='t'/></B>");
    const ReactionBlock outer = Read("<B><SetState obj_name='outer'/><SetDone obj_name='outer'/></B>");
    AllActions recorder;
    // The recorder subscribed first, and the expected log relies on it hearing hall.outer before
    // this handler does. The inner block raises no state change, so the handler is not entered
    // again.
    OnStateChange chain([&](const GameEvent_ChangeState& e) {
        if (e.obj_name == "hall.outer")
            inner.Execute();
    });
    outer.Execute();
    // Events are delivered at once, not queued: the outer SetState runs the whole inner block, and
    // only then does the outer SetDone follow.
    const std::vector<std::string> expected = {"SetState hall.outer", "SetDone hall.inner", "TaskList t",
                                               "SetDone hall.outer"};
    EXPECT_EQ(recorder.log, expected);
}

TEST_F(BlockTest, AHandlerMayReleaseTheBlockThatIsRunning)
{
    auto block = std::make_unique<ReactionBlock>(
        Read("<B><SetState obj_name='a'/><SetState obj_name='b'/><Destroy level_name='x'/>"
             "<PlayAwardMusic path='m.ogg'/></B>"));
    AllActions recorder;
    // The first SetState already destroys the block; the second resets an empty pointer, which
    // does nothing. Execute must therefore not depend on the block for what is left to raise, the
    // award music included.
    OnStateChange release([&](const GameEvent_ChangeState&) { block.reset(); });
    ReactionBlock* running = block.get();
    running->Execute();
    const std::vector<std::string> expected = {"SetState hall.a", "SetState hall.b", "Destroy x",
                                               "PlayAwardMusic music/m.ogg"};
    EXPECT_EQ(recorder.log, expected);
}

TEST_F(BlockTest, ReactionsThatTriggerEachOtherStopAtTheNestingLimit)
{
    // Each state change of hall.door runs the door's block again, which changes the
    // door's state twice: without a guard this never ends (and branches 2^n).
    const ReactionBlock block = Read("<B><SetState/><SetState/><Destroy level_name='x'/></B>");
    int deliveries = 0;
    OnStateChange loop([&](const GameEvent_ChangeState&) {
        ++deliveries;
        block.Execute();
    });
    AllActions recorder;
    block.Execute();
    // Each run delivers its first SetState, which starts the next run, until one goes past the
    // limit and is refused. The runs above it then stop too, without raising their second
    // SetState. With a limit of 3 that makes 3 deliveries; if they went on it would be 2 + 4 + 8 =
    // 14.
    EXPECT_EQ(deliveries, GameEvents::kMaxNesting);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_NE(gErrors[0].find("nested"), std::string::npos) << gErrors[0];
    // Destroy comes after the state changes in the fixed order, so a single hit would mean that
    // some run had carried on after the cut.
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "Destroy x"), 0)
        << "a cut-off run raises nothing more";

    // The next run starts afresh.
    gErrors.clear();
    deliveries = 0;
    const ReactionBlock calm = Read("<B><SetState obj_name='lamp'/></B>");
    // The loop handler reacts to any state change, so hall.lamp would set off the nested runs
    // again if it stayed subscribed.
    loop.UnsubscribeAll();
    recorder.log.clear();
    calm.Execute();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"SetState hall.lamp"});
    EXPECT_TRUE(gErrors.empty());
}

} // namespace
