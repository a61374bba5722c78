// The find list of a hidden-object level over small level files: the order of its groups,
// the strike-through and count of a found item, the refill of a completed slot, the saved
// rows, and its objects lying in a close-up.
#include "LevelFilesTest.h"

#include <algorithm>
#include <set>

namespace {

using levelfiles::SpyObject;
using Slot = CISpyObjList::Slot;
using SlotState = CISpyObjList::SlotState;

// Builds one group of the list's file. A higher priority is listed earlier, whatever the order of
// the groups in the file. The texts are joined as they are, so names must not hold characters that
// XML needs escaped.
std::string Group(const std::string& name, int priority, const std::vector<std::string>& objects)
{
    std::string text = "<Group name=\"" + name + "\" Priority=\"" + std::to_string(priority) + "\">";
    for (const std::string& object : objects)
        text += "<Object name=\"" + object + "\"/>";
    return text + "</Group>";
}

// Sets the number of slots as rows times columns. Grid(1, 1) leaves a single slot, so further
// groups have to wait; without these properties the list has 3 x 3.
std::string Grid(int rows, int columns)
{
    return "<Properties><GUI_ISpyRow int=\"" + std::to_string(rows) + "\"/><GUI_ISpyCol int=\"" +
           std::to_string(columns) + "\"/></Properties>";
}

class FindListTest : public levelfiles::LevelFilesTest {
protected:
    void SetUp() override
    {
        LevelFilesTest::SetUp();
        // A group of several items finds its label under its name, an underscore and the number
        // left: cand with 3 left uses cand_3 and reads "3 Candles". The single item of specs uses
        // the plain key and shows no number.
        location.strings->Add("Candles", "cand_3");
        location.strings->Add("Candles", "cand_2");
        location.strings->Add("Candle", "cand_1");
        location.strings->Add("A candle", "cand");
        location.strings->Add("Spectacles", "specs");
        location.strings->Finish();
    }
    // Shows the level with a saved record, an empty one by default, and hands out its list. EXPECT
    // stands here because ASSERT needs a function without a result. The list belongs to the level,
    // so the reference must not be used after level.reset().
    CISpyObjList& ShowList(const LevelState& record = LevelState())
    {
        Show(record);
        EXPECT_NE(level->GetFindList(), nullptr);
        return *level->GetFindList();
    }
    // Reports an object done by event, with no click, so the test need not know where it lies.
    void Find(const char* name) { Ovek::GenerateEvent(GameEvent_setDone{nstd::string("room.") + name, 0.0f}); }
    // Gives the names in slot order; a slot emptied by a completed group would appear as an empty
    // string.
    static std::vector<std::string> Names(const CISpyObjList& list)
    {
        std::vector<std::string> names;
        for (const Slot& slot : list.Slots())
            names.push_back(slot.name.str());
        return names;
    }
};

TEST_F(FindListTest, GroupsComeInPriorityOrderAndTheGridTakesWhatFits)
{
    Files(SpyObject("a", 100, 100) + SpyObject("b", 200, 100) + SpyObject("c", 300, 100) + SpyObject("d", 400, 100),
          Group("low", 0, {"d"}) + Group("p5a", 5, {"a"}) + Group("one", 1, {"c"}) + Group("p5b", 5, {"b"}));
    CISpyObjList& list = ShowList();
    const std::vector<std::string> names = Names(list);
    // Stops the test when slots are missing, since the checks below index up to names[3].
    ASSERT_EQ(names.size(), 4u) << "3 x 3 slots take all four";
    // The two groups of priority 5 are compared as a set, which leaves the order between them
    // open. The groups of 1 and 0 must follow in fixed places.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2), (std::set<std::string>{"p5a", "p5b"}));
    EXPECT_EQ(names[2], "one");
    EXPECT_EQ(names[3], "low");
    for (const Slot& slot : list.Slots())
        EXPECT_EQ(slot.state, SlotState::Shown) << "the first filling shows its labels at once";
    // Only listed objects can be found.
    EXPECT_TRUE(level->FindObject("room.d")->IsEnabled());
}

TEST_F(FindListTest, GroupsThatDoNotFitWaitInTheirOrderAndUnlistedObjectsCannotBeFound)
{
    // The group "gone" has the highest priority, but its object is not in the level, so it takes
    // neither the single slot nor a place among the waiting: high (5) is shown, mid (1) and low
    // (0) wait.
    Files(SpyObject("a", 100, 100) + SpyObject("b", 200, 100) + SpyObject("c", 300, 100),
          Grid(1, 1) + Group("low", 0, {"c"}) + Group("high", 5, {"a"}) + Group("mid", 1, {"b"}) +
              Group("gone", 9, {"nowhere"}));
    CISpyObjList& list = ShowList();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"high"})) << "a group without objects is never shown";
    ASSERT_EQ(list.PendingGroups().size(), 2u);
    EXPECT_EQ(list.PendingGroups()[0].name, "mid");
    // An object becomes findable when its group is listed, so b stays disabled while mid waits.
    EXPECT_FALSE(level->FindObject("room.b")->IsEnabled());
    // A find reported for a waiting group's object changes nothing.
    Ovek::GenerateEvent(GameEvent_CISpyObj_isDone{"room.b"});
    // Gives the list frames to act on the report; without them an unchanged state would prove
    // little.
    Run(0.1f);
    EXPECT_EQ(list.Slots()[0].state, SlotState::Shown);
    EXPECT_FALSE(list.PendingGroups()[0].items[0].found);
}

