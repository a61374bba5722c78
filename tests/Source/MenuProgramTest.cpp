// The front end in the real program on the sample game, played headless by an input script:
// the first start from the name entry to the start of play, the options' effect on the
// sound and the window, and the developer console's commands.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using programtest::ExpectInOrder;
using programtest::ReadFile;
using programtest::SampleRun;

// The title screen, skipped by two clicks once the game has loaded, ends at 5 s; the intro
// follows, skipped by its plate in the lower right corner, then the main menu (by 9 s).
constexpr const char* kSkipTitle = programtest::kTitleAndIntroSkipped;

// The sample's gallery with one film a page, so that the game's two films fill two pages.
std::string OneFilmAPage()
{
    const std::string states = "<Init><Animation id=\"Glow\" play_rate=\"0\" time=\"0\"/>"
                               "<Animation id=\"Dim\" play_rate=\"0\" time=\"1\"/></Init>"
                               "<MouseEnter><Animation id=\"Glow\" state=\"play\" play_rate=\"5\"/></MouseEnter>"
                               "<MouseLeave><Animation id=\"Glow\" state=\"play\" play_rate=\"-5\"/></MouseLeave>"
                               "<Disabled><Animation id=\"Dim\" state=\"play\" play_rate=\"10\"/></Disabled>"
                               "<Enabled><Animation id=\"Dim\" state=\"play\" play_rate=\"-10\"/></Enabled>";
    return "<Widget back=\"videomenu_back\">"
           "<Button id=\"video_prev\" obj_path=\"parts/prev\" rect=\"212 560 200 48\" default_disable=\"true\">" +
           states + "</Button>"
                    "<Button id=\"video_next\" obj_path=\"parts/next\" rect=\"812 560 200 48\" default_disable=\"true\">" +
           states + "</Button>"
                    "<Button id=\"video_back\" obj_path=\"parts/back\" rect=\"512 640 200 48\"/>"
                    "<Videos period=\"1.8\"><Button id=\"video1\" type=\"video_button\" obj_path=\"parts/frame\" "
                    "rect=\"212 380 176 136\"/></Videos></Widget>";
}

// Clicks on the title card's skip object at moments of the card: its first frame, the middle,
// a moment before its end, and a second press on the same place held until the menu is in.
// The title ends by itself, after the line that waits for it: the lines after it count from
// the card's first frame.
struct SkipMoment {
    const char* name;
    const char* input;
};
constexpr SkipMoment kSkipMoments[] = {
    {"first_frame", "2000 click 912 724\n"},
    {"middle", "5000 click 912 724\n"},
    {"before_the_end", "7900 click 912 724\n"},
    {"pressed_again", "5000 click 912 724\n5150 down 912 724\n6500 up 912 724\n"},
};

