// The hint search over a location of stand-in levels: targets in the current level, through
// jump objects and belt items, inside popups, puzzles, the story hint state and nothing at all;
// and the two list operations on hint points.
#include "Hints/HintSearch.h"
#include "Source/GameObjects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using objtest::ReadObject;
using objtest::TestLevel;

// Runs the hint search against a scripted location and compares what it does with the expected
// text. A test fills levels with points, jump objects, belt items or a story state, then calls
// Use, which builds a new search and asks it for one hint. The search reads the location through
// the host interface; pointers and closed popups come back in the location's log, while spent
// hints and dialogs are heard on the event bus. Both records grow until a test clears them. The
// last two tests call the operations on points directly, without a location.
HintPointPtr Point(const char* name, int32_t kind, int32_t priority = 0, bool dontWaste = false)
{
    HintPointPtr point(new HintPoint);
    point->name = name;
    point->kind = kind;
    point->priority = priority;
    point->dontWasteHint = dontWaste;
    point->rect = Fendle::TRect<float>(100, 100, 20, 20);
    return point;
}

// Joins name and kind, as in "b/3", so one comparison checks which points remain, their order and
// their kind.
std::vector<std::string> Names(const HintPointList& points)
{
    std::vector<std::string> names;
    for (const HintPointPtr& point : points)
        names.push_back(point->name.str() + "/" + std::to_string(point->kind));
    return names;
}

// Heard on the bus: hint charges and dialogs.
class Heard : public Ovek::Subscriber<GameEvent_Button>, public Ovek::Subscriber<GameEvent_Dialog> {
public:
    Heard()
    {
        Ovek::Generator<GameEvent_Button>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_Dialog>::Instance().Subscribe(this, 0);
    }
    // A charged hint is heard as "hint spent", the id followed by the state, so an empty list also
    // proves that nothing was charged.
    void OnEvent(GameEvent_Button& event) override { said.push_back(event.id.str() + " " + event.state.str()); }
    void OnEvent(GameEvent_Dialog& event) override
    {
        said.push_back("dialog " + event.path.str() + (event.common_dialog ? " common" : ""));
    }
    std::vector<std::string> said;
};

// A location of levels given by their points and their objects.
class Location : public HintSearchHost {
public:
    struct Level {
        bool popup = false;
        bool puzzle = false;
        HintPointList points;  // what the level's objects would give
        std::vector<GameObjectPtr> objects;
        std::unique_ptr<TestLevel> owner;
    };

    // Call it once per name: a second call would replace the owner that objects were read with and
    // list the name twice. The returned reference stays good while more levels are added, since
    // map entries do not move.
    Level& Add(const std::string& name)
    {
        Level& level = levels[name];
        level.owner = std::make_unique<TestLevel>();
        level.owner->name = name.c_str();
        order.push_back(name);
        return level;
    }
    // An object of the level whose click jumps to another level.
    void AddJump(const std::string& from, const char* object, const char* to, int x = 300)
    {
        // The level must have been added before, because the object is read with its owner. An
        // unknown name would create an entry here without one.
        Level& level = levels[from];
        // For "shore", "path", "cottage" this gives an object "path" with a 40 by 40 collision box
        // centred at 300, 300 whose click jumps to the cottage; the search reports it as
        // "shore.path".
        GameObjectPtr door = ReadObject("<GameObject name=\"" + std::string(object) +
                                            "\"><Collision><CollisionRect center=\"" + std::to_string(x) +
                                            " 300\" wh=\"40 40\"/></Collision><MouseUp><Jump level_name=\"" +
                                            std::string(to) + "\"/></MouseUp></GameObject>",
                                        *level.owner);
        door->ResetToFirstState();
        level.objects.push_back(door);
    }

