// The player list and the profile files in a temporary user-data folder: creating,
// choosing, deleting, reading back, damaged files moved aside, folder numbers and a save
// cut short between writing and replacing.
#include "Profile/ProfileManager.h"
#include "Profile/ProfileSignature.h"
#include "ProfileTestSupport.h"
#include "core/TempFolder.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

class ProfileManagerTest : public ProfileFolderTest {
protected:
    // Players created one after another and chosen, as the profile screen does.
    std::unique_ptr<ProfileManager> StartWithPlayers(std::initializer_list<const char*> names)
    {
        auto manager = Start();
        for (const char* name : names) {
            manager->SelectOrAddProfile(nstd::string(name));
            manager->Save(true);
        }
        return manager;
    }
};

} // namespace

TEST_F(ProfileManagerTest, WithoutAListTheBuiltInProfileTakesTheOptions)
{
    auto manager = Start();
    EXPECT_EQ(manager->GetProfileCount(), 0);
    EXPECT_TRUE(mMessages.empty());
    EXPECT_EQ(manager->GetCurrentProfile().options.Name, nstd::string("\\VANTREL"));
    EXPECT_TRUE(manager->GetFullScreen());
    manager->SetMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(manager->GetMusicVolume(), 0.8f);
    manager->SetSoundVolume(3.0f);
    EXPECT_FLOAT_EQ(manager->GetSoundVolume(), 1.0f);
    // A new player takes the built-in profile's options, never its name.
    manager->AddProfile(nstd::string("Ann"), true);
    EXPECT_EQ(manager->GetCurrentProfile().options.Name, nstd::string("Ann"));
    EXPECT_EQ(manager->GetCurrentProfile().options.MusicVolume, 80);
    EXPECT_TRUE(manager->GetCurrentProfile().options.FullScreen);
    manager->AddProfile(nstd::string("\\VANTREL"), true);
    EXPECT_EQ(manager->GetProfileCount(), 1);
}

TEST_F(ProfileManagerTest, PlayersAndTheirProgressSurviveARestart)
{
    {
        auto manager = StartWithPlayers({"Ann", "Bob"});
        manager->SelectProfile(0);
        UserProfile& ann = manager->GetCurrentProfileForWrite();
        ann.gameState.GameMode = ProfileGameState::kModeStory;
        ann.gameState.GetLevelState(nstd::string("Shore"), nstd::string("Cottage"))->completed = true;
        manager->Save(true);
    }
    auto manager = Start();
    EXPECT_TRUE(mMessages.empty());
    ASSERT_EQ(manager->GetProfileCount(), 2);
    EXPECT_EQ(manager->GetCurrentName(), nstd::string("Ann"));
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
    EXPECT_TRUE(Exists("0/Profile.xml"));
    EXPECT_TRUE(Exists("1/Profile.xml"));
    manager->GetCurrentProfileForWrite().gameState.GameMode = ProfileGameState::kModeStory;
    EXPECT_TRUE(manager->IsLevelCompleted(nstd::string("Shore"), nstd::string("Cottage")));
    EXPECT_FALSE(manager->IsLevelCompleted(nstd::string("Shore"), nstd::string("Boathouse")));
    // Loaded profiles carry the modified flag: the first save after start writes.
    EXPECT_TRUE(manager->GetCurrentProfile().modified);
}

TEST_F(ProfileManagerTest, SaveLoadSaveGivesTheSameBytes)
{
    {
        auto manager = StartWithPlayers({"Ann"});
        manager->GetCurrentProfileForWrite().gameState.Difficulty = 1;
        manager->Save(true);
    }
    const std::string list = ReadWholeFile(File("Profiles.xml"));
    const std::string profile = ReadWholeFile(File("0/Profile.xml"));
    auto manager = Start();
    manager->Save(true);
    EXPECT_EQ(ReadWholeFile(File("Profiles.xml")), list);
    EXPECT_EQ(ReadWholeFile(File("0/Profile.xml")), profile);
    EXPECT_NE(list.find("<CurrentName>Ann</CurrentName>"), std::string::npos);
    EXPECT_NE(list.find("<Name Name=\"Ann\" Path=\"0\" />"), std::string::npos);
}