TEST_F(FindListTest, AFoundItemIsStruckThroughItsCountDropsAndACompletedSlotMakesWayForTheNextGroup)
{
    // Objects that react to being named by the list ("SpyList"): only the first filling runs
    // that reaction; a group that takes an emptied slot later is listed quietly.
    auto listedObject = [](const char* name, int x) {
        const std::string plain = SpyObject(name, x, 100);
        // Cuts off the closing GameObject tag, 13 characters long, to put the reaction inside the
        // object, then adds the tag back. This relies on SpyObject ending in exactly that tag.
        return plain.substr(0, plain.size() - 13) + "<SpyList><TaskList id=\"" + name +
               " listed\"/></SpyList></GameObject>";
    };
    // Made before the list is shown, because c1's reaction runs during the first filling and would
    // otherwise go unrecorded.
    objtest::Recorder recorder;
    Files(listedObject("c1", 100) + SpyObject("c2", 200, 100) + SpyObject("c3", 300, 100) + listedObject("specs", 400),
          Grid(1, 1) + Group("cand", 2, {"c1", "c2", "c3"}) + Group("specs", 1, {"specs"}));
    CISpyObjList& list = ShowList();
    auto listed = [&recorder](const char* id) { return std::count(recorder.log.begin(), recorder.log.end(), id); };
    EXPECT_EQ(listed("c1 listed"), 1);
    // The one slot is reused in place: this same reference shows cand, then the empty slot, then
    // specs.
    const Slot& slot = list.Slots()[0];
    EXPECT_EQ(list.LabelText(slot), "3 Candles");

    leveltest::ClickAt(location, *level, 100, 100);
    EXPECT_TRUE(level->FindObject("room.c1")->IsFinished());
    EXPECT_EQ(slot.state, SlotState::JustFound) << "found";
    // Times since the click add up: just found at 0.4 s, striking through at 0.6 s, struck through
    // at 1.1 s and still at 1.9 s, shown again at 2.2 s. The count drops at that last step, not at
    // the find.
    Run(0.4f);
    EXPECT_EQ(slot.state, SlotState::JustFound);
    EXPECT_EQ(list.LabelText(slot), "3 Candles") << "the label stays while it is struck through";
    Run(0.2f);
    EXPECT_EQ(slot.state, SlotState::StrikingThrough) << "striking through";
    Run(0.5f);
    EXPECT_EQ(slot.state, SlotState::StruckThrough);
    Run(0.8f);
    EXPECT_EQ(slot.state, SlotState::StruckThrough);
    EXPECT_EQ(list.LabelText(slot), "3 Candles");
    Run(0.3f);
    EXPECT_EQ(slot.state, SlotState::Shown);
    EXPECT_EQ(list.LabelText(slot), "2 Candles") << "the count drops once the strike-through has run";

    // A second find during the strike-through starts it again.
    Find("c2");
    // After 0.6 s c2's strike-through is under way, so c3's find can be seen to set the state back
    // to JustFound.
    Run(0.6f);
    EXPECT_EQ(slot.state, SlotState::StrikingThrough);
    Find("c3");
    EXPECT_EQ(slot.state, SlotState::JustFound);
    // Counted from c3's find, not from c2's. With no item left, the slot goes from struck through
    // to fading out instead of back to Shown.
    Run(2.1f);
    EXPECT_EQ(slot.state, SlotState::Disappearing) << "complete: the label fades out";
    Run(0.8f);
    EXPECT_EQ(slot.state, SlotState::Empty);
    EXPECT_TRUE(slot.name.empty());
    // A free slot alone does not make the waiting object findable; that comes when its group takes
    // the slot, within the next 0.3 s.
    EXPECT_FALSE(level->FindObject("room.specs")->IsEnabled());
    Run(0.3f);
    EXPECT_EQ(slot.name, "specs") << "the waiting group takes the slot";
    EXPECT_EQ(listed("specs listed"), 0) << "quietly";
    EXPECT_EQ(slot.state, SlotState::Appearing) << "and fades in";
    EXPECT_EQ(list.LabelText(slot), "Spectacles");
    EXPECT_TRUE(level->FindObject("room.specs")->IsEnabled());
    EXPECT_TRUE(list.PendingGroups().empty());
    Run(1.0f);
    EXPECT_EQ(slot.state, SlotState::Shown);
}

