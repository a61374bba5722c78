// Three players' saves mixed up on disk, then the real program on the sample game, played
// headless: it starts, shows the menu, and a fourth player is made through "Change Keeper".
// Whatever the mix-up, the player is told what was found (a message box), every player keeps
// its own save in its own folder, nothing is deleted or written over, and the new player gets
// a folder that held nothing.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using programtest::ReadFile;
using programtest::SampleRun;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The title and the intro skipped; the menu is up by 9 s.
constexpr const char* kToTheMenu = programtest::kTitleAndIntroSkipped;

// "Change Keeper", "New keeper", the name and Enter, from the given time on.
std::string NewPlayer(int atMs, const std::string& name)
{
    return std::to_string(atMs) + " click 140 715\n" + std::to_string(atMs + 1000) + " click 400 505\n" +
           std::to_string(atMs + 2000) + " text " + name + "\n" + std::to_string(atMs + 2100) + " key 13\n";
}

// The players of the list file, in its order, as "name@folder ".
std::string ListedPlayers(const std::string& list)
{
    const std::string name = "<Name Name=\"";
    const std::string path = "\" Path=\"";
    std::string players;
    for (size_t at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) {
        const size_t nameEnd = list.find(path, at);
        const size_t pathEnd = list.find('"', nameEnd + path.size());
        if (nameEnd == std::string::npos || pathEnd == std::string::npos)
            break;
        players += list.substr(at + name.size(), nameEnd - at - name.size()) + "@" +
                   list.substr(nameEnd + path.size(), pathEnd - nameEnd - path.size()) + " ";
    }
    return players;
}

// The player's name a profile holds.
std::string NameIn(const std::string& profile)
{
    const size_t start = profile.find("<Name>");
    const size_t end = profile.find("</Name>");
    return start == std::string::npos || end < start ? std::string() : profile.substr(start + 6, end - start - 6);
}

class PlayerFilesProgramTest : public ::testing::Test {
protected:
    // Ann (folder 0), Bob (1) and Cy (2) made by the program, Cy the current player; and the
    // profile a fourth player, Eve, was given in folder 3 by a later run.
    static void SetUpTestSuite()
    {
        if (!sampletest::SampleGameBuilt())
            return;
        sThree = std::make_unique<SampleRun>(fs::temp_directory_path() /
                                             ("tesk-playerfiles-" + std::to_string(getpid())));
        EXPECT_TRUE(sThree->Play(std::string(kToTheMenu) + "10000 text Ann\n10100 key 13\n" + NewPlayer(11000, "Bob") +
                                 NewPlayer(14000, "Cy") + "17000 close\n"));
        fs::remove(sThree->Data() / "vantrel.log");
        SampleRun eve(fs::temp_directory_path() / ("tesk-playerfiles-eve-" + std::to_string(getpid())));
        fs::copy(sThree->Folder() / "appdata", eve.Folder() / "appdata", fs::copy_options::recursive);
        EXPECT_TRUE(eve.Play(std::string(kToTheMenu) + NewPlayer(11000, "Eve") + "14000 close\n"));
        sEve = ReadFile(eve.Data() / "3" / "Profile.xml");
    }
    static void TearDownTestSuite() { sThree.reset(); }

    void SetUp() override
    {
        if (!sThree)
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_EQ(ListedPlayers(Made("Profiles.xml")), "Ann@0 Bob@1 Cy@2 ");
        ASSERT_NE(sEve.find("<Name>Eve</Name>"), std::string::npos);
    }

    // A file of the three players' data folder as the program made it.
    static std::string Made(const std::string& name) { return ReadFile(sThree->Data() / name); }

    static inline std::unique_ptr<SampleRun> sThree;
    static inline std::string sEve;
};

