// Reading action elements into the records of a reaction bundle.
#include <gtest/gtest.h>

#include "Events/ContentError.h"
#include "Events/GameEvents.h"
#include "tesk/core/VfsLoaderXml.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads small XML blocks through GameEvents::LoadActions and checks the records they leave, mostly
// in one list per kind of action. The ActionReading fixture supplies the owner, name prefix and
// folder that fill in missing or short values, and gathers reported content errors in gErrors. A
// sample file covers the broad case; the tests after it take defaults, number packing, name
// qualification, path checks and blocks without actions.
std::vector<std::string> gErrors;

// Copies the text, so that a message can still be compared after the call that reported it has
// returned.
void CollectError(const char* text)
{
    gErrors.emplace_back(text);
}

// Puts its own error listener in place for the length of one test. Read loads a whole block and
// ReadOne wraps loose elements in a root first, since the loader is entered through a single root
// element.
class ActionReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gErrors belongs to the whole file and outlives a fixture object, so messages of an
        // earlier test would otherwise count in this one.
        gErrors.clear();
        mPrevious = SetContentErrorListener(CollectError);
    }
    // Gives the former listener back, so that later tests in the same program do not report into
    // gErrors.
    void TearDown() override { SetContentErrorListener(mPrevious); }

    // Reads the children of the document's root element as the block of hall.door.
    GameEvents Read(const std::string& xml, bool* any = nullptr)
    {
        std::istringstream stream(xml);
        VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
        EXPECT_FALSE(ar.HasError()) << ar.ErrorText();
        GameEvents events;
        // Enters the root whatever its name is, which is why the tests can use Block, Enter or B.
        // LoadActions then works on the children and must run before the section is left.
        EXPECT_TRUE(ar.enterNextSection());
        const bool loaded = events.LoadActions(ar, kContext);
        ar.leaveSection();
        if (any)
            *any = loaded;
        return events;
    }

    // One element read on its own.
    GameEvents ReadOne(const std::string& element) { return Read("<Block>" + element + "</Block>"); }

    // The first value is the object used when a state change names none, the second the prefix put
    // before short names, the third the folder under which "Dialogs\" paths are built. With it,
    // "x" becomes "hall.x".
    static inline const ActionContext kContext{"hall.door", "hall", "locations\\shore\\hall\\"};
    ContentErrorListener mPrevious = nullptr;
};