// Current index 0, version 53, two players: the digest of the key and those twelve bytes.
TEST_F(ProfileManagerTest, ListSignatureCoversIndexVersionAndCount)
{
    auto manager = StartWithPlayers({"Ann", "Bob"});
    manager->SelectProfile(0);
    ProfileSignature::Digest expected;
    const unsigned char bytes[12] = {0, 0, 0, 0, 0x35, 0, 0, 0, 2, 0, 0, 0};
    expected.Feed(bytes, sizeof bytes);
    EXPECT_EQ(manager->ComputeListSignature(), expected.Finish());
}

TEST_F(ProfileManagerTest, ListsThatAreReadAndListsThatAreRefused)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"ascii\" ?>\n<Profiles>\n"
                               "    <Signature>00000000000000000000000000000000</Signature>\n";
    // Without players' folders nothing can be rebuilt; a list that cannot be read is
    // kept aside all the same, and only a damaged one is told.
    struct Case {
        const char* name;
        std::string text;
        bool refused;
        bool keptAside;
    } cases[] = {
        {"a current name of no entry", header + "    <Version>53</Version>\n    <CurrentName>Zed</CurrentName>\n"
                                                "    <Profiles size=\"1\">\n        <Name Name=\"Ann\" Path=\"0\" />\n"
                                                "    </Profiles>\n</Profiles>\n", true, true},
        {"an entry without a folder", header + "    <Version>53</Version>\n    <CurrentName>Ann</CurrentName>\n"
                                               "    <Profiles size=\"1\">\n        <Name Name=\"Ann\" />\n"
                                               "    </Profiles>\n</Profiles>\n", true, true},
        {"not XML", std::string(120, 'x'), true, true},
        {"another version", header + "    <Version>52</Version>\n    <CurrentName>Ann</CurrentName>\n</Profiles>\n", false, true},
        {"no players (the last one was deleted)", header + "    <Version>53</Version>\n    <CurrentName />\n</Profiles>\n", false, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        mMessages.clear();
        std::filesystem::remove(File("Profiles.xml.damaged"));
        WriteWholeFile(File("Profiles.xml"), c.text);
        auto manager = Start();
        EXPECT_EQ(manager->GetProfileCount(), 0);
        EXPECT_EQ(mMessages.size(), c.refused ? 1u : 0u);
        EXPECT_EQ(Exists("Profiles.xml.damaged"), c.keptAside);
    }
}

// A current name must name an entry: a list whose players are all sound is still refused
// (told, and kept aside) when it names no one of them.
TEST_F(ProfileManagerTest, AListWhoseCurrentNameIsNoEntryIsRefusedEvenWithSoundPlayers)
{
    StartWithPlayers({"Ann", "Bob"});
    const std::string list = ReadWholeFile(File("Profiles.xml"));
    const size_t at = list.find("<CurrentName>Bob</CurrentName>");
    ASSERT_NE(at, std::string::npos) << list;
    WriteWholeFile(File("Profiles.xml"), std::string(list).replace(at, 30, "<CurrentName>Zed</CurrentName>"));
    mMessages.clear();
    auto manager = Start();
    EXPECT_EQ(mMessages.size(), 1u);
    EXPECT_TRUE(Exists("Profiles.xml.damaged"));
}

