// Three players' saves against what a user's disk can do to them: a folder that cannot be
// written, a full disk, swapped or copied files, a list of another version, a list that
// names missing or shared folders, a list cut short, and a kill in the middle of making a
// new player. The other players' saves stay intact, the player is told, nothing is
// written over.
#include "Profile/ProfileManager.h"
#include "ProfileTestSupport.h"
#include "core/TempFolder.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace {

constexpr const char* kPlayers[] = {"Ann", "Bob", "Cy"};

class PlayerFilesTest : public ProfileFolderTest {
protected:
    void SetUp() override
    {
        ProfileFolderTest::SetUp();
        // Each player has progress of its own: Ann difficulty 0, Bob 1, Cy 2.
        auto manager = Start();
        for (int i = 0; i < 3; ++i) {
            manager->SelectOrAddProfile(nstd::string(kPlayers[i]));
            manager->GetCurrentProfileForWrite().gameState.Difficulty = i;
            manager->Save(true);
        }
        mMessages.clear();
        mSaved = Files();
    }
    // Every file below the folder by its relative path, with its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.Path())) {
            if (entry.is_regular_file())
                files[std::filesystem::relative(entry.path(), mFolder.Path()).string()] = ReadWholeFile(entry.path());
        }
        return files;
    }
    // The players the manager has, each with its difficulty and the folder it lives in.
    static std::string Players(const ProfileManager& manager)
    {
        std::ostringstream out;
        for (int i = 0; i < manager.GetProfileCount(); ++i) {
            const UserProfile& profile = manager.GetProfile(i);
            const std::string folder = manager.GetProfileFolder(profile.options.Name).Text().str();
            out << profile.options.Name.str() << ":" << profile.gameState.Difficulty << "@"
                << folder.substr(folder.find_last_of("\\/") + 1) << " ";
        }
        return out.str();
    }
    // The bytes a file had after the three players were made.
    const std::string& Saved(const std::string& name) { return mSaved[name]; }
    void Swap(const std::string& a, const std::string& b)
    {
        const std::string first = ReadWholeFile(File(a));
        WriteWholeFile(File(a), ReadWholeFile(File(b)));
        WriteWholeFile(File(b), first);
    }
    // The list as written after the players were made, with one text replaced.
    void EditList(const std::string& from, const std::string& to)
    {
        std::string list = Saved("Profiles.xml");
        const size_t at = list.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        WriteWholeFile(File("Profiles.xml"), list.replace(at, from.size(), to));
    }

    // Runs the body in a child process; its messages come back through a file.
    int InChild(const std::function<int()>& body)
    {
        const std::string messages = mOutside / "messages";
        const pid_t pid = fork();
        if (pid == 0) {
            const int code = body();
            std::ofstream out(messages);
            for (const std::string& text : mMessages)
                out << text << '\0';
            out.close();
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        mMessages.clear();
        std::ifstream in(messages);
        for (std::string line; std::getline(in, line, '\0');)
            if (!line.empty())
                mMessages.push_back(line);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    TempFolder mOutside;
    std::map<std::string, std::string> mSaved;
};

} // namespace

// Nobody may write the folder (a root test runs the child as "nobody"): both saves fail,
// the player hears it once with the reason, and nothing on disk changes; once the folder
// can be written again, the next save goes through.
TEST_F(PlayerFilesTest, AFolderThatCannotBeWrittenIsToldOnceAndRetried)
{
    for (const char* folder : {"", "0", "1", "2"})
        chmod(File(folder).c_str(), 0555);
    const int code = InChild([this] {
        if (geteuid() == 0 && seteuid(65534) != 0)
            return 10;
        auto manager = Start();
        manager->GetCurrentProfileForWrite().gameState.Difficulty = 1;
        const bool first = manager->Save(false);
        const bool second = manager->Save(true);
        if (getuid() == 0 && seteuid(0) != 0)
            return 11;
        for (const char* folder : {"", "0", "1", "2"})
            chmod(File(folder).c_str(), 0755);
        const bool third = manager->Save(false);
        return (first ? 1 : 0) | (second ? 2 : 0) | (third ? 0 : 4);
    });
    for (const char* folder : {"", "0", "1", "2"})
        chmod(File(folder).c_str(), 0755);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_NE(mMessages[0].find("The game could not be saved: "), std::string::npos);
    EXPECT_NE(mMessages[0].find("Permission denied"), std::string::npos) << mMessages[0];
    // The retry wrote Cy's change; the others and the list are as they were.
    std::map<std::string, std::string> files = Files();
    EXPECT_NE(files["2/Profile.xml"], Saved("2/Profile.xml"));
    files["2/Profile.xml"] = Saved("2/Profile.xml");
    EXPECT_EQ(files, mSaved);
    auto manager = Start();
    EXPECT_EQ(Players(*manager), "Ann:0@0 Bob:1@1 Cy:1@2 ");
}

