// The front end in the real program on the sample game, played headless by an input script:
// the first start from the name entry to the start of play, the options' effect on the
// sound and the window, and the developer console's commands.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using programtest::ExpectInOrder;
using programtest::ReadFile;
using programtest::SampleRun;

// The title screen, skipped by two clicks once the game has loaded, ends at 5 s; the intro
// follows, skipped by its plate in the lower right corner, then the main menu (by 9 s).
constexpr const char* kSkipTitle = programtest::kTitleAndIntroSkipped;

class MenuProgramTest : public programtest::PlayedRunsTest<MenuProgramTest> {
public:
    static constexpr const char* kRunFolder = "tesk-menus";
    static void AddRuns(programtest::RunSet& runs)
    {
        runs.Add("first_start", {std::string(kSkipTitle) +
                                  "10000 text Mara Quill\n"
                                  "10100 key 13\n"
                                  "12000 click 512 356\n"          // Options
                                  "12500 drag 750 280 640 280\n"   // sound from full to half
                                  "13000 click 640 322\n"          // full screen off
                                  "13500 click 512 548\n"          // back
                                  "14000 click 512 300\n"          // Play
                                  "14500 click 620 324\n"          // casual
                                  "14800 click 400 520\n"          // OK
                                  "18000 close\n"});
        runs.Add("console", {std::string(kSkipTitle) +
                             "10000 text Ida\n10100 key 13\n"
                             "10500 cm cm:location.hideObjects\n"   // refused
                             "10600 cm cm:app.devmode\n"
                             "10700 cm cm:location.hideObjects\n"
                             "10800 cm cm:location.hideObjects\n"
                             "10900 cm cm:location.hideObjects\n"
                             "11000 cm cm:location.developerInfo\n"
                             "11030 cm cm:location.developerInfo\n"
                             "11060 cm cm:location.developerInfo\n"
                             "11100 cm cm:app.console\n"
                             "11200 cm cm:app.locations_list\n"
                             "11300 cm cm:app.console\n"
                             "11400 cm cm:location.start x\n"
                             "11500 cm cm:location.start 0\n"
                             "12000 close\n"});
    }
};

// No player yet: the menu asks for a name; Enter creates the player. The options change the
// sound volume and the window at once and keep them in the profile (the sound slider from
// full to half: 100 to 50; the sample starts full screen). "Play" asks for the difficulty;
// "OK" fades the menu out and the story starts.
TEST_F(MenuProgramTest, FirstStartCreatesThePlayerSetsOptionsAndStartsTheStory)
{
    const SampleRun& run = Played("first_start");
    const std::string& log = run.Log();
    ExpectInOrder(log, {"\nMode Fullscreen=1 ", "\nFlow: main menu\n", "\nMode Fullscreen=0 ",
                        "\nFlow: story entry 0\n", "\nFlow: cut-scene PX_intro\n"});
    const std::string list = ReadFile(run.Data() / "Profiles.xml");
    EXPECT_NE(list.find("Mara Quill"), std::string::npos) << list;
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<Name>Mara Quill</Name>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<SoundVolume>50</SoundVolume>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<FullScreen>0</FullScreen>"), std::string::npos) << profile;
}

// The console's commands run from command texts in developer mode and are refused
// otherwise: the developer overlay's mode, the developer information's three modes, the list of
// locations.
TEST_F(MenuProgramTest, ConsoleCommandsRunOnlyInDeveloperMode)
{
    const std::string& log = Played("console").Log();
    ExpectInOrder(log, {"\nConsole: hide-objects mode 1\n", "\nConsole: hide-objects mode 2\n",
                        "\nConsole: hide-objects mode 0\n", "\nConsole: developer info 1\n",
                        "\nConsole: developer info 2\n", "\nConsole: developer info 0\n",
                        "\nLocation list shown\n", "\nLocation list hidden\n", "\nLocation list shown\n"});
    const size_t devmode = log.find("Console: hide-objects mode 1");
    EXPECT_EQ(log.rfind("Console: hide-objects", devmode == std::string::npos ? 0 : devmode - 1), std::string::npos)
        << "outside developer mode the command does nothing";
    // After the intro, only the start with a number plays the story's first entry again.
    const size_t intro = log.find("Flow: cut-scene PX_intro");
    ASSERT_NE(intro, std::string::npos) << log;
    const size_t again = log.find("Flow: cut-scene PX_intro", intro + 1);
    EXPECT_NE(again, std::string::npos) << log;
    EXPECT_EQ(log.find("Flow: cut-scene", again + 1), std::string::npos) << log;
}

} // namespace
