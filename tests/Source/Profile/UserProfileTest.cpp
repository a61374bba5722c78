// The signed profile file: a new profile's document, the signature over integers but not
// floats, the version check and round trips of every saved collection.
#include "Profile/ProfileSignature.h"
#include "Profile/UserProfile.h"
#include "ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

namespace {

// The result of Serialize is dropped when writing; a save that went wrong shows in the text.
std::string SaveProfile(UserProfile& profile)
{
    return SaveToXml("Profile", [&](VFS::IOArchive& ar) { profile.Serialize(ar); });
}

bool LoadProfile(const std::string& text, UserProfile& profile)
{
    // Starts as false, so that a text whose reading never reaches Serialize counts as refused.
    bool ok = false;
    LoadFromXml(text, "Profile", [&](VFS::IOArchive& ar) { ok = profile.Serialize(ar); });
    return ok;
}

std::string ReadFixture(const char* name)
{
    // Binary mode keeps the line ends as they are, since the text is compared byte for byte. A
    // file that cannot be opened gives an empty string, and the comparison then fails.
    std::ifstream in(std::string(TESK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Changes the first occurrence only, in a copy, so one saved text can serve several edits. A text
// that is not found fails the test; without that, a load of the unedited file would pass for a
// load of an edited one.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// The whole file of a player created a moment ago, compared with a document checked by hand.
TEST(UserProfile, NewProfileFileIsTheGoldenDocument)
{
    UserProfile profile(nstd::string("Ann"));
    const std::string text = SaveProfile(profile);
    // Spaces, line ends and the order of tags count as well. The values listed next are checked
    // apart from the fixture, so replacing the fixture with a new save does not let a changed
    // default slip through.
    EXPECT_EQ(text, ReadFixture("NewProfile.xml"));
    for (const char* expected : {"<SoundVolume>100</SoundVolume>", "<MusicVolume>50</MusicVolume>",
                                 "<FirstStart>1</FirstStart>", "<InGameTime>0</InGameTime>",
                                 "<Difficulty>-1</Difficulty>", "<AutoHideBeltpack>1</AutoHideBeltpack>",
                                 "<HintPercent>100</HintPercent>", "<Version>53</Version>"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_EQ(text.find("<BeltPackItems"), std::string::npos);
    // The location records of a new profile have no name yet, and an empty name writes no
    // attribute.
    EXPECT_EQ(text.find("name="), std::string::npos);
}

// The digest starts with the key and takes the values as little-endian bytes: a record of
// known values gives the MD5 computed here from the bytes the dump must produce.
TEST(UserProfile, SignatureIsTheDigestOfKeyAndValueBytes)
{
    UserProfile profile(nstd::string("Al"));
    const nstd::string signature = profile.ComputeSignature();
    // MD5 gives 16 bytes, and each is written as two hex digits.
    ASSERT_EQ(signature.size(), 32u);

    // The key goes in as bare characters with no length before it, unlike the player's name below.
    std::string bytes = ProfileSignature::kDefaultKey;
    // Lowest byte first: 53 gives 35 00 00 00. The cast to unsigned makes the shift of a negative
    // number well defined, so -1 gives FF FF FF FF.
    auto int32 = [&](int v) { for (int i = 0; i < 4; ++i) bytes.push_back(char((unsigned(v) >> (8 * i)) & 0xFF)); };
    auto u16 = [&](unsigned v) { bytes.push_back(char(v & 0xFF)); bytes.push_back(char(v >> 8)); };
    auto flag = [&](bool v) { bytes.push_back(v ? 1 : 0); };
    int32(53);
    // A string is its length in two bytes and then its characters, without a closing zero: 02 00
    // 41 6C for "Al".
    u16(2); bytes += "Al";
    // Music volume, then sound volume. These take two bytes each, where the other integers here
    // take four.
    u16(50); u16(100);
    flag(true); flag(false); flag(false); flag(false);  // cursors, full screen, aspect, mute
    int32(0); flag(true);                               // play time, first start
    // The -1 is the Difficulty of a profile that has not chosen one. The order of these calls is
    // the order of the dump: swapping two unequal values changes the digest even though the set of
    // values is the same.
    flag(false); int32(-1); flag(true); int32(0); int32(0); int32(0);
    // Both location records are in the digest although neither has been played. Each adds 49
    // bytes: one flag, three integers and nine counts of 0. An empty collection is signed by its
    // count, so it cannot simply be skipped.
    for (int location = 0; location < 2; ++location) {
        // Tags, then nine empty collections: the unnamed record has no belt, levels or tasks.
        flag(false); int32(100); int32(0); int32(0);
        for (int c = 0; c < 9; ++c)
            int32(0);
    }
    // Four more empty collections close the dump, which comes to 153 bytes after the key.
    for (int c = 0; c < 4; ++c)
        int32(0);
    unsigned char sum[16];
    mbedtls_md5_context md5;
    mbedtls_md5_init(&md5);
    mbedtls_md5_starts_ret(&md5);
    mbedtls_md5_update_ret(&md5, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    mbedtls_md5_finish_ret(&md5, sum);
    mbedtls_md5_free(&md5);
    std::string hex;
    for (unsigned char b : sum) {
        // The low half of each byte comes first, the reverse of the usual notation: 0x1F is
        // written "f1". A digest printed by an ordinary MD5 tool has to have each pair swapped
        // before it matches.
        hex.push_back("0123456789abcdef"[b & 0xF]);
        hex.push_back("0123456789abcdef"[b >> 4]);
    }
    EXPECT_EQ(signature.str(), hex);
}

TEST(UserProfile, IntegersAreSignedFloatsAreNotAndTheVersionIsChecked)
{
    UserProfile profile(nstd::string("Bo"));
    // The mode has to be set before the location is asked for. In mode 0 the record would be a
    // fresh one each time, and the GUIHidingTime set below would not reach the file.
    profile.gameState.GameMode = ProfileGameState::kModeStory;
    LocationState* location = profile.gameState.GetLocationState(nstd::string("Shore"));
    location->GUIHidingTime = 2.5f;
    const std::string text = SaveProfile(profile);
    UserProfile copy;
    // The unedited text has to load first; otherwise the refusals below would prove nothing about
    // the edits.
    ASSERT_TRUE(LoadProfile(text, copy));

    UserProfile tamperedFloat;
    EXPECT_TRUE(LoadProfile(Replace(text, "GUIHidingTime=\"2.5\"", "GUIHidingTime=\"9\""), tamperedFloat));
    // The edited value is taken over as it stands: the digest does not cover it, so the load has
    // no sign of the change.
    EXPECT_FLOAT_EQ(tamperedFloat.gameState.StandartLocation.GUIHidingTime, 9.0f);

    UserProfile tamperedInt;
    EXPECT_FALSE(LoadProfile(Replace(text, "<Difficulty>-1</Difficulty>", "<Difficulty>1</Difficulty>"), tamperedInt));
    UserProfile tamperedName;
    EXPECT_FALSE(LoadProfile(Replace(text, "<Name>Bo</Name>", "<Name>Bob</Name>"), tamperedName));
    // The version is also the first value in the digest, so this edit fails the signature as well
    // as the version check; the test does not tell which of the two refused it.
    UserProfile otherVersion;
    EXPECT_FALSE(LoadProfile(Replace(text, "<Version>53</Version>", "<Version>52</Version>"), otherVersion));
    UserProfile missingTag;
    // Mute is 0 here and false in a new profile, so falling back to the default would change no
    // value. The load is refused because the tag itself is absent.
    EXPECT_FALSE(LoadProfile(Replace(text, "<Mute>0</Mute>", ""), missingTag));
}

// A name with bytes outside ASCII and the characters XML reserves comes back unchanged.
TEST(UserProfile, NamesTravelByteForByte)
{
    // A hex escape runs on over every hex digit that follows. Here it ends at the "r"; before a
    // letter from a to f the literal would have to be split.
    UserProfile profile(nstd::string("J\xC3\xBCrgen <&> \"Q\""));
    const std::string text = SaveProfile(profile);
    UserProfile copy;
    ASSERT_TRUE(LoadProfile(text, copy));
    EXPECT_EQ(copy.options.Name, profile.options.Name);
}

// Every saved collection, filled with values away from their defaults, survives a save
// and a load: saving the loaded profile gives the same bytes, and the collection is there.
TEST(UserProfile, EveryCollectionRoundTrips)
{
    // The return type is spelled out because a lambda would otherwise return a copy, and the cases
    // would fill a record that is thrown away. Repeated calls give the same Shore record, so a
    // case may call this several times.
    auto story = [](UserProfile& p) -> LocationState& {
        p.gameState.GameMode = ProfileGameState::kModeStory;
        LocationState& l = *p.gameState.GetLocationState(nstd::string("Shore"));
        return l;
    };
    auto level = [&](UserProfile& p) -> LevelState& { return story(p).GetLevelState(nstd::string("Cottage")); };
    // Unlike the two helpers above, each call appends another object. A case that calls it twice
    // fills two objects of the same id, not one object twice.
    auto object = [&](UserProfile& p) -> ObjectState& {
        LevelState& l = level(p);
        l.Objs.push_back(ObjectState());
        l.Objs.back().id = "drawer";
        return l.Objs.back();
    };
    // The expected text has to stand in the first save. It shows that the filled values reached
    // the file, which comparing two saves cannot show when both leave them out.
    struct Case {
        const char* name;
        std::function<void(UserProfile&)> fill;
        const char* expected;
    };
    const Case cases[] = {
        {"location fields", [&](UserProfile& p) {
             LocationState& l = story(p);
             l.TutorialDone = true; l.OrbIsActive = true; l.ShowHUD = false; l.GUIHidingTime = 1.5f;
             l.CurrentLevel = 2; l.LevelToGo = "Toolbox"; l.HintState = "stage2"; l.HintPercent = 40;
             // The belt is saved as a count followed by pairs, so two items become "2 3 1 5 -2".
             l.SkipPuzzlePercent = 70; l.GUIButtons = {1, 0, 1}; l.BeltPackItems = {{3, 1}, {5, -2}};
             l.PreCompleted = true; l.LE_Delay = 0.5f; l.LE_MC = false; l.LE_ShT = true;
             // Popup 0 is a real value here, as -1 is the one that is not written.
             l.OpenedPopupLevel = 0; l.BeltPackItemBorning = "lantern";
         }, "<BeltPackItems>2 3 1 5 -2</BeltPackItems>"},
        {"Photos", [&](UserProfile& p) { story(p).Photos = {nstd::string("0/photo1.png")}; }, "<Photos size=\"1\">"},
        {"Tasks", [&](UserProfile& p) { story(p).SetTaskDone(nstd::string("find_journal"), true); }, "<Tasks size=\"1\">"},
        {"LocStates", [&](UserProfile& p) {
             GameEvent_LocationChageState e; e.location_name = "LampRoom"; e.obj_name = "Lamp.beam";
             e.state_name = "on"; e.offset = 2; story(p).LocStates.push_back(e);
         }, "<LState location=\"LampRoom\""},
        {"DialogChoiceLists", [&](UserProfile& p) {
             DialogChoiceListRecord r; r.path = "Dialogs\\boatman"; r.Lines = {{nstd::string("ask"), false}, {nstd::string("bye"), true}};
             story(p).DialogChoiceLists.push_back(r);
         }, "<Line id=\"ask\" enable=\"0\" />"},
        {"GE_Dialogs and DialogList", [&](UserProfile& p) {
             GameEvent_Dialog d; d.path = "Dialogs\\d1"; d.delay = 1.25f; d.hide = true; d.dont_skip = true;
             d.miss_the_text = 2; d.common_dialog = true;
             // The second dialog is left at its defaults and saves as an element without
             // attributes; it still has to count as an entry and come back as one.
             story(p).GE_Dialogs.push_back(d); story(p).DialogList.push_back(d); story(p).DialogList.push_back(GameEvent_Dialog());
         }, "<DialogList size=\"2\">"},
        {"GE_JumpLevels", [&](UserProfile& p) {
             GameEvent_JumpLevel j; j.level_name = "Boathouse"; j.side = 3; j.popup = true; j.play_jump_sound = false;
             j.delay = 0.75f; j.screen_with_add = true; j.effect_modify_type = 2; j.effect_time = 0.4f;
             j.effect_pos = {10, 20}; story(p).GE_JumpLevels.push_back(j);
         }, "jump_effect_pos_y=\"20\""},
        {"GE_TaskLists", [&](UserProfile& p) {
             GameEvent_TaskList t; t.id = "light_lantern"; t.delay = 2.0f; story(p).GE_TaskLists.push_back(t);
         }, "<Task task=\"light_lantern\""},
        {"GE_BeltPackItems", [&](UserProfile& p) {
             // The attribute names differ from the members in places: anima_name is saved as
             // string_value.
             GameEvent_BeltPack b; b.id = "wick"; b.do_ = 4; b.delay = 1.0f; b.anima_name = "glow"; b.play_rate = 0.5f;
             story(p).GE_BeltPackItems.push_back(b);
         }, "string_value=\"glow\""},
        {"GE_SetSelecteds", [&](UserProfile& p) {
             GameEvent_SetSelected s; s.obj_name = "BeltPack.key"; s.delay = 0.3f; story(p).GE_SetSelecteds.push_back(s);
         }, "<SetSelected obj_name=\"BeltPack.key\""},
        {"level fields and lists", [&](UserProfile& p) {
             LevelState& l = level(p);
             l.PhotoId = "footprints"; l.completed = true; l.PuzzleSkiped = true; l.PuzzleMode = true;
             l.PuzzleButtonAdded = true; l.AutoCollectInProgress = true; l.PuzzleFillProgress = 4;
             l.AddDestroyedContainer(nstd::string("drawer")); l.SpyList = {nstd::string("g1"), nstd::string("g2")};
             l.DeletedObjs = {nstd::string("shell")};
         }, "<SpyList size=\"2\">"},
        {"VisualMode", [&](UserProfile& p) {
             // The number is negative and does not fit in 16 bits, so a narrower type on the way
             // would change it.
             GameEvent_VisualMode v; v.name = "lens"; v.command = 4; v.parameter = -100000; v.text = "front.png";
             level(p).VisualMode.push_back(v);
         }, "int_param=\"-100000\""},
        {"GE_SkipPoints", [&](UserProfile& p) {
             GameEvent_SkipPoint s; s.level_name = "TornMap"; s.delay = 1.0f; level(p).GE_SkipPoints.push_back(s);
         }, "<SkipPoint level_name=\"TornMap\""},
        {"GE_Containers", [&](UserProfile& p) {
             GameEvent_Container c; c.name = "Cottage.drawer"; c.open = false; c.delay = 0.5f; c.close_permission_delay = 3.0f;
             level(p).GE_Containers.push_back(c);
         }, "open=\"0\""},
        {"object fields", [&](UserProfile& p) {
             ObjectState& o = object(p);
             // Without save_pos the coordinates set here would not be written, and the case would
             // pass without testing them.
             o.state = 3; o.drag_progress = 0.25f; o.isStatic = true; o.save_pos = true; o.x = 10; o.y = 20; o.z = 0.5f;
             o.angle = 45; o.scaleX = 2; o.scaleY = 0.5f; o.colorR = 1; o.colorG = 2; o.colorB = 3; o.colorA = 4;
             o.LinkDelay = 1.5f; o.CapturedObjName = "Shore.moth"; o.KeyIsOpened = true; o.KeyCircles = {1, 2, 3};
             o.AppliedObjs = {nstd::string("key")}; o.ME_AppliedObjs = {nstd::string("lamp")};
             o.JigsawPuzzleObjs = {nstd::string("p1"), nstd::string("p2")};
         }, "<KeyCircles>1 2 3</KeyCircles>"},
        {"Neighboors", [&](UserProfile& p) {
             object(p).Neighboors.push_back(NeighbourRecord{nstd::string("p2"), {4, -5}, true});
         }, "<Neighboor id=\"p2\" point=\"4 -5\" connected=\"1\" />"},
        {"Animas", [&](UserProfile& p) {
             object(p).Animas.push_back(GameAnimaRecord{nstd::string("open"), 2, 0.5f, 2.0f});
             // With 0 as its second value this record loses its 3 and 4 in the first save. The
             // case still passes, because the two saves are compared with each other and not with
             // the values filled in.
             object(p).Animas.push_back(GameAnimaRecord{nstd::string("idle"), 0, 3.0f, 4.0f});
         }, "<Anima id=\"idle\" />"},
        {"Links", [&](UserProfile& p) { object(p).Links.push_back(LinkRecord{nstd::string("Shore.door"), true}); },
         "<Link name=\"Shore.door\" right=\"1\" />"},
        {"GE_ChangeStates", [&](UserProfile& p) {
             GameEvent_ChangeState c; c.obj_name = "Shore.door"; c.state_name = "open"; c.offset = -1; c.delay = 2.0f;
             object(p).GE_ChangeStates.push_back(c);
         }, "state_name=\"open\""},
        {"GE_SetDones", [&](UserProfile& p) {
             GameEvent_setDone d; d.obj_name = "Shore.shell"; d.delay = 0.5f; object(p).GE_SetDones.push_back(d);
         }, "<GE_SetDones size=\"1\">"},
        {"GE_Animas", [&](UserProfile& p) {
             AnimaAction a; a.id = "lid"; a.state = "play"; a.has_time = true; a.time = 0.25f; a.play_rate = 2.0f; a.delay = 1.0f;
             object(p).GE_Animas.push_back(a);
         }, "state=\"play\""},
        {"GE_Decaptures", [&](UserProfile& p) {
             GameEvent_Decapture d; d.obj_name = "Shore.net"; d.delay = 1.0f; object(p).GE_Decaptures.push_back(d);
         }, "<Decapture obj_name=\"Shore.net\""},
        {"DelayedSounds and LoopedSounds", [&](UserProfile& p) {
             SoundAction s;
             s.mPath = "./sounds/surf.ogg";
             s.mPanRange = {-0.5f, 0.5f}; s.mVolumeRange = {0.8f, -1.0f}; s.mPitchPair = {1.0f, 2.0f}; s.mPitchRand = true;
             s.mFadeIn = 0.5f; s.mFadeOut = 1.0f; s.mDelay = 0.25f; s.mUsePan = true;
             object(p).DelayedSounds.push_back(s);
             // The same sound is changed and used again, and lands in a second object: the first
             // holds the delayed sound, the second the looped one.
             s.mLooped = true; object(p).LoopedSounds.push_back(s);
         }, "<LoopedSounds size=\"1\">"},
        {"diary and cut-scenes", [&](UserProfile& p) {
             DiaryPageRecord page; page.id = "_story.p1"; page.Animas = {{nstd::string("ink"), 0.5f}};
             // These belong to the game state itself, so no location is asked for and the mode
             // stays at 0. The expected text spans a line break and thereby fixes the indentation
             // too.
             p.gameState.DiaryPages.push_back(page);
             p.gameState.PlayedParallaxes = {nstd::string("intro"), nstd::string("boat")};
             p.gameState.StandartScenes = {nstd::string("Shore")}; p.gameState.ExtrScenes = {nstd::string("LampRoom")};
             p.gameState.ExtraPlayIsEnabled = true; p.gameState.Difficulty = 1; p.gameState.GuideListNum = 2;
         }, "<Parallax size=\"2\">\n        <PlayedParallaxes>intro</PlayedParallaxes>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserProfile profile(nstd::string("Cy"));
        c.fill(profile);
        const std::string first = SaveProfile(profile);
        EXPECT_NE(first.find(c.expected), std::string::npos) << first;
        UserProfile loaded;
        // A refused load ends the whole test here, so the cases after it do not run; the trace
        // names the case that failed.
        ASSERT_TRUE(LoadProfile(first, loaded));
        // Floats are outside the signature, so a float that is read wrongly gets past the load and
        // is caught by this comparison.
        EXPECT_EQ(SaveProfile(loaded), first);
    }
}