    // An open popup counts as the current level, while the ordinary level behind it stays
    // available from the next method.
    nstd::string GetCurrentLevel() override { return popupOpen.empty() ? shown : popupOpen; }
    nstd::string GetShownOrdinaryLevel() override { return shown; }
    tesk::vector<nstd::string> GetLevelNames() override
    {
        tesk::vector<nstd::string> names;
        // Follows the order of adding; the map itself would give attic, cottage, shore.
        for (const std::string& name : order)
            names.push_back(name.c_str());
        return names;
    }
    bool IsPopup(const nstd::string& level) override { return Find(level).popup; }
    bool IsPuzzleMode(const nstd::string& level) override { return Find(level).puzzle; }
    bool IsFindListLevel(const nstd::string&) override { return false; }
    nstd::string GetLevelFolder(const nstd::string& level) override { return "locations\\bay\\" + level + "\\"; }
    tesk::vector<GameObject*> GetObjects(const nstd::string& level) override
    {
        tesk::vector<GameObject*> objects;
        // The caller gets bare pointers; the level keeps the objects alive.
        for (const GameObjectPtr& object : Find(level).objects)
            objects.push_back(object.get());
        return objects;
    }
    tesk::vector<GameObject*> GetBlockers(const nstd::string&) override { return {}; }
    void CollectHintPoints(const nstd::string& level, HintPointList& points, HintSearchContext context) override
    {
        for (const HintPointPtr& point : Find(level).points) {
            const bool named = point->kind == HintPoint::kNamed;
            // A named point is given only if the context asks for named points and lists its full
            // name, such as "shore.boatman". Points of other kinds depend on itemPoints alone.
            if (named ? context.namedPoints && context.objectNames.count(point->name) != 0 : context.itemPoints)
                points.push_back(point);
        }
    }
    bool HasBelt() override { return !belt.empty(); }
    tesk::vector<BeltItem> GetBeltItems() override { return belt; }
    int GetBeltSlotWidth() override { return 64; }
    bool IsBeltItemInView(const nstd::string&) override { return true; }
    // With no scrolling time, and every item reported in view, a pointer at a belt item is
    // expected without delay.
    float ScrollBeltToItem(const nstd::string&) override { return 0.0f; }
    bool HasHintState() override { return hasState; }
    nstd::string GetHintStateLevel() override { return stateLevel; }
    tesk::vector<nstd::string> GetHintStateObjects() override { return stateObjects; }
    tesk::vector<nstd::string> GetHintStateDialogs() override { return stateDialogs; }
    bool HintStateSpendsHint() override { return stateSpends; }
    void ClosePopup() override
    {
        // Logged before the name is cleared, or the entry would lose it. From the next line on,
        // the current level is the ordinary one again.
        log.push_back("close popup " + popupOpen.str());
        popupOpen = "";
    }
    void ShowPointer(const HintPointPtr& point, bool) override
    {
        // The delay is written in whole tenths of a second, so 0.7 s reads "after 7".
        log.push_back("point at " + point->name.str() + "/" + std::to_string(point->kind) + " after " +
                      std::to_string(int(point->delay * 10)));
    }
    void CloseOtherContainers(const nstd::string&, const tesk::vector<nstd::string>&) override {}

    Level& Find(const nstd::string& name)
    {
        auto found = levels.find(name.str());
        // An unknown name yields the shared empty level, with no points, objects or popup flag,
        // and leaves the map unchanged. Tests that set up a level go through the map, since
        // writing to the shared one would change the answer for each unknown name.
        return found != levels.end() ? found->second : none;
    }

    std::map<std::string, Level> levels;
    std::vector<std::string> order;
    Level none;
    nstd::string shown = "shore";
    nstd::string popupOpen;
    tesk::vector<BeltItem> belt;
    bool hasState = false;
    nstd::string stateLevel;
    tesk::vector<nstd::string> stateObjects, stateDialogs;
    bool stateSpends = true;
    std::vector<std::string> log;
};

class HintSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        location.Add("shore");
        location.Add("cottage");
        location.Add("attic");
    }
    void Use()
    {
        // A new search each time, so a second call in one test depends only on the location as it
        // stands then.
        HintSearch search(location);
        search.UseHint();
    }

    objtest::ErrorWatch errors;
    Location location;
    Heard heard;
};