// Returns the file's bytes unchanged. A file that cannot be opened gives an empty string, so the
// failure shows only in the checks of the caller.
std::string FileText(const char* name)
{
    // The sample reaction block lives with the reaction-block tests; the path is cut by its
    // words, as this folder has no data folder to pass through.
    const std::filesystem::path folder = std::filesystem::path(TESK_TEST_DATA_DIR).parent_path().parent_path();
    std::ifstream in(folder / "GameObjects" / "data" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ActionReading, EveryElementOfTheSampleBlockFillsItsRecord)
{
    // Starts as false, so a true afterwards can only have come from LoadActions.
    bool any = false;
    const GameEvents e = Read(FileText("reaction_block.xml"), &any);
    EXPECT_TRUE(any);
    EXPECT_TRUE(gErrors.empty());

    // The size checks before an index are ASSERTs: a missing record then ends the test instead of
    // reading past the end of the list.
    ASSERT_EQ(e.locationStates.size(), 1u);
    EXPECT_EQ(e.locationStates[0].location_name, "tower");
    EXPECT_EQ(e.locationStates[0].obj_name, "hall.lamp");
    EXPECT_EQ(e.locationStates[0].state_name, "lit");
    EXPECT_EQ(e.locationStates[0].offset, -1);

    // Without "obj_name" a state change addresses the owning object; element names
    // compare without regard to case; a name with a dot stays as written.
    ASSERT_EQ(e.states.size(), 2u);
    EXPECT_EQ(e.states[0].obj_name, "hall.door");
    EXPECT_EQ(e.states[0].state_name, "open");
    EXPECT_FLOAT_EQ(e.states[0].delay, 0.5f);
    EXPECT_EQ(e.states[1].obj_name, "cellar.hatch");
    EXPECT_EQ(e.states[1].offset, 2);

    ASSERT_EQ(e.dones.size(), 1u);
    EXPECT_EQ(e.dones[0].obj_name, "hall.door");

    // A close permission above 10 seconds becomes 0.
    ASSERT_EQ(e.containers.size(), 1u);
    EXPECT_EQ(e.containers[0].name, "hall.drawer");
    EXPECT_TRUE(e.containers[0].open);
    EXPECT_FLOAT_EQ(e.containers[0].delay, 1.0f);
    EXPECT_FLOAT_EQ(e.containers[0].close_permission_delay, 0.0f);

    ASSERT_EQ(e.jumps.size(), 2u);
    const GameEvent_JumpLevel& jump = e.jumps[0];
    EXPECT_EQ(jump.level_name, "Cottage");
    EXPECT_EQ(jump.side, 2);
    EXPECT_FALSE(jump.popup);
    EXPECT_FALSE(jump.play_jump_sound);
    EXPECT_FLOAT_EQ(jump.effect_time, 0.75f);
    EXPECT_TRUE(jump.screen_with_add);
    EXPECT_EQ(jump.effect_pos, (Fendle::TPoint<int32_t>{100, 200}));
    EXPECT_EQ(jump.effect_modify_type, 2);
    // Popup jumps share the list with plain ones, in document order, and only the popup flag tells
    // them apart.
    EXPECT_EQ(e.jumps[1].level_name, "Toolbox");
    EXPECT_TRUE(e.jumps[1].popup);
    EXPECT_TRUE(e.jumps[1].play_jump_sound);

    ASSERT_EQ(e.beltPackItems.size(), 1u);
    EXPECT_EQ(e.beltPackItems[0].do_, GameEvent_BeltPack::kAnimation);
    EXPECT_EQ(e.beltPackItems[0].id, "lantern");
    EXPECT_EQ(e.beltPackItems[0].anima_name, "glow");
    EXPECT_FLOAT_EQ(e.beltPackItems[0].play_rate, 2.0f);
    EXPECT_FLOAT_EQ(e.beltPackItems[0].delay, 3.0f);

    ASSERT_EQ(e.dialogs.size(), 1u);
    // The stored path is the context's folder, then "Dialogs\", then the path from the element,
    // all with backslashes.
    EXPECT_EQ(e.dialogs[0].path, "locations\\shore\\hall\\Dialogs\\boatman.xml");
    EXPECT_FLOAT_EQ(e.dialogs[0].delay, 1.5f);
    EXPECT_FALSE(e.dialogs[0].hide);
    EXPECT_TRUE(e.dialogs[0].dont_skip);
    EXPECT_EQ(e.dialogs[0].miss_the_text, 0);
    EXPECT_FALSE(e.dialogs[0].common_dialog);

    ASSERT_EQ(e.dialogChoiceLists.size(), 1u);
    EXPECT_EQ(e.dialogChoiceLists[0].path, "locations\\shore\\hall\\Dialogs\\boatman.xml");
    EXPECT_EQ(e.dialogChoiceLists[0].id, "ask_journal");
    EXPECT_TRUE(e.dialogChoiceLists[0].enable);

    ASSERT_EQ(e.parallaxes.size(), 1u);
    EXPECT_EQ(e.parallaxes[0].path, "parallax\\sea");
    EXPECT_EQ(e.parallaxes[0].level_name, "Shore");

    ASSERT_EQ(e.tasks.size(), 1u);
    EXPECT_EQ(e.tasks[0].id, "find_journal");
    EXPECT_FLOAT_EQ(e.tasks[0].delay, 4.0f);

    ASSERT_EQ(e.hintStates.size(), 1u);
    EXPECT_EQ(e.hintStates[0].name, "stage2");

    // Level names of skip points are not qualified; a puzzle mode without a level is the
    // owning level's.
    ASSERT_EQ(e.skipPoints.size(), 1u);
    EXPECT_EQ(e.skipPoints[0].level_name, "Torn map");
    EXPECT_FLOAT_EQ(e.skipPoints[0].delay, 0.25f);
    ASSERT_EQ(e.puzzleModes.size(), 1u);
    EXPECT_EQ(e.puzzleModes[0].level_name, "hall");
    EXPECT_TRUE(e.puzzleModes[0].skip_puzzle_button);

    ASSERT_EQ(e.photos.size(), 1u);
    EXPECT_EQ(e.photos[0].name, "hall.footprints");
    EXPECT_TRUE(e.photos[0].reset);
    EXPECT_FALSE(e.photos[0].done);

    ASSERT_EQ(e.diaryStates.size(), 1u);
    EXPECT_EQ(e.diaryStates[0].page_name, "_story.p1");
    EXPECT_EQ(e.diaryStates[0].animation, "ink");
    EXPECT_FLOAT_EQ(e.diaryStates[0].animation_time, 0.5f);
    EXPECT_EQ(e.diaryStates[0].instead, "p0");
    EXPECT_TRUE(e.diaryStates[0].open);

    ASSERT_EQ(e.decaptures.size(), 1u);
    EXPECT_EQ(e.decaptures[0].obj_name, "hall.net");
    EXPECT_FLOAT_EQ(e.decaptures[0].delay, 1.0f);
    ASSERT_EQ(e.selects.size(), 1u);
    EXPECT_EQ(e.selects[0].obj_name, "BeltPack.key");
    ASSERT_EQ(e.deselects.size(), 1u);
    EXPECT_EQ(e.deselects[0].obj_name, "hall.key");
    EXPECT_FLOAT_EQ(e.deselects[0].delay, 9.0f);

    ASSERT_EQ(e.visualModes.size(), 2u);
    EXPECT_EQ(e.visualModes[0].name, "lens");
    EXPECT_EQ(e.visualModes[0].command, 2);
    EXPECT_EQ(e.visualModes[0].text, "sweep");
    // Animation commands (2) carry their play rate in thousandths, so 1500 is a rate of 1.5.
    EXPECT_EQ(e.visualModes[0].parameter, 1500);
    EXPECT_EQ(e.visualModes[1].name, "lamp.Orb");
    EXPECT_EQ(e.visualModes[1].command, 1);
    EXPECT_EQ(e.visualModes[1].parameter, 17);

    ASSERT_EQ(e.cursorModes.size(), 1u);
    EXPECT_EQ(e.cursorModes[0].name, "gull");
    EXPECT_TRUE(e.cursorModes[0].enable);

    ASSERT_EQ(e.showHUDs.size(), 1u);
    EXPECT_TRUE(e.showHUDs[0].show);
    EXPECT_FLOAT_EQ(e.showHUDs[0].delay, 2.0f);
    EXPECT_FLOAT_EQ(e.showHUDs[0].period, 0.5f);

    ASSERT_EQ(e.hideGUIButtons.size(), 1u);
    EXPECT_EQ(e.hideGUIButtons[0].id, "hint");
    EXPECT_TRUE(e.hideGUIButtons[0].hide);

    ASSERT_EQ(e.showSGxObjs.size(), 1u);
    EXPECT_EQ(e.showSGxObjs[0].path, "scenes\\flash");

    ASSERT_EQ(e.destroys.size(), 1u);
    EXPECT_EQ(e.destroys[0].level_name, "hall.rope");

    // Two location exits merge: the later one overrides only what it names.
    EXPECT_TRUE(e.hasExit);
    EXPECT_FLOAT_EQ(e.exit.delay, 2.0f);
    EXPECT_TRUE(e.exit.show_text);
    EXPECT_FALSE(e.exit.wait_mouse_click);
}

TEST_F(ActionReading, ElementsWithoutAttributesCarryTheRecordDefaults)
{
    // JumpPopup and BeltPackItem get verbs that are not among their words, to show that a bad verb
    // still yields a record: the popup stays false and the belt action falls back to kBorn.
    const GameEvents e = ReadOne(
        "<Jump/><JumpPopup do='Open'/><BeltPackItem do='vanish'/><Dialog/><Dialog_ChoiceList/>"
        "<SetShowHUD/><LocationExit/><SetVisualMode command='change_image'/><SetContainer/>");
    ASSERT_EQ(e.jumps.size(), 2u);
    const GameEvent_JumpLevel& jump = e.jumps[0];
    EXPECT_TRUE(jump.level_name.empty());
    EXPECT_EQ(jump.side, 0);
    EXPECT_FALSE(jump.popup);
    EXPECT_TRUE(jump.play_jump_sound);
    EXPECT_FLOAT_EQ(jump.delay, 0.0f);
    EXPECT_FALSE(jump.screen_with_add);
    EXPECT_FLOAT_EQ(jump.effect_time, -1.0f);
    EXPECT_EQ(jump.effect_pos, (Fendle::TPoint<int32_t>{0, 0}));
    EXPECT_EQ(jump.effect_modify_type, 0);
    EXPECT_FALSE(e.jumps[1].popup) << "the popup verb compares exactly";

    ASSERT_EQ(e.beltPackItems.size(), 1u);
    EXPECT_EQ(e.beltPackItems[0].do_, GameEvent_BeltPack::kBorn);
    ASSERT_EQ(e.dialogs.size(), 1u);
    // With no path given, only the folder part remains.
    EXPECT_EQ(e.dialogs[0].path, "locations\\shore\\hall\\Dialogs\\");
    ASSERT_EQ(e.dialogChoiceLists.size(), 1u);
    EXPECT_TRUE(e.dialogChoiceLists[0].enable);

    ASSERT_EQ(e.showHUDs.size(), 1u);
    EXPECT_FALSE(e.showHUDs[0].show);
    EXPECT_FLOAT_EQ(e.showHUDs[0].period, 1.0f);

    EXPECT_TRUE(e.hasExit);
    EXPECT_FLOAT_EQ(e.exit.delay, 0.0f);
    EXPECT_TRUE(e.exit.wait_mouse_click);
    EXPECT_FALSE(e.exit.show_text);

    ASSERT_EQ(e.visualModes.size(), 1u);
    // Without front_z the parameter is a marker of its own and not a depth of 0, which is a value
    // front_z can produce.
    EXPECT_EQ(e.visualModes[0].parameter, GameEvent_VisualMode::kKeepDepth);

    // A container command without "open" is a content error and still yields its record; the
    // verbs that are none of their words are told with the words they may be.
    ASSERT_EQ(e.containers.size(), 1u);
    EXPECT_FALSE(e.containers[0].open);
    EXPECT_EQ(gErrors, (std::vector<std::string>{
                           "hall/gameobjects.xml, line 1: popup action \"Open\" is none of: open, close",
                           "hall/gameobjects.xml, line 1: belt action \"vanish\" is none of: born, die, "
                           "born_no_performance, animation",
                           "hall.door: ChangeContainer -> attribute 'open' is wrong"}));
}

// One integer parameter carries a different meaning for each command: added flags for 1, a rate in
// thousandths for 2, shown or hidden for 3, a depth in thousandths for 4.
TEST_F(ActionReading, VisualModeValues)
{
    struct Case {
        const char* attributes;
        int32_t command;
        int32_t parameter;
    };
    // For command 1, show gives 3, and show_linza='false' takes away 1, leaving 2. Turning the
    // flashlight off adds 16, so 3 + 16 = 19. The front image and turn_on make 12 together, and an
    // unknown word such as "dim" adds nothing. For the thousandths, a missing play_rate counts as
    // 1, 1e30 is held at the largest int32_t, and -0.0009 gives -0.9, which is cut to 0 where
    // rounding would give -1.
    const Case cases[] = {
        {"show='true'", 1, 3},
        {"show='true' show_linza='false'", 1, 2},
        {"show_front_image='true' flashlight_state='turn_on'", 1, 12},
        {"show='true' flashlight_state='turn_off'", 1, 19},
        {"flashlight_state='dim'", 1, 0},
        {"command='animation'", 2, 1000},
        {"command='animation' play_rate='-0.5'", 2, -500},
        {"command='animation' play_rate='1e30'", 2, 2147483647},
        {"command='group_show' group_name='g'", 3, 1},
        {"command='group_hide' group_name='g'", 3, 0},
        {"command='change_image' front_z='1.5'", 4, 1500},
        {"command='change_image' front_z='2.5'", 4, 2500},
        {"command='change_image' front_z='-0.0009'", 4, 0},
    };
    for (const Case& c : cases) {
        // Each row is loaded into a new GameEvents, so index 0 is that row's record; the
        // attributes are printed on failure to tell which row it was.
        const GameEvents e = ReadOne(std::string("<SetVisualMode ") + c.attributes + "/>");
        ASSERT_EQ(e.visualModes.size(), 1u) << c.attributes;
        EXPECT_EQ(e.visualModes[0].command, c.command) << c.attributes;
        EXPECT_EQ(e.visualModes[0].parameter, c.parameter) << c.attributes;
    }
}

TEST_F(ActionReading, ClosePermissionOutsideTenSecondsBecomesZero)
{
    // Both ends of the range are kept: 10 stays 10. A value outside becomes 0 and is not moved to
    // the nearest end, so 12 does not turn into 10. NaN compares false with everything, so a check
    // that only looks for "below 0 or above 10" would let it through.
    const struct {
        const char* value;
        float expected;
    } cases[] = {{"12", 0.0f}, {"-3", 0.0f}, {"10", 10.0f}, {"0", 0.0f}, {"2.5", 2.5f}, {"nan", 0.0f}};
    for (const auto& c : cases) {
        const GameEvents e =
            ReadOne(std::string("<SetContainer name='box' open='0' close_permission_delay='") + c.value + "'/>");
        ASSERT_EQ(e.containers.size(), 1u);
        EXPECT_FLOAT_EQ(e.containers[0].close_permission_delay, c.expected) << c.value;
    }
}

TEST_F(ActionReading, NamesAreQualifiedOnlyWhenShortAndPrefixed)
{
    // A dot marks a name as already qualified, so "other.lamp" gets no prefix. An absent name
    // stays empty: a select does not fall back to the owner as a state change does, and the prefix
    // is not put before an empty name.
    GameEvents e = ReadOne("<SetSelect obj_name='other.lamp'/><SetSelect/>");
    ASSERT_EQ(e.selects.size(), 2u);
    EXPECT_EQ(e.selects[0].obj_name, "other.lamp");
    EXPECT_TRUE(e.selects[1].obj_name.empty());

    // In a level trigger the default object name is the level's, which qualification
    // turns into level.level.
    std::istringstream stream("<Enter><SetState/><SetDone obj_name='x'/></Enter>");
    // The loader is set up by hand here because Read passes kContext, and this part needs a
    // context whose owner is the level itself.
    VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
    ASSERT_TRUE(ar.enterNextSection());
    GameEvents trigger;
    EXPECT_TRUE(trigger.LoadActions(ar, ActionContext{"hall", "hall", ""}));
    ASSERT_EQ(trigger.states.size(), 1u);
    // The default owner "hall" has no dot, so it is prefixed like any short name.
    EXPECT_EQ(trigger.states[0].obj_name, "hall.hall");
    EXPECT_EQ(trigger.dones[0].obj_name, "hall.x");

    // An empty prefix leaves names as written.
    std::istringstream stream2("<B><SetState obj_name='x'/></B>");
    VFS::LoaderXml ar2(stream2, tesk::vfs::Path("x.xml"));
    ASSERT_TRUE(ar2.enterNextSection());
    GameEvents plain;
    plain.LoadActions(ar2, ActionContext{"", "", ""});
    EXPECT_EQ(plain.states[0].obj_name, "x");
}

TEST_F(ActionReading, ContentPathsStayInsideTheirFolders)
{
    // Five of the six paths are refused: two climb with "..", one starts at the root, one names a
    // drive and one has an empty step. Only "sub/./d.xml" is kept, with its "." step dropped and
    // its slashes turned.
    const GameEvents e = ReadOne(
        "<Dialog path='../../../etc/passwd'/><Dialog path='/abs.xml'/><Dialog_ChoiceList path='c:x.xml'/>"
        "<ShowSGxObj path='..\\up'/><Parallax path='a//b'/><Dialog path='sub/./d.xml'/>");
    ASSERT_EQ(e.dialogs.size(), 3u);
    // A refused path counts as empty but its record is still made, so a dialog is left with the
    // bare folder, while the scene and parallax paths, which get no folder, end up empty.
    EXPECT_EQ(e.dialogs[0].path, "locations\\shore\\hall\\Dialogs\\");
    EXPECT_EQ(e.dialogs[1].path, "locations\\shore\\hall\\Dialogs\\");
    EXPECT_EQ(e.dialogs[2].path, "locations\\shore\\hall\\Dialogs\\sub\\d.xml");
    EXPECT_EQ(e.dialogChoiceLists[0].path, "locations\\shore\\hall\\Dialogs\\");
    EXPECT_TRUE(e.showSGxObjs[0].path.empty());
    EXPECT_TRUE(e.parallaxes[0].path.empty());
    // One message for each refused path, and none for the accepted one.
    EXPECT_EQ(gErrors.size(), 5u);
}

TEST_F(ActionReading, ABlockWithoutActionsReportsNone)
{
    // Starts as true, so that the false below must come from LoadActions. Sound and Whatever are
    // children of the block but give no record here, so having children is not enough to report
    // actions.
    bool any = true;
    const GameEvents e = Read("<Block><Sound path='x'/><Whatever/></Block>", &any);
    EXPECT_FALSE(any);
    EXPECT_TRUE(e.empty());
    Read("<Block/>", &any);
    EXPECT_FALSE(any);
}

} // namespace