// A list shorter than 100 bytes is refused before it is read; from 100 bytes on it is read
// (here a list of another version, which is dropped without a word).
TEST_F(ProfileManagerTest, AListShorterThanAHundredBytesIsRefusedUnread)
{
    const std::string list = "<Profiles><Signature>00000000000000000000000000000000</Signature>"
                             "<Version>52</Version></Profiles>";
    for (const size_t size : {size_t(99), size_t(100)}) {
        SCOPED_TRACE(size);
        ASSERT_LT(list.size() + 1, size);
        mMessages.clear();
        WriteWholeFile(File("Profiles.xml"), list + std::string(size - list.size() - 1, ' ') + "\n");
        auto manager = Start();
        EXPECT_EQ(manager->GetProfileCount(), 0);
        EXPECT_EQ(mMessages.size(), size < 100 ? 1u : 0u);
    }
}

// Volumes are kept in hundredths, truncated; a stored value read back as a float gives the
// same hundredths and leaves the profile unmodified.
TEST_F(ProfileManagerTest, VolumesAreTruncatedToHundredthsAndReadBackUnchanged)
{
    auto manager = StartWithPlayers({"Ann"});
    const struct {
        float volume;
        int stored;
    } cases[] = {{0.529f, 52}, {0.5299f, 52}, {0.53f, 53}, {0.999f, 99}, {1.0f, 100}, {0.0f, 0}, {-0.2f, 0}};
    for (const auto& c : cases) {
        manager->SetMusicVolume(c.volume);
        EXPECT_EQ(manager->GetCurrentProfile().options.MusicVolume, c.stored) << c.volume;
    }
    for (int stored = 0; stored <= 100; ++stored) {
        UserProfile& profile = manager->GetCurrentProfileForWrite();
        profile.options.SoundVolume = static_cast<unsigned short>(stored);
        profile.modified = false;
        manager->SetSoundVolume(manager->GetSoundVolume());
        EXPECT_EQ(manager->GetCurrentProfile().options.SoundVolume, stored);
        EXPECT_FALSE(manager->GetCurrentProfile().modified) << stored;
    }
}

TEST_F(ProfileManagerTest, DamagedProfilesAreNamedInOneMessageAndMovedAside)
{
    StartWithPlayers({"Ann", "Bob", "Cy"});
    const std::string bob = ReadWholeFile(File("1/Profile.xml"));
    const size_t at = bob.find("<Difficulty>-1</Difficulty>");
    ASSERT_NE(at, std::string::npos);
    WriteWholeFile(File("1/Profile.xml"), std::string(bob).replace(at, 27, "<Difficulty>1</Difficulty>"));
    WriteWholeFile(File("0/Profile.xml"), "short");
    auto manager = Start();
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_EQ(mMessages[0], "The profile(s) 'Ann', 'Bob', are corrupted, and must be deleted.\nPlease create a new profile.");
    ASSERT_EQ(manager->GetProfileCount(), 1);
    EXPECT_EQ(manager->GetCurrentName(), nstd::string("Cy"));
    EXPECT_TRUE(Exists("0.damaged/Profile.xml"));
    EXPECT_TRUE(Exists("1.damaged/Profile.xml"));
    // The list was rewritten without them.
    mMessages.clear();
    auto again = Start();
    EXPECT_TRUE(mMessages.empty());
    EXPECT_EQ(again->GetProfileCount(), 1);
    EXPECT_EQ(again->GetListEntries().size(), 1u);
}

TEST_F(ProfileManagerTest, FolderNumbersAreReusedAndRunOutToTheIndex)
{
    auto manager = StartWithPlayers({"P0", "P1", "P2", "P3", "P4"});
    manager->RemoveProfile(nstd::string("P3"));
    EXPECT_FALSE(Exists("3"));
    manager->Save(true);
    manager->SelectOrAddProfile(nstd::string("New"));
    manager->Save(true);
    EXPECT_EQ(manager->GetProfileFolder(nstd::string("New")).Text(),
              tesk::vfs::Path(tesk::vfs::Path(mFolder.Path().c_str(), true) / "3").Text());
    for (const char* name : {"P5", "P6", "P7", "P8", "P9", "P10"})
        manager->AddProfile(nstd::string(name), false);
    manager->Save(true);
    // Folders 0 to 9 are taken: the eleventh player's folder is its place in the array.
    auto& entries = manager->GetListEntries();
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[10].Name, nstd::string("P10"));
    EXPECT_EQ(entries[10].Path, 10);
}