// Each mix-up a user's disk may hold, the message that tells it (none: nothing to tell) and
// the players listed after a fourth, Dee, was made.
TEST_F(PlayerFilesProgramTest, EveryPlayerKeepsItsSaveAndTheNewPlayerAFreeFolder)
{
    const std::string list = Made("Profiles.xml");
    auto editList = [&](const std::string& from, const std::string& to) {
        std::string edited = list;
        const size_t at = edited.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? edited : edited.replace(at, from.size(), to);
    };
    constexpr const char* kRebuilt = "made again from the players' folders";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* told;
        const char* players;
    } cases[] = {
        {"two profiles swapped",
         [&](const fs::path& data) {
             WriteFile(data / "0" / "Profile.xml", Made("1/Profile.xml"));
             WriteFile(data / "1" / "Profile.xml", Made("0/Profile.xml"));
         },
         "'Bob' (listed as 'Ann'), 'Ann' (listed as 'Bob')", "Bob@0 Ann@1 Cy@2 Dee@3 "},
        {"a list of another version",
         [&](const fs::path& data) { WriteFile(data / "Profiles.xml", editList("<Version>53<", "<Version>54<")); },
         kRebuilt, "Ann@0 Bob@1 Cy@2 Dee@3 "},
        {"an entry naming a missing folder",
         [&](const fs::path& data) { WriteFile(data / "Profiles.xml", editList("Path=\"0\"", "Path=\"99\"")); },
         kRebuilt, "Ann@0 Bob@1 Cy@2 Dee@3 "},
        {"two entries naming one folder",
         [&](const fs::path& data) { WriteFile(data / "Profiles.xml", editList("Path=\"1\"", "Path=\"0\"")); },
         kRebuilt, "Ann@0 Bob@1 Cy@2 Dee@3 "},
        {"a list cut short",
         [&](const fs::path& data) { WriteFile(data / "Profiles.xml", list.substr(0, list.find("Name=\"Bob\""))); },
         kRebuilt, "Ann@0 Bob@1 Cy@2 Dee@3 "},
        {"killed before a new player's profile was in place",
         [&](const fs::path& data) {
             fs::create_directories(data / "3");
             WriteFile(data / "3" / "Profile.xml.tmp", sEve.substr(0, sEve.size() / 2));
         },
         nullptr, "Ann@0 Bob@1 Cy@2 Dee@4 "},
        {"killed between a new player's profile and the list",
         [&](const fs::path& data) {
             fs::create_directories(data / "3");
             WriteFile(data / "3" / "Profile.xml", sEve);
         },
         nullptr, "Ann@0 Bob@1 Cy@2 Eve@3 Dee@4 "},
    };
    constexpr size_t kCount = std::size(cases);
    std::vector<std::string> damaged(kCount);
    // The runs side by side, each a program over its own folder.
    programtest::RunSet runs("tesk-playerfiles-cases");
    const std::string script = std::string(kToTheMenu) + NewPlayer(11000, "Dee") + "14000 close\n";
    for (size_t i = 0; i < kCount; ++i)
        runs.Add("case" + std::to_string(i), {script}, [&, i](SampleRun& run) {
            fs::copy(sThree->Folder() / "appdata", run.Folder() / "appdata", fs::copy_options::recursive);
            cases[i].damage(run.Data());
            damaged[i] = ReadFile(run.Data() / "Profiles.xml");
        });
    runs.PlayAll();

    for (size_t i = 0; i < kCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const SampleRun& run = runs.Played("case" + std::to_string(i));
        const std::string& log = run.Log();
        // The message box comes right after the message's log line.
        const size_t shown = log.find("\nMessage box \"Popup\" answered");
        if (c.told) {
            ASSERT_NE(shown, std::string::npos) << log;
            const size_t told = log.rfind("\nPROFILE: ", shown);
            ASSERT_NE(told, std::string::npos) << log;
            EXPECT_NE(log.substr(told, shown - told).find(c.told), std::string::npos) << log;
            EXPECT_EQ(log.find("corrupted"), std::string::npos) << "every player was found\n" << log;
        } else {
            EXPECT_EQ(shown, std::string::npos) << log;
        }
        const std::string list = ReadFile(run.Data() / "Profiles.xml");
        EXPECT_EQ(ListedPlayers(list), c.players) << list;
        if (c.told == kRebuilt) {
            EXPECT_EQ(ReadFile(run.Data() / "Profiles.xml.damaged"), damaged[i]) << "the list is kept aside";
        }
        // Each save is byte for byte where the mix-up left it, but the current player's at
        // the start, which keeps the intro as seen, in its own folder.
        const bool swapped = i == 0;
        const char* made[] = {swapped ? "1/Profile.xml" : "0/Profile.xml", swapped ? "0/Profile.xml" : "1/Profile.xml",
                              "2/Profile.xml"};
        for (int folder = 0; folder < 3; ++folder) {
            const std::string expected = Made(made[folder]);
            const std::string saved = ReadFile(run.Data() / std::to_string(folder) / "Profile.xml");
            if (log.find("player profile(s), current \"" + NameIn(expected) + "\"") != std::string::npos)
                EXPECT_EQ(NameIn(saved), NameIn(expected)) << folder;
            else
                EXPECT_EQ(saved, expected) << folder;
        }
        if (fs::exists(run.Data() / "3" / "Profile.xml.tmp")) {
            EXPECT_EQ(ReadFile(run.Data() / "3" / "Profile.xml.tmp"), sEve.substr(0, sEve.size() / 2));
        }
        if (std::string(c.players).find("Eve@3") != std::string::npos) {
            EXPECT_EQ(ReadFile(run.Data() / "3" / "Profile.xml"), sEve);
        }
        const std::string dee = std::string(c.players).find("Dee@4") != std::string::npos ? "4" : "3";
        EXPECT_NE(ReadFile(run.Data() / dee / "Profile.xml").find("<Name>Dee</Name>"), std::string::npos);
    }
}

} // namespace