TEST_F(HintSearchTest, ATargetInTheLevelIsShownAndSpendsTheHintUnlessItSaysNot)
{
    // The gull is a named point and no story state asks for it, so the host's filter holds it back
    // and the shell is the one shown.
    location.levels["shore"].points = {Point("shore.shell", HintPoint::kItem), Point("shore.gull", HintPoint::kNamed)};
    Use();
    EXPECT_EQ(location.log, (std::vector<std::string>{"point at shore.shell/3 after 0"}));
    EXPECT_EQ(heard.said, (std::vector<std::string>{"hint spent"}));

    location.log.clear();
    heard.said.clear();
    location.levels["shore"].points = {Point("shore.shell", HintPoint::kItem, 0, true)};
    Use();
    EXPECT_EQ(location.log.size(), 1u);
    EXPECT_TRUE(heard.said.empty()) << "a point that does not waste the hint";
}

TEST_F(HintSearchTest, ATargetTwoJumpsAwayPointsAtTheFirstJumpObject)
{
    location.AddJump("shore", "path", "cottage");
    location.AddJump("cottage", "stairs", "attic");
    // The only target lies behind both jumps: path leads from the shore to the cottage, stairs
    // from there to the attic. The pointer marks the first object the player has to click, with
    // kind 1 for a jump.
    location.levels["attic"].points = {Point("attic.map", HintPoint::kItem)};
    Use();
    EXPECT_EQ(location.log, (std::vector<std::string>{"point at shore.path/1 after 0"}));
    EXPECT_TRUE(heard.said.empty()) << "a hint that leads elsewhere is not spent";
}

TEST_F(HintSearchTest, TheNearestWayWinsABeltItemOverTwoJumps)
{
    location.Add("toolbox").popup = true;
    location.levels["toolbox"].points = {Point("toolbox.wick", HintPoint::kItem)};
    location.levels["attic"].points = {Point("attic.wick", HintPoint::kItem)};
    location.AddJump("shore", "path", "cottage");
    location.AddJump("cottage", "stairs", "attic");
    // The lantern opens nothing, while the box opens the toolbox popup with a wick one step away.
    // The attic's wick needs two jumps, so the box wins and is reported as an item, kind 3.
    location.belt = {{"lantern", "", 200, 700}, {"box", "toolbox", 264.7f, 700}};
    Use();
    EXPECT_EQ(location.log, (std::vector<std::string>{"point at BeltPack.box/3 after 0"}));
}

TEST_F(HintSearchTest, APopupWithNothingClosesAndPointsBehindItLater)
{
    location.Add("toolbox").popup = true;
    location.popupOpen = "toolbox";
    location.levels["shore"].points = {Point("shore.rope", HintPoint::kTwoPoints)};
    Use();
    // The order matters: the popup closes first, then the shore's point is shown 0.7 s later.
    EXPECT_EQ(location.log, (std::vector<std::string>{"close popup toolbox", "point at shore.rope/4 after 7"}));
}