TEST_F(ProfileManagerTest, DeletingTheLastPlayerLeavesAValidEmptyList)
{
    auto manager = StartWithPlayers({"Ann"});
    manager->RemoveProfile(nstd::string("Ann"));
    manager->Save(true);
    EXPECT_EQ(manager->GetCurrentIndex(), -1);
    EXPECT_EQ(manager->GetCurrentProfile().options.Name, nstd::string("\\VANTREL"));
    EXPECT_FALSE(Exists("0"));
    auto again = Start();
    EXPECT_TRUE(mMessages.empty());
    EXPECT_EQ(again->GetProfileCount(), 0);
    EXPECT_TRUE(Exists("Profiles.xml"));
}

TEST_F(ProfileManagerTest, SelectingAppliesSettingsOnlyOnAChange)
{
    auto manager = StartWithPlayers({"Ann", "Bob"});
    int applied = 0;
    manager->SetApplySettings([&](const UserProfile&) { ++applied; });
    manager->SelectProfile(1);
    EXPECT_EQ(applied, 0);
    manager->SelectProfile(0);
    EXPECT_EQ(applied, 1);
    manager->SelectProfile(7);
    EXPECT_EQ(manager->GetCurrentIndex(), 0);
    // Removing the current last player selects the one before it and applies it.
    manager->SelectProfile(1);
    manager->RemoveProfile(nstd::string("Bob"));
    EXPECT_EQ(manager->GetCurrentName(), nstd::string("Ann"));
    EXPECT_EQ(applied, 3);
}

TEST_F(ProfileManagerTest, NamesDifferingOnlyInCaseAreTheSamePlayer)
{
    auto manager = StartWithPlayers({"Ann"});
    EXPECT_TRUE(manager->IsProfileNameTaken(nstd::string("ANN")));
    EXPECT_TRUE(manager->IsProfileNameTaken(nstd::string("ann")));
    EXPECT_FALSE(manager->IsProfileNameTaken(nstd::string("Anna")));
    manager->AddProfile(nstd::string("ANN"), true);
    EXPECT_EQ(manager->GetProfileCount(), 1);
}

// A save that stops after the new file is written but before it replaces the old one
// leaves the old save whole and readable.
TEST_F(ProfileManagerTest, ASaveCutShortLeavesThePreviousSaveReadable)
{
    {
        auto manager = StartWithPlayers({"Ann"});
        manager->GetCurrentProfileForWrite().gameState.Difficulty = 0;
        manager->Save(true);
    }
    const std::string before = ReadWholeFile(File("0/Profile.xml"));
    {
        auto manager = Start();
        manager->SetReplaceCheck([](const tesk::vfs::Path&) { return false; });
        manager->GetCurrentProfileForWrite().gameState.Difficulty = 1;
        manager->Save(true);
        EXPECT_TRUE(Exists("0/Profile.xml.tmp"));
    }
    EXPECT_EQ(ReadWholeFile(File("0/Profile.xml")), before);
    auto manager = Start();
    EXPECT_TRUE(mMessages.empty());
    ASSERT_EQ(manager->GetProfileCount(), 1);
    EXPECT_EQ(manager->GetCurrentProfile().gameState.Difficulty, 0);
}

TEST_F(ProfileManagerTest, SavingIsSkippedWhileSwitchedOff)
{
    auto manager = Start();
    manager->SetSavingEnabled(false);
    manager->SelectOrAddProfile(nstd::string("Ann"));
    manager->Save(true);
    EXPECT_FALSE(Exists("Profiles.xml"));
    manager->SetSavingEnabled(true);
    manager->Save(true);
    EXPECT_TRUE(Exists("Profiles.xml"));
}

