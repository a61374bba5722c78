// The saved records of locations, levels, objects and waiting events: what a record
// writes at its defaults, how records without an id and unknown sections are read, and
// the small operations the game uses on them.
#include "Profile/ProfileGameState.h"
#include "ProfileTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Serialize serves both directions, so it takes the record by non-const reference even when it
// only writes.
template <class Record>
std::string Save(Record& record)
{
    return SaveToXml("R", [&](VFS::IOArchive& ar) { record.Serialize(ar); });
}

// The record starts from its default constructor, so what the text does not set keeps its default.
// Whether the reading went well is not passed on: a test sees it only in the fields.
template <class Record>
Record Load(const std::string& text)
{
    Record record;
    LoadFromXml(text, "R", [&](VFS::IOArchive& ar) { record.Serialize(ar); });
    return record;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search goes on one character after the last hit, not after its end, so overlapping hits
    // count too: "aa" stands twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(LocationState, AFreshRecordWritesTagsAndEmptyCollectionsOnly)
{
    LocationState fresh;
    const std::string text = Save(fresh);
    EXPECT_NE(text.find("<R>\n"), std::string::npos) << text;
    for (const char* tag : {"<TutorialDone>0</TutorialDone>", "<HintPercent>100</HintPercent>",
                            "<SkipPuzzlePercent>0</SkipPuzzlePercent>", "<GUIButtons>0</GUIButtons>"})
        EXPECT_NE(text.find(tag), std::string::npos) << tag;
    // Nine collections write a size even when they are empty. A collection added to the record in
    // the same form changes this number, and with it the files of new profiles.
    EXPECT_EQ(Count(text, "size=\"0\""), 9u);
    // The bracket right after the name limits the hit to a tag without attributes; a longer tag
    // that ends in the same name but goes on with a size does not match.
    EXPECT_EQ(text.find("BeltPackItems>"), std::string::npos);
    EXPECT_EQ(text.find("<Levels"), std::string::npos);
    EXPECT_TRUE(fresh.restored);

    // An open popup of index 0 is written, -1 is not; a record read from a file is
    // restored even when nothing in it was there.
    LocationState popup;
    popup.OpenedPopupLevel = 0;
    EXPECT_NE(Save(popup).find("OpenedPopupLevel=\"0\""), std::string::npos);
    EXPECT_TRUE(Load<LocationState>("<R />").restored);
}

TEST(LocationState, LevelAndTaskRecordsAreKeyedByName)
{
    LocationState location(nstd::string("Shore"));
    // The first call with a name adds the record. The reference is used again below, and no other
    // level is added in between, so the test does not depend on what growing Levels does to
    // references.
    LevelState& cottage = location.GetLevelState(nstd::string("Cottage"));
    cottage.completed = true;
    // Comparing addresses shows that the second call finds the stored element itself; an equal
    // copy would pass a comparison of fields and still lose later changes.
    EXPECT_EQ(&location.GetLevelState(nstd::string("Cottage")), &location.Levels[0]);
    EXPECT_EQ(location.Levels.size(), 1u);
    location.SetTaskDone(nstd::string("t1"), true);
    // The second call for "t1" overwrites the first: one task remains, with Done back at 0.
    location.SetTaskDone(nstd::string("t1"), false);
    ASSERT_EQ(location.Tasks.size(), 1u);
    EXPECT_EQ(location.Tasks[0].Done, 0);
    cottage.AddDestroyedContainer(nstd::string("drawer"));
    // The same name reaches the list once through the held reference and once through a new
    // lookup, and is kept once.
    location.GetLevelState(nstd::string("Cottage")).AddDestroyedContainer(nstd::string("drawer"));
    EXPECT_EQ(location.Levels[0].DestroyConts.size(), 1u);
}

TEST(ObjectState, AttributesAtTheirDefaultsAreLeftOut)
{
    ObjectState object;
    object.id = "lamp";
    object.colorA = 128;
    object.x = 5.0f;  // not saved without save_pos
    std::string text = Save(object);
    EXPECT_NE(text.find("<R id=\"lamp\" Color.a=\"128\" />"), std::string::npos) << text;
    // With save_pos set, a coordinate at its default of 0 is still left out: save_pos is the last
    // attribute before the end of the element. Only the 5 set afterwards is written and read back.
    object.save_pos = true;
    object.x = 0.0f;
    text = Save(object);
    EXPECT_NE(text.find("save_pos=\"1\" />"), std::string::npos) << text;
    object.x = 5.0f;
    EXPECT_EQ(Load<ObjectState>(Save(object)).x, 5.0f);
}

// A record without an id keeps its leading attributes and does not stop the records
// after it; the walk over a record's sections ends at a name it does not hold.
TEST(LevelState, RecordsWithoutIdAndUnknownSections)
{
    LevelState level(nstd::string("Cottage"));
    level.Objs.Resize(3);
    // The middle object gets a state but no id, and stands between two named ones, so that the
    // load has to pass it to reach "c" and its link.
    level.Objs[0].id = "a";
    level.Objs[1].state = 4;
    level.Objs[2].id = "c";
    level.Objs[2].Links.push_back(LinkRecord{nstd::string("Cottage.a"), true});
    const std::string text = Save(level);
    EXPECT_NE(text.find("<Obj state=\"4\" />"), std::string::npos) << text;
    LevelState loaded = Load<LevelState>(text);
    ASSERT_EQ(loaded.Objs.size(), 3u);
    EXPECT_EQ(loaded.Objs[1].state, 4);
    EXPECT_EQ(loaded.Objs[2].id, nstd::string("c"));
    ASSERT_EQ(loaded.Objs[2].Links.size(), 1u);

    // SpyList stands before DestroyConts here, and both are read. The next document differs from
    // this one by a single element, so a different result comes from that element alone.
    const std::string shuffled =
        "<R id=\"L\"><SpyList size=\"1\"><GroupID>g</GroupID></SpyList>"
        "<DestroyConts size=\"1\"><Cont>box</Cont></DestroyConts></R>";
    LevelState reordered = Load<LevelState>(shuffled);
    ASSERT_EQ(reordered.SpyList.size(), 1u);
    ASSERT_EQ(reordered.DestroyConts.size(), 1u);

    const std::string unknown =
        "<R id=\"L\"><SpyList size=\"1\"><GroupID>g</GroupID></SpyList><Oops />"
        "<DestroyConts size=\"1\"><Cont>box</Cont></DestroyConts></R>";
    LevelState stopped = Load<LevelState>(unknown);
    // The section before <Oops /> is kept and the one after it is lost, without an error: a
    // section name the record does not know costs everything that follows it.
    EXPECT_EQ(stopped.SpyList.size(), 1u);
    EXPECT_TRUE(stopped.DestroyConts.empty());

    // A count beyond the items in the file makes no room for items that are not there.
    LevelState inflated = Load<LevelState>("<R id=\"L\"><Objs size=\"60000\"><Obj id=\"a\" /></Objs></R>");
    ASSERT_EQ(inflated.Objs.size(), 1u);
    EXPECT_EQ(inflated.Objs[0].id, nstd::string("a"));
}

TEST(SavedEvents, DefaultsOfTheSavedForms)
{
    ObjectState object;
    object.id = "o";
    GameEvent_Container close;
    close.open = false;
    // With 0 as its second value the record saves its id alone. The 3 and 4 given here are
    // dropped, and the load below gives time 0 and play_rate 1 instead, so this form does not
    // restore the whole record.
    object.Animas.push_back(GameAnimaRecord{nstd::string("idle"), 0, 3.0f, 4.0f});
    AnimaAction stop;
    stop.id = "s";
    AnimaAction play;
    play.id = "p";
    play.state = "play";
    // Unlike the records in Animas, these actions write play_rate even at its default of 1; the
    // empty state of "s" is left out.
    object.GE_Animas = {stop, play};
    const std::string text = Save(object);
    EXPECT_NE(text.find("<Anima id=\"idle\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<Anima id=\"s\" play_rate=\"1\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<Anima id=\"p\" state=\"play\" play_rate=\"1\" />"), std::string::npos) << text;
    ObjectState loaded = Load<ObjectState>(text);
    ASSERT_EQ(loaded.Animas.size(), 1u);
    EXPECT_EQ(loaded.Animas[0].time, 0.0f);
    EXPECT_EQ(loaded.Animas[0].play_rate, 1.0f);

    LevelState level(nstd::string("L"));
    GameEvent_Container open;
    open.open = true;
    // A missing open attribute means true. The closed container therefore has to write open="0",
    // while the open one, with nothing else set, writes a bare element.
    level.GE_Containers = {close, open};
    GameEvent_JumpLevel jump;
    const std::string levelText = Save(level);
    EXPECT_NE(levelText.find("<Container open=\"0\" />"), std::string::npos) << levelText;
    EXPECT_NE(levelText.find("<Container />"), std::string::npos) << levelText;
    LocationState location(nstd::string("Shore"));
    location.GE_JumpLevels = {jump};
    EXPECT_NE(Save(location).find("<JumpLevel />"), std::string::npos);
}

// The saved forms that players' files already hold: attribute names and their order stay as
// they are, and each form reads back into the record it came from.
TEST(SavedEvents, WaitingEventsKeepTheirAttributeNamesAndOrder)
{
    // The record is taken by value, so decltype(record) is a plain type that can be
    // default-constructed for the load. The two saved texts are compared, not the fields, so a
    // value the form leaves out both times goes unnoticed.
    auto form = [](auto record) {
        const std::string text = SaveToXml("R", [&](VFS::IOArchive& ar) { SavedEvents::Serialize(ar, record); });
        decltype(record) loaded;
        LoadFromXml(text, "R", [&](VFS::IOArchive& ar) { SavedEvents::Serialize(ar, loaded); });
        const std::string again = SaveToXml("R", [&](VFS::IOArchive& ar) { SavedEvents::Serialize(ar, loaded); });
        EXPECT_EQ(again, text) << "read back";
        // Cuts out the element from "<R " up to and including "/>", hence the 2 added to the
        // length; "<R />" has its "/>" at 3 and gives 5 characters. If the element is not found,
        // the whole text is returned and shows up in the failure message.
        const size_t start = text.find("<R ");
        return start == std::string::npos ? text : text.substr(start, text.find("/>", start) + 2 - start);
    };
    EXPECT_EQ(form(GameEvent_ChangeState{"Shore.door", "open", -1, 2.0f}),
              "<R obj_name=\"Shore.door\" state_name=\"open\" offset=\"-1\" delay=\"2\" />");
    EXPECT_EQ(form(GameEvent_setDone{"Shore.shell", 0.5f}), "<R obj_name=\"Shore.shell\" delay=\"0.5\" />");
    EXPECT_EQ(form(GameEvent_Decapture{"Shore.net", 1.0f}), "<R obj_name=\"Shore.net\" delay=\"1\" />");
    EXPECT_EQ(form(GameEvent_SetSelected{"BeltPack.key", 0.25f}), "<R obj_name=\"BeltPack.key\" delay=\"0.25\" />");
    EXPECT_EQ(form(GameEvent_SkipPoint{"TornMap", 1.0f}), "<R level_name=\"TornMap\" delay=\"1\" />");
    EXPECT_EQ(form(GameEvent_Container{"Cottage.drawer", false, 0.5f, 3.0f}),
              "<R container_name=\"Cottage.drawer\" open=\"0\" delay=\"0.5\" close_permission_delay=\"3\" />");
    EXPECT_EQ(form(GameEvent_LocationChageState{"LampRoom", "Lamp.beam", "on", 2}),
              "<R location=\"LampRoom\" obj_name=\"Lamp.beam\" state_name=\"on\" offset=\"2\" />");
    // The braces follow the order of the struct's members, with delay first, while the saved form
    // starts with path. Reordering the members breaks these initializers but need not touch the
    // files.
    EXPECT_EQ(form(GameEvent_Dialog{1.25f, "d1.xml", true, true, 2, true}),
              "<R path=\"d1.xml\" delay=\"1.25\" hide=\"1\" dont_skip=\"1\" miss_the_text=\"2\" common_dialog=\"1\" />");
    EXPECT_EQ(form(GameEvent_TaskList{2.0f, "light_lantern"}), "<R task=\"light_lantern\" delay=\"2\" />");
    // At their defaults only what differs from the saved defaults is written.
    EXPECT_EQ(form(GameEvent_Container{}), "<R open=\"0\" />");
    // A default container event differs from its saved default, since its open is false and a
    // missing attribute means true; a default dialog agrees with its own in everything and writes
    // no attribute.
    EXPECT_EQ(form(GameEvent_Dialog{}), "<R />");
}

TEST(ProfileGameState, LocationRecordsFollowTheGameMode)
{
    ProfileGameState state;
    // The level is added to a record that the next call does not return: in mode 0, changes made
    // through the pointer are gone at the next request.
    EXPECT_EQ(state.GetLocationState(nstd::string("Shore"))->GetLevelState(nstd::string("A")).id, nstd::string("A"));
    EXPECT_TRUE(state.GetLocationState(nstd::string("Shore"))->Levels.empty());  // mode 0: fresh each time

    state.GameMode = ProfileGameState::kModeStory;
    state.GetLocationState(nstd::string("Shore"))->CurrentLevel = 2;
    EXPECT_EQ(state.GetLocationState(nstd::string("Shore"))->CurrentLevel, 2);
    // Another name does not see the 2 left in the Shore's record; it gets a record at its
    // defaults.
    EXPECT_EQ(state.GetLocationState(nstd::string("LampRoom"))->CurrentLevel, 0);
    state.SetLocationIndex(3);
    EXPECT_EQ(state.StandartScene, 3);
    // A mode the state does not know yields a null pointer, so a caller that cannot rule this out
    // has to check before using the level.
    state.GameMode = 7;
    EXPECT_EQ(state.GetLevelState(nstd::string("Shore"), nstd::string("A")), nullptr);

    state.GameMode = ProfileGameState::kModeStory;
    // "Shore" is listed twice on purpose: after the reset two of the three entries remain and the
    // last is "Shore". Entry 0 is not looked at.
    state.StandartScenes = {nstd::string("Shore"), nstd::string("Lamp"), nstd::string("Shore")};
    state.PlayedParallaxes = {nstd::string("intro")};
    state.GuideListNum = 2;
    state.ResetLocation(nstd::string("Shore"));
    ASSERT_EQ(state.StandartScenes.size(), 2u);
    EXPECT_EQ(state.StandartScenes[1], nstd::string("Shore"));
    EXPECT_TRUE(state.PlayedParallaxes.empty());
    EXPECT_EQ(state.GuideListNum, 0);
    // The story's last request was for LampRoom, so this name comes from the reset, which leaves
    // the record under the name it was given.
    EXPECT_EQ(state.StandartLocation.name, nstd::string("Shore"));
}
