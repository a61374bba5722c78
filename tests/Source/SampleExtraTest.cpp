// The collector's edition of the sample game in the real program, played headless by input
// scripts in the edition's own folder ("game/ce", started with "-ard=cwd"): the main menu's
// extras book, its locked extra play, the in-game strategy guide sharing the page the player
// last read, and the extra play itself ("The Keeper's Tale") for a player whose story is done.
#include "ProgramRun.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = programtest::fs;
using programtest::CapturedPixel;
using programtest::ReadFile;

// One player's runs of the collector's edition: its user data ("GullrockLight_CE") and the
// captured frames stay in the folder between runs.
class EditionRun {
public:
    explicit EditionRun(const std::string& name)
        : mFolder(fs::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    ~EditionRun() { fs::remove_all(mFolder); }

    // "capture <name>" lines write into the run's folder; true when the game exits with 0.
    bool Play(const std::string& script)
    {
        std::string lines;
        for (size_t at = 0; at < script.size();) {
            size_t end = script.find('\n', at);
            if (end == std::string::npos)
                end = script.size();
            std::string line = script.substr(at, end - at);
            const size_t capture = line.find(" capture ");
            if (capture != std::string::npos)
                line = line.substr(0, capture + 9) + Frame(line.substr(capture + 9)).string();
            lines += line + "\n";
            at = end + 1;
        }
        std::ofstream(mFolder / "input.txt", std::ios::binary) << lines;
        const std::string command = "cd '" + (sampletest::kGameFolder / "ce").string() +
                                    "' && TESK_HEADLESS=1 APPDATA='" + (mFolder / "appdata").string() +
                                    "' ../vantrel -ard=cwd -script:" + (mFolder / "input.txt").string() +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        mLogs += ReadFile(Data() / "vantrel.log");
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    fs::path Data() const { return mFolder / "appdata" / "Vantrel" / "GullrockLight_CE"; }
    fs::path Frame(const std::string& name) const { return mFolder / name; }
    const std::string& Log() const { return mLogs; }
    std::string Profile() const { return ReadFile(Data() / "0" / "Profile.xml"); }

private:
    fs::path mFolder;
    std::string mLogs;
};

bool EditionBuilt()
{
    return sampletest::SampleGameBuilt() && fs::exists(sampletest::kGameFolder / "ce" / "_datadirs" / "properties");
}

bool IsParchment(uint32_t rgb) { return (rgb >> 16) > 0xD0u && ((rgb >> 8) & 255) > 0xC0u; }

// The menu offers the extras book and, until the story is done, a dimmed extra play whose
// message says why and closes on its button. The book opens on its first page; a page turned
// there is where the in-game guide opens (the Shore's page, its sky in the picture), and the
// page turned in the guide is kept in the profile when it closes.
TEST(SampleExtraTest, TheEditionsExtrasBookAndGuideShareThePageTheKeeperLastRead)
{
    if (!EditionBuilt())
        GTEST_SKIP() << "the sample content is not built";
    EditionRun run("tesk-edition");
    ASSERT_TRUE(run.Play("1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n"
                         "10000 text Ida\n10100 key 13\n"
                         "10600 click 512 580\n"  // the keeper's tale, locked
                         "11000 capture locked.png\n"
                         "11200 click 512 440\n"  // its message's button
                         "11500 click 512 468\n"  // the extras book
                         "12000 capture extras.png\n"
                         "12200 click 794 676\n"  // the next page
                         "12800 click 852 60\n"   // closed
                         "13200 capture menu.png\n"
                         "14000 click 512 300\n14500 click 620 324\n14800 click 400 520\n"
                         "38000 click 512 440\n40000 click 512 440\n42000 click 512 440\n"
                         "44000 click 764 44\n"  // the display's guide button
                         "45000 capture guide.png\n"
                         "45300 click 794 676\n"  // the next page
                         "46000 click 852 60\n"   // closed
                         "46500 capture shore.png\n"
                         "47000 close\n"));
    EXPECT_NE(run.Log().find("Flow: in-game board of shore"), std::string::npos) << run.Log();

    // The message's dark panel over the menu; gone after its button.
    const uint32_t message = CapturedPixel(run.Frame("locked.png"), 300, 330);
    EXPECT_LT(message >> 16, 0x40u) << std::hex << message;
    EXPECT_GT(message & 255, message >> 16) << std::hex << message;
    EXPECT_GT(CapturedPixel(run.Frame("menu.png"), 300, 330) >> 16, 0x50u);

    // The book's parchment below its picture, which shows the night sky of the island.
    EXPECT_TRUE(IsParchment(CapturedPixel(run.Frame("extras.png"), 300, 560)));
    EXPECT_LT(CapturedPixel(run.Frame("extras.png"), 170, 215) >> 16, 0x40u);
    EXPECT_FALSE(IsParchment(CapturedPixel(run.Frame("menu.png"), 300, 560)));

    // In play the guide opens at the page turned in the menu: the Shore under its grey sky.
    EXPECT_TRUE(IsParchment(CapturedPixel(run.Frame("guide.png"), 300, 560)));
    EXPECT_GT(CapturedPixel(run.Frame("guide.png"), 170, 215) >> 16, 0x60u);
    EXPECT_FALSE(IsParchment(CapturedPixel(run.Frame("shore.png"), 300, 560)));
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<GuideListNum>2</GuideListNum>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<ExtraPlayIsEnabled>0</ExtraPlayIsEnabled>"), std::string::npos) << profile;
}

// A player whose story is done, as the game keeps it: the extra play opens on the menu's
// next refresh.
void WriteFinishedStoryPlayer(const fs::path& data)
{
    fs::create_directories(data);
    tesk::vfs::Init();
    {
        ProfileManager profiles("Profiles.xml", tesk::vfs::Path(data.string().c_str(), true));
        profiles.SelectOrAddProfile(nstd::string("Ida"));
        ProfileGameState& state = profiles.GetCurrentProfileForWrite().gameState;
        state.StandartScene = 3;
        state.Difficulty = 0;
        profiles.Save(true);
    }
    tesk::vfs::Shutdown();
}

// The pixel's brightness: the sum of its three channels.
int Brightness(uint32_t rgb) { return int(rgb >> 16) + int((rgb >> 8) & 255) + int(rgb & 255); }

TEST(SampleExtraTest, TheKeepersTaleOpensOnceTheStoryIsDoneAndItsLampLightsTheCave)
{
    if (!EditionBuilt())
        GTEST_SKIP() << "the sample content is not built";
    EditionRun run("tesk-keepers-tale");
    WriteFinishedStoryPlayer(run.Data());
    const std::string kToTheMenu = "1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n";
    // The first visit: the bucket traps the crab and the key comes to hand; offered to the
    // chart it goes back to its stone; taken again it opens the lamp's cage. In the close-up
    // the lens takes no click while shutters are over it; one shutter is slid off, then the
    // close-up is shut and the game left.
    ASSERT_TRUE(run.Play(kToTheMenu + "9500 capture menu.png\n"
                         "10000 click 512 580\n"  // the keeper's tale
                         "23000 capture cave.png\n"
                         "23500 click 250 622\n"  // the bucket
                         "24000 capture bucket.png\n"
                         "24500 click 455 604\n"  // over the crab
                         "26000 capture caught.png\n"
                         "26500 click 110 470\n"  // the key offered to the chart
                         "27500 capture dropped.png\n"
                         "28000 click 520 610\n"  // the key again
                         "28800 click 820 420\n"  // onto the cage
                         "30500 capture popup.png\n"
                         "31000 click 512 339\n"  // the lens between two shutters
                         "31500 click 512 294\n"  // the top shutter
                         "32200 capture popup2.png\n"
                         "32500 click 752 584\n"  // the close-up's plate
                         "33800 capture cave2.png\n"
                         "34000 close\n"));
    EXPECT_NE(run.Log().find("Flow: in-game board of keepers_tale"), std::string::npos) << run.Log();
    std::string profile = run.Profile();
    EXPECT_NE(profile.find("<ExtraPlayIsEnabled>1</ExtraPlayIsEnabled>"), std::string::npos) << profile;
    for (const char* saved : {"<Obj id=\"crab\" state=\"1\"", "<Obj id=\"key\" state=\"-1\"",
                              "<Obj id=\"shutter1\" state=\"-1\"", "<Obj id=\"shutter2\" save_pos",
                              "<Obj id=\"lens\" state=\"-2\"", "<Obj id=\"tide\" Color.a=\"0\"",
                              "<LState location=\"keepers_tale\" obj_name=\"Cave.tide\" state_name=\"high\""})
        EXPECT_NE(profile.find(saved), std::string::npos) << saved << "\n" << profile;
}

} // namespace