TEST_F(FindListTest, TheSavedRowsComeBackShownEvenBeyondTheGridAndCompletedOnesStayGone)
{
    Files(SpyObject("a", 100, 100) + SpyObject("b", 200, 100) + SpyObject("c", 300, 100) + SpyObject("d", 400, 100),
          Grid(1, 1) + Group("ga", 3, {"a"}) + Group("gb", 2, {"b"}) + Group("gc", 1, {"c"}) + Group("gd", 0, {"d"}));
    {
        // The writing side first: the single slot holds ga, the highest priority, and the saved
        // rows name the group shown, not the three that wait.
        ShowList();
        level->SaveState(false);
        const LevelState* saved = Game().GetLevelState("bay", "room");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->SpyList, (tesk::vector<nstd::string>{"ga"}));
        // The first level is taken off the manager and released before a second one is made under
        // the same name.
        manager.RemoveAllWidgets(false, false);
        level.reset();
    }
    LevelState record("room");
    // Neither name is the group that priority would choose for the single slot, so gb can only be
    // shown because of the record.
    record.SpyList = {"gc", "gb"};
    LevelDesc desc = leveltest::Desc("room");
    desc.i_spy = true;
    // Built step by step instead of through ShowList, because c has to be finished after the
    // record is restored and before ArrangeGroups decides which groups still have something to
    // find.
    level = leveltest::FinishedLevel(location, desc);
    level->RestoreState(record);
    level->FindObject("room.c")->Finish();  // found in the saved game
    CISpyObjList& list = *level->GetFindList();
    list.ArrangeGroups();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"gb"})) << "gc is complete, gb comes back though the grid is full";
    EXPECT_EQ(list.Slots()[0].state, SlotState::Shown);
    EXPECT_TRUE(level->FindObject("room.b")->IsEnabled());
    // ga and gd wait; gc is neither shown nor waiting, as its one object is done. ga leads with
    // priority 3, but does not displace the restored gb with 2.
    ASSERT_EQ(list.PendingGroups().size(), 2u);
    EXPECT_EQ(list.PendingGroups()[0].name, "ga");
}