std::vector<std::string> SkipScripts()
{
    std::vector<std::string> scripts = {std::string(kSkipTitle) + "10000 text Ida\n10100 key 13\n11000 close\n"};
    for (const SkipMoment& moment : kSkipMoments)
        scripts.push_back(std::string("1000 click 500 400\n2000 wait Start-up: the title screen has ended\n") +
                          moment.input + "11000 capture skip_" + moment.name + ".png\n11500 close\n");
    return scripts;
}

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
                                  "12800 click 640 364\n"          // keep the shape: not offered
                                  "13000 click 640 322\n"          // full screen off
                                  "13500 click 512 548\n"          // back
                                  "14000 click 512 300\n"          // Play
                                  "14500 click 620 324\n"          // casual
                                  "14800 click 400 520\n"          // OK
                                  "18000 close\n"});
        // The sound slider let go below its strip; then a gallery that holds one film a page
        // (the sample's look, one frame) after the ending was played from the console.
        // The sound slider let go below its strip. The second start plays the intro to the
        // player, the console plays the ending; then a gallery that holds one film a page (the
        // sample's look with its first frame) turns to its second page.
        runs.Add("release_and_films",
                 {std::string(kSkipTitle) +
                      "10000 text Ida\n10100 key 13\n"
                      "12000 click 512 356\n"          // Options
                      "12500 drag 750 280 600 330\n"   // the sound from full down, let go below
                      "12600 wait Options: the sound volume's test sound plays\n"
                      "12700 capture test_sound.png\n"
                      "13000 click 512 548\n"          // back
                      "14000 close\n",
                  std::string(kSkipTitle) +
                      "9000 cm cm:app.devmode\n"
                      "9100 cm cm:location.start 3\n"
                      "9200 wait Flow: cut-scene PX_ending\n"
                      "10000 click 912 724\n"          // its "Skip", early
                      "10100 wait Flow: main menu\n"
                      "12500 click 512 412\n"          // Films
                      "13500 capture films_first.png\n"
                      "13600 click 812 560\n"          // Next
                      "13700 wait Films: page 2 of 2\n"
                      "16000 capture films_second.png\n"
                      "16500 close\n"},
                 [](SampleRun& run) { run.Overlay({{"guis/videomenu/videomenu.xml", OneFilmAPage()}}); });
        // On a display of another shape than the game's, full screen offers to let the
        // picture lose its shape: unticked, the picture is stretched over the display.
        runs.Add("wide_display",
                 {std::string(kSkipTitle) +
                  "10000 text Ida\n10100 key 13\n"
                  "12000 click 512 356\n"          // Options
                  "12500 capture options_kept.png\n"
                  "12800 click 640 322\n"          // full screen off: a window keeps the shape
                  "13100 click 640 322\n"          // and on again: the shape box is offered again
                  "13400 click 640 364\n"          // keep the picture's shape: off
                  "13700 capture options_stretched.png\n"
                  "14000 click 512 548\n"          // back
                  "14500 close\n"},
                 [](SampleRun& run) { run.CommandPrefix("TESK_HEADLESS_DESKTOP=1280x1024"); });
        // Options opened on a 1280x1024 display; the keys that switch the screen mode go
        // through its three modes while the dialog stays open: F11 lets the picture lose its
        // shape, Alt+Enter puts it in a window, F11 brings full screen with the shape back.
        runs.Add("mode_keys",
                 {std::string(kSkipTitle) +
                  "10000 text Ida\n10100 key 13\n"
                  "12000 click 512 356\n"          // Options
                  "12500 capture mode_kept.png\n"
                  "12800 key 122\n"
                  "13300 capture mode_stretched.png\n"
                  "13600 keydown 18\n13650 key 13\n13700 keyup 18\n"
                  "14100 capture mode_window.png\n"
                  "14400 key 122\n"
                  "14900 capture mode_full.png\n"
                  "15200 click 512 548\n"          // back
                  "15700 close\n"},
                 [](SampleRun& run) { run.CommandPrefix("TESK_HEADLESS_DESKTOP=1280x1024"); });
        // A player comes back, opens the options and leaves them by "Back" without a change.
        runs.Add("options_unchanged", {std::string(kSkipTitle) + "10000 text Ida\n10100 key 13\n11000 close\n",
                                       std::string(kSkipTitle) +
                                           "9000 click 512 356\n"   // Options
                                           "9500 capture options_unchanged.png\n"
                                           "10000 click 512 548\n"  // back
                                           "10500 close\n"});
        runs.Add("title_card_skip", SkipScripts());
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
                        "\nFlow: story entry 0\n", "\nFlow: cut-scene PX_arrival\n"});
    const std::string list = ReadFile(run.Data() / "Profiles.xml");
    EXPECT_NE(list.find("Mara Quill"), std::string::npos) << list;
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<Name>Mara Quill</Name>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<SoundVolume>50</SoundVolume>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<FullScreen>0</FullScreen>"), std::string::npos) << profile;
    // The display has the game's shape: the picture keeps it, and the box that would let it go
    // is not offered.
    EXPECT_NE(profile.find("<AspectCorrected>1</AspectCorrected>"), std::string::npos) << profile;
}