TEST_F(HintSearchTest, PuzzlesStoryStatesAndNothingAtAll)
{
    // A level in puzzle mode plays its opening dialog again.
    location.levels["shore"].puzzle = true;
    Use();
    // The path is the level's folder followed by the dialog's own part. The exact list also shows
    // that replaying the dialog charges nothing.
    EXPECT_EQ(heard.said, (std::vector<std::string>{"dialog locations\\bay\\shore\\Dialogs/dialog_begin.xml"}));
    location.levels["shore"].puzzle = false;

    // Nothing anywhere: the common dialog, and nothing is spent.
    heard.said.clear();
    Use();
    EXPECT_EQ(heard.said, (std::vector<std::string>{"dialog ./locations/!CommonDialogs/hint_normal_levels.xml common"}));

    // The story state points at its character and plays its dialogs.
    heard.said.clear();
    location.hasState = true;
    location.stateLevel = "shore";
    // The state gives the bare object name, while the point carries its level too, as
    // "shore.boatman"; the search has to join the two for the host's filter to let it through.
    location.stateObjects = {"boatman"};
    location.stateDialogs = {"locations\\bay\\talk.xml"};
    location.levels["shore"].points = {Point("shore.boatman", HintPoint::kNamed)};
    Use();
    EXPECT_EQ(heard.said, (std::vector<std::string>{"dialog locations\\bay\\talk.xml", "hint spent"}));
    // The log has not been cleared since the test began, so this also shows that the puzzle and
    // the empty search pointed at nothing.
    EXPECT_EQ(location.log, (std::vector<std::string>{"point at shore.boatman/2 after 0"}));

    // A state whose character is elsewhere: the pointer leads there, no dialog, nothing spent.
    heard.said.clear();
    location.log.clear();
    location.stateLevel = "cottage";
    // Without this the shore would still hold a boatman's point, and the case is about a character
    // who is found only in the cottage.
    location.levels["shore"].points.clear();
    location.levels["cottage"].points = {Point("cottage.boatman", HintPoint::kNamed)};
    location.AddJump("shore", "path", "cottage");
    Use();
    EXPECT_TRUE(heard.said.empty());
    EXPECT_EQ(location.log, (std::vector<std::string>{"point at shore.path/1 after 0"}));
}

TEST_F(HintSearchTest, PointsOfNegativePriorityShowNothing)
{
    // The shell has the higher priority of the two, -1 against -3, yet being highest is not enough
    // below zero. The common dialog stays silent too, unlike in a location with no points at all.
    location.levels["shore"].points = {Point("shore.shell", HintPoint::kItem, -1),
                                       Point("shore.anchor", HintPoint::kItem, -3)};
    Use();
    EXPECT_TRUE(location.log.empty());
    EXPECT_TRUE(heard.said.empty()) << "nothing shown, nothing spent";
}

TEST(HintPointListsTest, TopPriorityAndMerging)
{
    HintPointList points = {Point("a", 3, 2), Point("b", 3, 5), Point("c", 3, 5), Point("d", 3, 1)};
    // The highest priority is 5, and both points that have it stay, in their old order.
    FilterTopPriorityHintPoints(points);
    EXPECT_EQ(Names(points), (std::vector<std::string>{"b/3", "c/3"}));

    HintPointList kept = {Point("Q", 3), Point("P", 1)};
    // The kept list takes on the new set: Q is not in it and goes, P is replaced by its new
    // version of kind 2, and R, not known before, comes ahead of P.
    MergeHintPoints({Point("P", 2), Point("R", 4)}, kept);
    EXPECT_EQ(Names(kept), (std::vector<std::string>{"R/4", "P/2"}));
    // Merging an empty set leaves nothing, since a kept point survives only if the new set names
    // it too.
    MergeHintPoints({}, kept);
    EXPECT_TRUE(kept.empty());
}

TEST(HintPointListsTest, TwoPointTargetsTakeTheirItemsPriorityAndNames)
{
    boost::intrusive_ptr<TwoHintPoints> two(new TwoHintPoints);
    two->name = "shore.door";
    two->secondName = "BeltPack.key";
    two->priority = 1;
    two->closeUps = {"shore.box"};
    // Until its second point is found by secondName, a two-point target cannot be used.
    EXPECT_FALSE(two->IsValid());
    HintPointPtr key = Point("BeltPack.key", HintPoint::kItem, 3);
    key->closeUps = {"shore.box", "shore.chest"};
    boost::intrusive_ptr<TwoHintPoints> other(new TwoHintPoints);
    other->name = "BeltPack.key";  // never linked: another two-point target
    // The two-point target comes first in the list and has the wanted name, so a match by name
    // alone would stop there; the search has to go on to the plain item at the end.
    two->ResolveLinked({HintPointPtr(other), Point("shore.cup", 3), key});
    EXPECT_TRUE(two->IsValid());
    EXPECT_EQ(two->GetPriority(), 3) << "the higher of the two";
    tesk::vector<nstd::string> names;
    two->CollectNames(names);
    // One close-up of its own and two of the item's make three, but "shore.box" is in both and is
    // listed once.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "shore.chest");
}

} // namespace