// A full disk stands as a file-size limit of the child that is smaller than a profile.
TEST_F(PlayerFilesTest, AFullDiskIsToldOnceHarmsNothingAndTheNextSaveWrites)
{
    const int code = InChild([this] {
        std::signal(SIGXFSZ, SIG_IGN);
        auto manager = Start();
        manager->SelectProfile(1);
        manager->GetCurrentProfileForWrite().gameState.Difficulty = 2;
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small{200, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        const bool first = manager->Save(true);
        const bool second = manager->Save(false);
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool third = manager->Save(false);
        return (first ? 1 : 0) | (second ? 2 : 0) | (third ? 0 : 4);
    });
    ASSERT_EQ(code, 0);
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_NE(mMessages[0].find("File too large"), std::string::npos) << mMessages[0];
    for (const char* name : {"0/Profile.xml.tmp", "1/Profile.xml.tmp", "Profiles.xml.tmp"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_EQ(ReadWholeFile(File("0/Profile.xml")), Saved("0/Profile.xml"));
    EXPECT_EQ(ReadWholeFile(File("2/Profile.xml")), Saved("2/Profile.xml"));
    auto manager = Start();
    EXPECT_EQ(Players(*manager), "Ann:0@0 Bob:2@1 Cy:2@2 ");
}

// Each profile holds its own signed name: swapped files keep their players, each in the
// folder it was read from, and the player is told.
TEST_F(PlayerFilesTest, SwappedProfilesKeepTheirOwnNamesAndFolders)
{
    Swap("0/Profile.xml", "1/Profile.xml");
    auto manager = Start();
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_NE(mMessages[0].find("'Bob' (listed as 'Ann'), 'Ann' (listed as 'Bob')"), std::string::npos) << mMessages[0];
    EXPECT_EQ(Players(*manager), "Bob:1@0 Ann:0@1 Cy:2@2 ");
    // Bob plays on and saves into his own file; Ann's is untouched.
    manager->SelectProfile(0);
    manager->GetCurrentProfileForWrite().gameState.Difficulty = 0;
    manager->Save(false);
    EXPECT_EQ(ReadWholeFile(File("1/Profile.xml")), Saved("0/Profile.xml"));
    mMessages.clear();
    auto again = Start();
    EXPECT_TRUE(mMessages.empty());
    EXPECT_EQ(Players(*again), "Bob:0@0 Ann:0@1 Cy:2@2 ");
}

// A list entry with another name than its folder's profile: the profile keeps its own
// name and folder, the list is corrected, and nobody is called damaged.
TEST_F(PlayerFilesTest, AListEntryOfAnotherNameIsCorrected)
{
    EditList("Name=\"Ann\" Path=\"0\"", "Name=\"Zed\" Path=\"0\"");
    auto manager = Start();
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_NE(mMessages[0].find("'Ann' (listed as 'Zed')"), std::string::npos) << mMessages[0];
    EXPECT_EQ(mMessages[0].find("corrupted"), std::string::npos) << mMessages[0];
    EXPECT_EQ(Players(*manager), "Ann:0@0 Bob:1@1 Cy:2@2 ");
    EXPECT_EQ(ReadWholeFile(File("Profiles.xml")), Saved("Profiles.xml"));
}

// A copy of one player's file over another's: the copy is put aside, the player it
// replaced is named as lost, and the copy's owner keeps the file its entry names.
TEST_F(PlayerFilesTest, ACopiedProfileIsPutAsideAndTheLostPlayerNamed)
{
    WriteWholeFile(File("0/Profile.xml"), Saved("1/Profile.xml"));
    auto manager = Start();
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_NE(mMessages[0].find("The profile(s) 'Ann', are corrupted"), std::string::npos) << mMessages[0];
    EXPECT_NE(mMessages[0].find("A second copy of a profile was put aside: 'Bob'"), std::string::npos);
    EXPECT_EQ(Players(*manager), "Bob:1@1 Cy:2@2 ");
    EXPECT_EQ(ReadWholeFile(File("0.damaged/Profile.xml")), Saved("1/Profile.xml"));
}

// Lists this program cannot use: each is kept aside and made again from the folders,
// every player comes back in its own folder, and a new player takes a free folder.
TEST_F(PlayerFilesTest, AnUnusableListIsRebuiltFromThePlayersFolders)
{
    const std::string list = Saved("Profiles.xml");
    struct Case {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"another version", [&] { EditList("<Version>53</Version>", "<Version>54</Version>"); }},
        {"a missing folder", [&] { EditList("Name=\"Ann\" Path=\"0\"", "Name=\"Ann\" Path=\"99\""); }},
        {"a negative folder", [&] { EditList("Name=\"Ann\" Path=\"0\"", "Name=\"Ann\" Path=\"-7\""); }},
        {"a shared folder", [&] { EditList("Name=\"Bob\" Path=\"1\"", "Name=\"Bob\" Path=\"0\""); }},
        {"cut short", [&] { WriteWholeFile(File("Profiles.xml"), list.substr(0, list.find("Name=\"Bob\""))); }},
        {"cut to a few bytes", [&] { WriteWholeFile(File("Profiles.xml"), list.substr(0, 60)); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        mMessages.clear();
        std::filesystem::remove(File("Profiles.xml.damaged"));
        std::filesystem::remove_all(File("3"));
        c.damage();
        const std::string damaged = ReadWholeFile(File("Profiles.xml"));
        auto manager = Start();
        ASSERT_EQ(mMessages.size(), 1u);
        EXPECT_NE(mMessages[0].find("made again from the players' folders"), std::string::npos) << mMessages[0];
        EXPECT_NE(mMessages[0].find("\"Profiles.xml.damaged\""), std::string::npos);
        EXPECT_EQ(mMessages[0].find("corrupted"), std::string::npos) << "every player was found\n" << mMessages[0];
        EXPECT_EQ(ReadWholeFile(File("Profiles.xml.damaged")), damaged);
        EXPECT_EQ(Players(*manager), "Ann:0@0 Bob:1@1 Cy:2@2 ");
        manager->SelectOrAddProfile(nstd::string("Dee"));
        manager->Save(true);
        EXPECT_EQ(Players(*manager), "Ann:0@0 Bob:1@1 Cy:2@2 Dee:-1@3 ");
        for (const char* name : {"0/Profile.xml", "1/Profile.xml", "2/Profile.xml"})
            EXPECT_EQ(ReadWholeFile(File(name)), Saved(name)) << name;
    }
}

// A new player's profile is written before the list that names it: a kill before the
// profile lands loses only the new player; a kill between profile and list finds it at
// the next start. Neither calls anyone damaged.
TEST_F(PlayerFilesTest, AKillWhileMakingANewPlayerDamagesNoOne)
{
    {
        auto manager = Start();
        manager->SetReplaceCheck([](const tesk::vfs::Path& path) { return path.Text().str().find("Profile.xml") == std::string::npos; });
        manager->SelectOrAddProfile(nstd::string("Dee"));
        EXPECT_FALSE(manager->Save(true));
    }
    auto first = Start();
    EXPECT_TRUE(mMessages.empty());
    EXPECT_EQ(Players(*first), "Ann:0@0 Bob:1@1 Cy:2@2 ");
    {
        auto manager = Start();
        manager->SetReplaceCheck([](const tesk::vfs::Path& path) { return path.Text().str().find("Profiles.xml") == std::string::npos; });
        manager->SelectOrAddProfile(nstd::string("Eve"));
        EXPECT_FALSE(manager->Save(true));
    }
    EXPECT_EQ(ReadWholeFile(File("Profiles.xml")), Saved("Profiles.xml"));
    auto second = Start();
    EXPECT_TRUE(mMessages.empty());
    // Folder 3 holds the first attempt's unfinished file and is not given to Eve.
    EXPECT_EQ(Players(*second), "Ann:0@0 Bob:1@1 Cy:2@2 Eve:-1@4 ");
    EXPECT_NE(ReadWholeFile(File("Profiles.xml")).find("Name=\"Eve\" Path=\"4\""), std::string::npos);
}