// The program's manager in the application-data folder, through the operations the
// screens call.
TEST_F(ProfileManagerTest, TheProgramsManagerChoosesSavesAndDeletes)
{
    const char* saved = std::getenv("APPDATA");
    const std::string previous = saved ? saved : "";
    setenv("APPDATA", mFolder.Path().c_str(), 1);
    const char* argv[] = {"/opt/game/vantrel"};
    tesk::AppPaths::Create(1, argv);
    tesk::AppPaths::Instance()->SetTitle(nstd::string("Test"));
    tesk::AppPaths::Update(1, argv);
    tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
    const std::string data = mFolder.Path() + "/Vantrel/Test/";

    ProfileManagerHolder::Create("Profiles.xml");
    EXPECT_EQ(GetCurrentProfileName(), nstd::string("\\VANTREL"));
    ChooseProfile(nstd::string("Ann"));
    ChooseProfile(nstd::string("Bob"));
    EXPECT_EQ(GetCurrentProfileName(), nstd::string("Bob"));
    ASSERT_EQ(GetProfileNames().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(data + "1/Profile.xml"));

    // Read back after choosing, the profile carries the modified flag: the next save
    // writes it and starts the play-time clock without adding time.
    std::filesystem::remove(data + "1/Profile.xml");
    SaveProfiles();
    EXPECT_TRUE(std::filesystem::exists(data + "1/Profile.xml"));
    EXPECT_FALSE(GetProfileManager()->GetCurrentProfile().modified);
    EXPECT_EQ(GetProfileManager()->GetCurrentProfile().InGameTime, 0u);
    std::filesystem::remove(data + "1/Profile.xml");
    SaveProfiles();
    EXPECT_FALSE(std::filesystem::exists(data + "1/Profile.xml"));
    // Values written back as they stand change nothing, and the next save writes nothing.
    GetProfileManager()->GetCurrentProfileForWrite(false).gameState.GameMode = ProfileGameState::kModeStory;
    GetProfileManager()->SetCurrentLocationIndex(GetCurrentLocationIndex());
    SetMusicVolume(GetMusicVolume());
    SetFullScreen(GetFullScreen());
    SaveProfiles();
    EXPECT_FALSE(std::filesystem::exists(data + "1/Profile.xml"));
    GetProfileManager()->SetCurrentLocationIndex(GetCurrentLocationIndex() + 1);
    EXPECT_TRUE(GetProfileManager()->GetCurrentProfile().modified);
    SaveProfiles();
    std::filesystem::remove(data + "1/Profile.xml");
    SetMusicVolume(0.25f);
    SaveProfiles();
    EXPECT_NE(ReadWholeFile(data + "1/Profile.xml").find("<MusicVolume>25</MusicVolume>"), std::string::npos);
    // A save that fails keeps the change, and the next save writes it.
    std::filesystem::remove(data + "1/Profile.xml");
    std::filesystem::create_directories(data + "1/Profile.xml/in-the-way");
    SetMusicVolume(0.5f);
    SaveProfiles();
    EXPECT_TRUE(GetProfileManager()->GetCurrentProfile().modified);
    std::filesystem::remove_all(data + "1/Profile.xml");
    SaveProfiles();
    EXPECT_FALSE(GetProfileManager()->GetCurrentProfile().modified);
    EXPECT_NE(ReadWholeFile(data + "1/Profile.xml").find("<MusicVolume>50</MusicVolume>"), std::string::npos);

    DeleteProfile(nstd::string("Bob"));
    EXPECT_EQ(GetCurrentProfileName(), nstd::string("Ann"));
    EXPECT_FALSE(std::filesystem::exists(data + "1"));
    EXPECT_EQ(ReadWholeFile(data + "Profiles.xml").find("Bob"), std::string::npos);
    ProfileManagerHolder::Destroy();
    EXPECT_EQ(GetProfileManager(), nullptr);

    tesk::AppPaths::Destroy();
    if (saved)
        setenv("APPDATA", previous.c_str(), 1);
    else
        unsetenv("APPDATA");
}