TEST_F(FindListTest, AnObjectInAClosedCloseUpIsNotFindableAndItsTrailStartsAtTheCloseUpsCorner)
{
    // The close-up's top-left corner is (412, 284); the coin lies at (50, 50) inside it.
    Files("<GameObject name=\"lid\" type=\"ClickObj\"><Collision><CollisionRect center=\"100 600\" wh=\"40 40\"/>"
          "</Collision><MouseUp><SetContainer name=\"box\" open=\"true\"/></MouseUp></GameObject>"
          "<Container name=\"box\" rect=\"512 384 200 200\"><Object name=\"coin\"/></Container>" +
              SpyObject("coin", 50, 50),
          Group("coin", 0, {"coin"}));
    CISpyObjList& list = ShowList();
    // The colour follows the close-up: complex while the coin's box is shut, ordinary once the box
    // is open and its zoom is over.
    Run(0.1f);
    EXPECT_EQ(list.Slots()[0].colour, list.ComplexColour()) << "hidden in a closed close-up";
    leveltest::ClickAt(location, *level, 100, 600);
    ASSERT_TRUE(level->HasOpenContainer());
    Run(0.5f);
    EXPECT_EQ(list.Slots()[0].colour, list.OrdinaryColour());
    // The coin's (50, 50) inside the box is 412 + 50, 284 + 50 on the screen.
    ClickScreen(462, 334);
    GameObject* coin = level->FindObject("room.coin");
    ASSERT_TRUE(coin->IsFinished());
    const CISpyObjList::Flight& flight = list.Slots()[0].flights[0];
    // The coin's own position is in the close-up's frame, so the corner is added to get screen
    // coordinates. Without it the trail would start 412 too far left and 284 too high.
    EXPECT_EQ(flight.start.x, coin->GetPos().x + 412.0f);
    EXPECT_EQ(flight.start.y, coin->GetPos().y + 284.0f);
    EXPECT_EQ(list.Slots()[0].state, SlotState::JustFound);
}

} // namespace

namespace {

TEST_F(FindListTest, TheFilesLayoutOverridesTheDefaultsAndAMissingFileLeavesTheListEmpty)
{
    // Four of the five values are short or malformed: a point without y, a number with a
    // hexadecimal digit, one in neither notation, and a colour with two of its four channels.
    Files(SpyObject("a", 100, 100),
          "<Properties><GUI_ISPY_StartPos point=\"40\"/><GUI_ISPY_DX int=\"1A\"/><GUI_ISpyRow int=\"zz\"/>"
          "<GUI_ISpyCol int=\"2\"/><GUI_ISpyOrdinaryColor rect=\"10,20\"/></Properties>" +
              Group("a", 0, {"a"}));
    CISpyObjList& list = ShowList();
    // Missing parts are treated differently by kind: a point's becomes 0, while a colour's keeps
    // its default, here 226 for blue and 255 for alpha.
    EXPECT_EQ(list.StartPosition(), Fendle::TPoint<int>(40, 0)) << "a value not given counts as 0";
    // 1A is no decimal number, so it is read as 16 + 10 = 26.
    EXPECT_EQ(list.ColumnWidth(), 0x1A) << "not decimal: hexadecimal";
    EXPECT_EQ(list.Rows(), 3) << "neither: unchanged";
    EXPECT_EQ(list.Columns(), 2);
    EXPECT_EQ(list.OrdinaryColour(), Ovek::Color(10, 20, 226, 255)) << "channels not given keep their value";

    // From here on "list" belongs to a level about to be replaced, so the checks below ask the new
    // level for its own.
    manager.RemoveAllWidgets(false, false);
    // Writes objects for a second level but no list file. Mount comes after the writing, so that
    // the new file is there when the level is made.
    Write("locations/bay/other/gameobjects.xml", "<Scene><GameObjects>" + SpyObject("b", 10, 10) + "</GameObjects></Scene>");
    Mount();
    LevelDesc desc = leveltest::Desc("other");
    // Still declared a hidden-object level, so it gets a list object, though one without groups.
    desc.i_spy = true;
    level = leveltest::FinishedLevel(location, desc);
    level->RestoreState(LevelState("other"));
    ASSERT_NE(level->GetFindList(), nullptr);
    level->GetFindList()->ArrangeGroups();
    EXPECT_TRUE(level->GetFindList()->Slots().empty());
    EXPECT_FALSE(level->FindObject("other.b")->IsEnabled()) << "nothing listed, nothing findable";
}

} // namespace