// A new player's full screen on a 1280x1024 display keeps the picture's shape, and the
// options offer to let it go: the box is ticked and answers, also after full screen was
// switched off (a window keeps the shape) and on again in the same visit; "Back" keeps the choice.
TEST_F(MenuProgramTest, ADisplayOfAnotherShapeLetsThePictureLoseItsShape)
{
    const SampleRun& run = Played("wide_display");
    const std::string& log = run.Log();
    ExpectInOrder(log, {"\nDesktop 1280 x 1024 [5:4]\n", "\nMode Fullscreen=1 Resolution=1024x768 ",
                        "\nFlow: main menu\n", "\nMode Fullscreen=0 ", "\nMode Fullscreen=1 "});
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<FullScreen>1</FullScreen>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<AspectCorrected>0</AspectCorrected>"), std::string::npos) << profile;
    // The tick's lamp yellow in the box, then the dark empty box.
    const uint32_t kept = programtest::CapturedPixel(run.Frame("options_kept.png"), 637, 373);
    const uint32_t stretched = programtest::CapturedPixel(run.Frame("options_stretched.png"), 637, 373);
    EXPECT_GT(kept >> 16 & 255, 200u) << std::hex << kept;
    EXPECT_GT(kept >> 8 & 255, 150u) << std::hex << kept;
    EXPECT_LT(stretched >> 16 & 255, 100u) << std::hex << stretched;
}

// The full-screen and shape boxes of open options show the mode the keys switch to, frame by
// frame; "Back" keeps the last one.
TEST_F(MenuProgramTest, TheOptionsBoxesFollowTheScreenModeWhileOpen)
{
    const SampleRun& run = Played("mode_keys");
    ExpectInOrder(run.Log(), {"\nFlow: main menu\n", "\nMode Fullscreen=0 ", "\nMode Fullscreen=1 "});
    // The tick's lamp yellow in a box; an empty box is dark, also when greyed over.
    const auto ticked = [](uint32_t rgb) { return (rgb >> 16 & 255) > 200 && (rgb >> 8 & 255) > 150; };
    const auto empty = [](uint32_t rgb) { return (rgb >> 16 & 255) < 100; };
    const struct {
        const char* frame;
        bool fullScreen;
        bool keepShape;
    } kModes[] = {
        {"mode_kept.png", true, true},
        {"mode_stretched.png", true, false},
        {"mode_window.png", false, false},
        {"mode_full.png", true, true},
    };
    for (const auto& mode : kModes) {
        const goldentest::CapturedPicture picture(run.Frame(mode.frame));
        const uint32_t fullScreen = picture.At(637, 331);
        const uint32_t keepShape = picture.At(637, 373);
        EXPECT_TRUE(mode.fullScreen ? ticked(fullScreen) : empty(fullScreen))
            << mode.frame << std::hex << " " << fullScreen;
        EXPECT_TRUE(mode.keepShape ? ticked(keepShape) : empty(keepShape))
            << mode.frame << std::hex << " " << keepShape;
    }
    const std::string profile = run.Profile();
    EXPECT_NE(profile.find("<FullScreen>1</FullScreen>"), std::string::npos) << profile;
    EXPECT_NE(profile.find("<AspectCorrected>1</AspectCorrected>"), std::string::npos) << profile;
}

// Showing the menu changes nothing in the profile: options left by "Back" without a change
// write no file.
TEST_F(MenuProgramTest, OptionsLeftUnchangedWriteNoProfile)
{
    const SampleRun& run = Played("options_unchanged");
    EXPECT_NE(run.Log().find("\nProfile of Ida written\n"), std::string::npos) << "the new player is written";
    const std::string& log = run.LastLog();
    const size_t menu = ExpectInOrder(log, {"\nFlow: main menu\n"});
    EXPECT_EQ(log.find("Profile of Ida written", menu), std::string::npos) << log;
    const uint32_t fullScreen = programtest::CapturedPixel(run.Frame("options_unchanged.png"), 637, 331);
    EXPECT_GT(fullScreen >> 16 & 255, 200u) << "the options were open: full screen ticked " << std::hex << fullScreen;
}

// A click on the title card's skip object ends the card at once, at any moment of it, and
// reaches nothing else: the menu follows without a question, also when the place is pressed
// again as the menu fades in and let go once it is in.
TEST_F(MenuProgramTest, AClickOnTheTitleCardsSkipSkipsItAndNothingElse)
{
    const SampleRun& run = Played("title_card_skip");
    // One log a start, each ending with the program.
    std::vector<std::string> logs;
    const std::string& all = run.Log();
    for (size_t at = 0, end; (end = all.find("\nShutdown complete", at)) != std::string::npos; at = end + 1)
        logs.push_back(all.substr(at, end - at));
    ASSERT_EQ(logs.size(), std::size(kSkipMoments) + 1) << all;
    for (size_t i = 0; i < std::size(kSkipMoments); ++i) {
        const SkipMoment& moment = kSkipMoments[i];
        const std::string& log = logs[i + 1];
        ExpectInOrder(log, {"\nFlow: cut-scene PX_intro\n", "\nCut-scene PX_intro skipped\n", "\nFlow: main menu\n"});
        EXPECT_EQ(log.find("Menu: "), std::string::npos) << moment.name << "\n" << log;
        // The game's name in the menu's lamp yellow, not dimmed under a question.
        const uint32_t name =
            programtest::CapturedPixel(run.Frame(std::string("skip_") + moment.name + ".png"), 335, 80);
        EXPECT_GT(name >> 16 & 255, 200u) << moment.name << std::hex << " " << name;
    }
}

// A slider let go off its strip still takes the release: the sound slider plays its test
// sound. With a page for each film, "Next" is lit on the first page and turns to the second,
// which shows the ending's preview; "Previous" is lit there.
TEST_F(MenuProgramTest, TheSliderLetGoBesideItsStripAndTheGallerysSecondPage)
{
    const SampleRun& run = Played("release_and_films");
    const std::string& log = run.Log();
    ExpectInOrder(log, {"\nFlow: main menu\n", "\nMusic: the menu music plays\n",
                        "\nOptions: the sound volume's test sound plays\n", "\nFlow: cut-scene PX_intro\n",
                        "\nFlow: cut-scene PX_ending\n", "\nCut-scene PX_ending skipped\n", "\nFlow: main menu\n",
                        "\nMusic: the menu music plays\n", "\nFilms: page 2 of 2\n"});
    EXPECT_EQ(log.find("Content error"), std::string::npos) << log;
    const std::string profile = run.Profile();
    EXPECT_EQ(profile.find("<SoundVolume>100</SoundVolume>"), std::string::npos) << "the drag lowered the sound";
    const goldentest::CapturedPicture first(run.Frames() / "films_first.png");
    const goldentest::CapturedPicture second(run.Frames() / "films_second.png");
    // The one frame of the page holds the intro's preview first, then the ending's (the skip
    // came early: the menu's music, fading out for the film, comes back): the two differ where
    // the frame's inside is.
    EXPECT_NE(first.At(212, 380), second.At(212, 380));
    // "Next" is lit (the plank's brown) on the first page and greyed over on the last.
    auto brown = [](uint32_t rgb) { return int(rgb >> 16 & 255) - int(rgb & 255) > 40; };
    EXPECT_TRUE(brown(first.At(812 - 70, 560 + 10))) << std::hex << first.At(812 - 70, 570);
    EXPECT_FALSE(brown(second.At(812 - 70, 560 + 10))) << std::hex << second.At(812 - 70, 570);
    EXPECT_TRUE(brown(second.At(212 - 70, 560 + 10))) << std::hex << second.At(212 - 70, 570);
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
    // After the title card, only the start with a number plays the story's first entry, the
    // boat's arrival; the title card never plays twice.
    const size_t intro = log.find("Flow: cut-scene PX_intro");
    ASSERT_NE(intro, std::string::npos) << log;
    EXPECT_EQ(log.find("Flow: cut-scene PX_intro", intro + 1), std::string::npos) << log;
    const size_t arrival = log.find("Flow: cut-scene PX_arrival", intro + 1);
    EXPECT_NE(arrival, std::string::npos) << log;
    EXPECT_EQ(log.find("Flow: cut-scene", arrival + 1), std::string::npos) << log;
}

} // namespace
