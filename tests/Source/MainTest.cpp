// The program's start: properties from the resource folder, the log named after the
// executable in the application-data folder named after the title, the exit codes.
#include "ProgramRun.h"
#include "Profile/ProfileManager.h"
#include "tesk/core/Vfs.h"
#include "_fendle/GoldenPicture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A copy of the program in a folder of its own, so that runs in parallel share nothing.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("tesk-main-" + std::to_string(getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "bin");
        fs::copy_file(fs::path(TESK_BUILD_DIR) / "game" / "vantrel", mFolder / "bin" / "renamed.bin");
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // The properties, a resource manifest (empty unless the test gives one) and a game
    // structure of one location, without which the game does not start.
    void WriteProperties(const fs::path& resourceFolder, const std::string& props,
                         const std::string& manifest = "<ResourceManifest/>")
    {
        WriteFile(resourceFolder / "_datadirs" / "properties" / "properties.xml",
                  "<App.Properties><Props>" + props + "</Props></App.Properties>");
        WriteFile(resourceFolder / "_datadirs" / "properties" / "resources.xml", manifest);
        WriteFile(resourceFolder / "_datadirs" / "locations" / "GameStructure.xml",
                  "<GameStructure><Normal><Location path=\"shore\"/></Normal></GameStructure>");
    }

    // Runs the program from the working folder with APPDATA in the test's folder; the exit code.
    int Run(const fs::path& workingFolder, const std::string& arguments = "")
    {
        const std::string command = "cd '" + workingFolder.string() + "' && TESK_HEADLESS=1 APPDATA='" +
                                    (mFolder / "appdata").string() + "' '" +
                                    (mFolder / "bin" / "renamed.bin").string() + "' " + arguments +
                                    " >/dev/null 2>&1";
        return ExitCode(command);
    }

    // The exit code of the command; -1 when it ran past the limit of a run and was killed
    // (which fails the test), or ended by a signal.
    static int ExitCode(const std::string& command)
    {
        const programtest::CommandEnd end = programtest::RunWithin(command, kRunLimit);
        EXPECT_FALSE(end.overran) << "ran past " << kRunLimit.count() << " s and was killed: " << command;
        return !end.overran && WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1;
    }
    static constexpr std::chrono::seconds kRunLimit{300};

    fs::path AppData() const { return mFolder / "appdata" / "Vantrel"; }

    // Runs the sample game headless with the input script, whose "capture" lines name files
    // of the given folder; the exit code.
    int RunSample(const std::string& script, const fs::path& frames)
    {
        std::string lines;
        for (size_t at = 0; at < script.size();) {
            const size_t end = script.find('\n', at);
            std::string line = script.substr(at, end - at);
            const size_t capture = line.find("capture ");
            if (capture != std::string::npos)
                line = line.substr(0, capture + 8) + (frames / line.substr(capture + 8)).string();
            lines += line + "\n";
            at = end + 1;
        }
        WriteFile(mFolder / "input.txt", lines);
        const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
        const std::string command = "TESK_SCRIPT_DEADLINE=0 TESK_HEADLESS=1 APPDATA='" + (mFolder / "appdata").string() + "' '" +
                                    (game / "vantrel").string() + "' -script:" + (mFolder / "input.txt").string() +
                                    " >/dev/null 2>&1";
        return ExitCode(command);
    }

    fs::path mFolder;
};

TEST_F(ProgramTest, LogsInTheApplicationDataFolderNamedAfterTheTitle)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Probe\"/>");
    EXPECT_EQ(Run("/"), 0);
    const std::string log = ReadFile(AppData() / "Probe" / "renamed.log");
    const std::string first = "renamed started: \"Probe\", data in " + (AppData() / "Probe").string() + "\n";
    EXPECT_EQ(log.substr(0, first.size()), first);
    EXPECT_NE(log.find("ended with exit code 0\n"), std::string::npos);
}

// A damaged package and a damaged properties file are read before the log can open: the
// start fails with a non-zero code, and the log still tells what went wrong.
TEST_F(ProgramTest, ADamagedStartFailsAndItsLogKeepsTheEarlyLines)
{
    WriteFile(mFolder / "bin" / "_datadirs" / "properties" / "properties.xml", "\x89PNG not properties");
    WriteFile(mFolder / "bin" / "_datapaks" / "broken.pak", std::string("PK\x03\x04 cut short"));
    EXPECT_EQ(Run("/"), 3);
    const std::string log = ReadFile(AppData() / "renamed.log");
    EXPECT_NE(log.find("broken.pak' is not a readable zip package"), std::string::npos) << log;
    EXPECT_NE(log.find("properties.xml is missing or damaged"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(AppData() / "VANTREL_PROJECT"));
}

// Properties under another root give the game none of them (its title neither, nor so its
// data folder): the file is told, and the start fails as for a damaged one.
TEST_F(ProgramTest, PropertiesWithoutTheirRootAreToldAndFailTheStart)
{
    WriteFile(mFolder / "bin" / "_datadirs" / "properties" / "properties.xml",
              "<Props><AppTitle text=\"Probe\"/></Props>");
    EXPECT_EQ(Run("/"), 3);
    const std::string log = ReadFile(AppData() / "renamed.log");
    EXPECT_NE(log.find("properties/properties.xml: the properties file holds no App.Properties element"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(AppData() / "Probe"));
    EXPECT_FALSE(fs::exists(AppData() / "VANTREL_PROJECT"));
}

TEST_F(ProgramTest, EditionsKeepTheirDataApartAndTheTitleHasADefault)
{
    WriteProperties(mFolder / "bin", "<Survey bool=\"\"/><CollectorsEdition bool=\"true\"/>");
    EXPECT_EQ(Run("/"), 0);
    EXPECT_TRUE(fs::exists(AppData() / "VANTREL_PROJECT_Survey_CE" / "renamed.log"));
}

TEST_F(ProgramTest, ResourceFolderFromTheWorkingFolderOnRequest)
{
    WriteProperties(mFolder / "work", "<AppTitle text=\"FromCwd\"/>");
    EXPECT_EQ(Run(mFolder / "work", "-ARD=CWD"), 0);
    EXPECT_TRUE(fs::exists(AppData() / "FromCwd" / "renamed.log"));
}

TEST_F(ProgramTest, CrashSwitchWritesTheReportAndFails)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Crashing\"/>");
    fs::create_directories(mFolder / "work");
    EXPECT_NE(Run(mFolder / "work", "-crash"), 0);
    const std::string report = ReadFile(mFolder / "work" / "crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nLogical Address: "), std::string::npos);
    EXPECT_NE(report.find("Product: Crashing\r\nVersion:  v0.2189.alpha\r\nTime Loaded: "), std::string::npos);
    EXPECT_NE(report.find("\r\nFullscreen: Yes\r\nPrimary ThreadId: "), std::string::npos);
}

TEST_F(ProgramTest, CrashSwitchIsComparedExactly)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Calm\"/>");
    fs::create_directories(mFolder / "work");
    EXPECT_EQ(Run(mFolder / "work", "-Crash -crashed"), 0);
    EXPECT_FALSE(fs::exists(mFolder / "work" / "crash.txt"));
}

TEST_F(ProgramTest, HeadlessInputScriptEndsTheRunWithItsClose)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Scripted\"/>");
    WriteFile(mFolder / "input.txt", "# a short session\n0 move 10 10\n50 key A\n100 close\n");
    EXPECT_EQ(Run("/", "-script:" + (mFolder / "input.txt").string()), 0);
}

TEST_F(ProgramTest, SecondStartLeavesItsNoticeAndEndsWithZero)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Single\"/>");
    fs::create_directories(AppData() / "Single");
    // This test holds the lock as the running instance would.
    const int lock = open((AppData() / "Single" / "NotifySingle.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Run("/"), 0);
    EXPECT_TRUE(fs::exists(AppData() / "Single" / "NotifySingle.notice"));
    close(lock);
}

TEST_F(ProgramTest, BrokenManifestIsShownAndTheStartFails)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Broken\"/>", "<Manifest><Resources id=\"Init\"/></Manifest>");
    EXPECT_EQ(Run("/"), 3);
    const std::string log = ReadFile(AppData() / "Broken" / "renamed.log");
    EXPECT_NE(log.find("Message box \"Popup\""), std::string::npos) << log;
}

TEST_F(ProgramTest, GameGroupLoadsOnTheLoadingThreadAndItsFailureEndsTheStart)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Loading\"/>",
                    "<ResourceManifest><Resources id=\"Game\"><String id=\"S\" value=\"v\"/>"
                    "<StringTable id=\"STR_GONE\" path=\"strings/gone.xml\"/></Resources></ResourceManifest>");
    // Without an input script the driver closes at the first pass, and the loading thread
    // may stop on the quit before it reaches the missing table: keep the window open.
    WriteFile(mFolder / "input.txt", "60000 close\n");
    EXPECT_EQ(Run("/", "-script:" + (mFolder / "input.txt").string()), 3);
    const std::string log = ReadFile(AppData() / "Loading" / "renamed.log");
    // Told once, in the one wording, when the manifest was read; the group's load ends on it.
    EXPECT_EQ(programtest::Count(log, "Content error: properties/resources.xml, line 1: file \"strings/gone.xml\" names nothing"),
              1u)
        << log;
    EXPECT_NE(log.find("Start-up: resource group Game failed: properties/resources.xml, line 1: file "
                       "\"strings/gone.xml\" names nothing"),
              std::string::npos)
        << log;
}

// A manifest's faults in a normal run: a missing image of the group "Game" ends the start in
// order, with a message that names the file, the id and the manifest; an id declared twice
// is reported and the game goes on with the later entry. No assertion box either way.
TEST_F(ProgramTest, ManifestFaultsAreContentErrorsNamingIdFileAndManifest)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Missing\"/>",
                    "<ResourceManifest><Resources id=\"Game\"><String id=\"S\" value=\"v\"/>"
                    "<Image id=\"IMAGE_GONE\" path=\"images/gone\"/></Resources></ResourceManifest>");
    WriteFile(mFolder / "input.txt", "60000 close\n");
    EXPECT_EQ(Run("/", "-script:" + (mFolder / "input.txt").string()), 3);
    std::string log = ReadFile(AppData() / "Missing" / "renamed.log");
    // Told once, in the one wording, with its box; the start's end shows no second box for it.
    EXPECT_EQ(programtest::Count(log, "Content error: properties/resources.xml, line 1: image file \"images/gone\" names nothing"),
              1u)
        << log;
    EXPECT_NE(log.find("Start-up: resource group Game failed: properties/resources.xml, line 1: image file"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Message box \"Popup\""), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion"), std::string::npos) << log;

    WriteProperties(mFolder / "bin", "<AppTitle text=\"Twice\"/>",
                    "<ResourceManifest><Resources id=\"Init\"><String id=\"S\" value=\"first\"/></Resources>"
                    "<Resources id=\"Game\"><String id=\"S\" value=\"second\"/></Resources></ResourceManifest>");
    WriteFile(mFolder / "input.txt", "100 wait Start-up: group Game loaded\n3000 close\n");
    // The game loads; without a main menu of its own it then ends as a failed start.
    EXPECT_EQ(Run(mFolder, "-script:" + (mFolder / "input.txt").string()), 3);
    log = ReadFile(AppData() / "Twice" / "renamed.log");
    EXPECT_NE(log.find("Content error: The resource id S is declared twice: \"\" in properties/resources.xml, then "
                       "\"\" in properties/resources.xml; the later one is used"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Start-up: group Game loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion"), std::string::npos) << log;
    EXPECT_NE(ReadFile(mFolder / "error_list.txt").find("The resource id S is declared twice"), std::string::npos);
}

TEST_F(ProgramTest, MissingManifestIsShownInTheLogAndTheStartFails)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"NoManifest\"/>");
    fs::remove(mFolder / "bin" / "_datadirs" / "properties" / "resources.xml");
    EXPECT_NE(Run("/"), 0);
    const std::string log = ReadFile(AppData() / "NoManifest" / "renamed.log");
    EXPECT_NE(log.find("Start-up: resource manifest properties/resources.xml failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("Message box \"Popup\""), std::string::npos) << log;
}

// No location at all, or one location named twice: the start fails.
TEST_F(ProgramTest, AGameWithoutLocationsOrWithOneNamedTwiceDoesNotStart)
{
    const struct {
        const char* title;
        const char* structure;
    } cases[] = {{"Empty", "<GameStructure/>"},
                 {"Twice", "<GameStructure><Normal><Location path=\"shore\"/><Location path=\"cove\"/>"
                           "<Location path=\"shore\"/></Normal></GameStructure>"}};
    for (const auto& c : cases) {
        WriteProperties(mFolder / "bin", std::string("<AppTitle text=\"") + c.title + "\"/>");
        WriteFile(mFolder / "bin" / "_datadirs" / "locations" / "GameStructure.xml", c.structure);
        // The window stays open until the loading thread has read the structure.
        WriteFile(mFolder / "input.txt", "60000 close\n");
        EXPECT_EQ(Run("/", "-script:" + (mFolder / "input.txt").string()), 3) << c.title;
        const std::string log = ReadFile(AppData() / c.title / "renamed.log");
        EXPECT_NE(log.find("Start-up: the game structure lists no location, or names one twice; the game ends\n"),
                  std::string::npos)
            << log;
    }
}

// The players' list and profiles are read at start: a player saved by the profile code is
// found and current; a damaged list is moved aside, kept, made again from the players'
// folders, and the player is told.
TEST_F(ProgramTest, StartReadsThePlayersAndRebuildsADamagedList)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Players\"/>");
    const fs::path data = AppData() / "Players";
    fs::create_directories(data);
    tesk::vfs::Init();
    {
        ProfileManager manager("Profiles.xml", tesk::vfs::Path(data.string().c_str(), true));
        manager.SelectOrAddProfile(nstd::string("Ann"));
        manager.Save(true);
    }
    tesk::vfs::Shutdown();
    EXPECT_EQ(Run("/"), 0);
    std::string log = ReadFile(data / "renamed.log");
    EXPECT_NE(log.find("Start-up: 1 player profile(s), current \"Ann\"\n"), std::string::npos) << log;

    WriteFile(data / "Profiles.xml", std::string(99, ' '));
    fs::remove(data / "renamed.log");
    EXPECT_EQ(Run("/"), 0);
    log = ReadFile(data / "renamed.log");
    EXPECT_NE(log.find("The list of players could not be used and was made again from the players' folders."),
              std::string::npos) << log;
    EXPECT_NE(log.find("Start-up: 1 player profile(s), current \"Ann\"\n"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(data / "Profiles.xml.damaged"));
    EXPECT_TRUE(fs::exists(data / "0" / "Profile.xml"));
    EXPECT_NE(ReadFile(data / "Profiles.xml").find("Name=\"Ann\" Path=\"0\""), std::string::npos);
}

// The sample game started in the background with the input script; its process id.
pid_t StartSample(const fs::path& folder, const std::string& script)
{
    WriteFile(folder / "input.txt", script);
    const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
    const pid_t child = fork();
    if (child == 0) {
        setenv("TESK_HEADLESS", "1", 1);
        setenv("APPDATA", (folder / "appdata").c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string argument = "-script:" + (folder / "input.txt").string();
        execl((game / "vantrel").c_str(), "vantrel", argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// A game in the background, watched from outside in real time.
struct BackgroundGame {
    pid_t pid = -1;
    bool reaped = false;
    int status = 0;

    // Waits, at most two minutes, for the line in the log; false when the game ended without it.
    bool AwaitLine(const fs::path& log, const char* line)
    {
        for (int i = 0; i < 1200; ++i) {
            if (ReadFile(log).find(line) != std::string::npos)
                return true;
            if (!reaped && waitpid(pid, &status, WNOHANG) == pid)
                reaped = true;
            if (reaped)
                return ReadFile(log).find(line) != std::string::npos;
            usleep(100 * 1000);
        }
        return false;
    }
    // Ends the game at once when it still runs.
    void Kill()
    {
        if (reaped)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        reaped = true;
    }
};

// A game killed while it runs has already written what it logged up to its last frame.
TEST_F(ProgramTest, AKilledGameLeavesItsLastLines)
{
    if (!fs::exists(fs::path(TESK_BUILD_DIR) / "game" / "_datapaks" / "world.pak"))
        GTEST_SKIP() << "the sample content is not built";
    // The title and the intro skipped: the menu, where the game waits for a name.
    BackgroundGame game{StartSample(mFolder, "1000 click 500 400\n5000 click 500 400\n6500 click 912 724\n"
                                             "100000000 close\n")};
    ASSERT_GT(game.pid, 0);
    const fs::path log = AppData() / "GullrockLight" / "vantrel.log";
    const bool shown = game.AwaitLine(log, "\nFlow: main menu\n");
    const bool running = !game.reaped;
    game.Kill();
    EXPECT_TRUE(shown) << ReadFile(log);
    EXPECT_TRUE(running) << "the game was still running when it was killed";
}

// In developer mode F10 runs the game one step at a time; a termination signal (the road of
// a window close) still saves and ends the program.
TEST_F(ProgramTest, ACloseRequestEndsTheGameWhileItRunsStepByStep)
{
    if (!fs::exists(fs::path(TESK_BUILD_DIR) / "game" / "_datapaks" / "world.pak"))
        GTEST_SKIP() << "the sample content is not built";
    BackgroundGame game{StartSample(mFolder, "500 cm cm:app.devmode\n600 key 121\n100000000 close\n")};
    ASSERT_GT(game.pid, 0);
    const fs::path log = AppData() / "GullrockLight" / "vantrel.log";
    EXPECT_TRUE(game.AwaitLine(log, "\nDeveloper: single step\n")) << ReadFile(log);
    kill(game.pid, SIGTERM);
    const bool ended = game.AwaitLine(log, "\nended with exit code 0\n");
    game.Kill();
    EXPECT_TRUE(ended) << ReadFile(log);
}

// With "StartDebugWidget" set, the sample's title screen first shows the developer start
// widget: the game loads only after its start button; its quit button ends the program.
TEST_F(ProgramTest, TheDeveloperStartWidgetStartsOrQuitsTheGame)
{
    const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
    if (!fs::exists(game / "_datapaks" / "world.pak"))
        GTEST_SKIP() << "the sample content is not built";
    const struct {
        const char* click;
        const char* answer;
        bool loads;
    } cases[] = {{"1000 click 422 486\n", "\nStart-up: the developer start widget starts the game\n", true},
                 {"1000 click 602 486\n", "\nStart-up: the developer start widget quits\n", false}};
    for (const auto& c : cases) {
        fs::remove_all(mFolder / "appdata");
        fs::remove_all(mFolder / "bin" / "_datapaks");
        fs::create_directory_symlink(game / "_datapaks", mFolder / "bin" / "_datapaks");
        // The sample's properties, and the switch.
        WriteFile(mFolder / "bin" / "_datadirs" / "properties" / "!properties.xml",
                  "<App.Properties><Props path=\"properties.xml\"/>"
                  "<Props><StartDebugWidget bool=\"true\"/></Props></App.Properties>");
        WriteFile(mFolder / "input.txt", std::string(c.click) + "9000 close\n");
        EXPECT_EQ(Run("/", "-script:" + (mFolder / "input.txt").string()), 0) << c.answer;
        const std::string log = ReadFile(AppData() / "GullrockLight" / "renamed.log");
        const size_t waits = log.find("\nStart-up: the developer start widget waits for its start button\n");
        const size_t answered = log.find(c.answer);
        EXPECT_NE(waits, std::string::npos) << log;
        EXPECT_NE(answered, std::string::npos) << log;
        EXPECT_LT(waits, answered) << log;
        const size_t loaded = log.find("\nStart-up: group Game loaded\n");
        if (c.loads)
            EXPECT_GT(loaded, answered) << "the loading waited for the button\n" << log;
        else
            EXPECT_EQ(loaded, std::string::npos) << log;
    }
}

// The real program on the sample game: the start-up road in its order up to where the
// title screen takes over, the sample's own key bindings, one shutdown and the publisher's
// page at exit.
TEST_F(ProgramTest, SampleGameStartsInOrderAndEndsOnce)
{
    const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
    if (!fs::exists(game / "_datapaks" / "world.pak"))
        GTEST_SKIP() << "the sample content is not built";
    // F11 and Alt+Enter both switch the screen mode through "cm:app.fullscreen". The
    // close leaves the loading thread ample time on the virtual clock.
    WriteFile(mFolder / "input.txt", "0 move 10 10\n100 key 122\n200 keydown 18\n210 key 13\n220 keyup 18\n"
                                     "6000 close\n");
    const std::string command = "TESK_SCRIPT_DEADLINE=0 TESK_HEADLESS=1 APPDATA='" + (mFolder / "appdata").string() + "' '" +
                                (game / "vantrel").string() + "' -script:" + (mFolder / "input.txt").string() +
                                " >/dev/null 2>&1";
    EXPECT_EQ(ExitCode(command), 0);
    const std::string log = ReadFile(AppData() / "GullrockLight" / "vantrel.log");
    const char* const road[] = {
        "vantrel started: \"GullrockLight\"",
        "\nStart-up: sound system started\n",
        "\nStart-up: resource group Init loaded\n",
        "\nStart-up: 0 player profile(s), current ",
        // The sample's properties ask for the game's own cursors.
        "\nCursor set: big\n",
        "\nStart-up: the game is set up; the title screen takes over from here\n",
        // The loading thread starts as the title screen joins the widgets, so its lines may
        // come before or after the set-up's and the script host's (checked on their own
        // below); the group is told loaded once the thread has ended.
        "\nStart-up: group Game loaded\n",
        "\n1.Shutdown()",
        "\nopen \"https://gullrock.example/\"\n",
        "\n2.Shutdown()\n",
        "\nended with exit code 0\n",
    };
    size_t at = 0;
    for (const char* step : road) {
        const size_t found = log.find(step, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    const size_t structure = log.find("\nGame structure: 4 story entries, 1 extra entries\n");
    EXPECT_NE(structure, std::string::npos) << log;
    EXPECT_LT(log.find("\nStart-up: resource group Init loaded\n"), structure) << log;
    EXPECT_LT(structure, log.find("\nStart-up: group Game loaded\n")) << log;
    const size_t setUp = log.find("\nStart-up: the game is set up;");
    const size_t script = log.find("\nStart-up: script host started; the frame loop begins\n");
    EXPECT_NE(script, std::string::npos) << log;
    EXPECT_LT(setUp, script) << log;
    EXPECT_LT(script, log.find("\n1.Shutdown()")) << log;
    EXPECT_NE(log.find("\nMode Fullscreen=1 "), std::string::npos) << log;
    EXPECT_NE(log.find("\nMode Fullscreen=0 "), std::string::npos) << log;
    EXPECT_EQ(log.find("1.Shutdown()"), log.rfind("1.Shutdown()")) << "shutdown is logged once";
    EXPECT_EQ(log.find("Message box"), std::string::npos) << "no command went without a handler\n" << log;
}

// Without publisher pictures and without the logo scene the title screen still ends once
// the game has loaded: the missing scene is a content error, not a stop. (Without a main
// menu either, the game then ends in order as a failed start.)
TEST_F(ProgramTest, TitleScreenWithoutLogosOrSceneEndsAfterLoading)
{
    WriteProperties(mFolder / "bin", "<AppTitle text=\"Bare\"/>");
    WriteFile(mFolder / "input.txt", "4000 close\n");
    EXPECT_EQ(Run("/", "-script:" + (mFolder / "input.txt").string()), 3);
    const std::string log = ReadFile(AppData() / "Bare" / "renamed.log");
    const size_t missing = log.find("Content error: objs/VantrelLogo/vantrellogo.obj.xml: the logo scene is missing");
    const size_t loaded = log.find("\nStart-up: group Game loaded\n");
    const size_t ended = log.find("\nStart-up: the title screen has ended;");
    EXPECT_NE(missing, std::string::npos) << log;
    ASSERT_NE(loaded, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(loaded, ended);
}

// The title screen on the sample game: the publisher's card (warm paper), the engine's logo
// scene (night blue, under a white veil for its first second) and, once the screen has
// ended, the intro cut-scene fading in from black over the evening sea (its horizon glows
// orange). Timed out, the card shows 5 s and the scene its 4 s of play; clicked, the card
// goes at once, and a click on the scene once loading is done ends it.
TEST_F(ProgramTest, SampleTitleScreenTimesOutOrSkipsOnClicksWhileTheGameLoads)
{
    const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
    if (!fs::exists(game / "_datapaks" / "base.pak"))
        GTEST_SKIP() << "the sample content is not built";
    enum Shows { kPaper, kNight, kIntro };
    auto shows = [](const fs::path& file, Shows kind) {
        const goldentest::CapturedPicture frame(file);
        if (kind == kPaper)
            return frame.At(20, 20) == 0xF4EEE0u;
        if (kind == kNight) {
            const uint32_t rgb = frame.At(20, 20);
            const int r = int(rgb >> 16), g = int((rgb >> 8) & 255), b = int(rgb & 255);
            return b > r + 8 && b > g && b < 80;
        }
        // The glow over the horizon, seen through the fade-in.
        const uint32_t rgb = frame.At(300, 460);
        return int(rgb >> 16) > int(rgb & 255) + 25;
    };
    struct Run {
        const char* name;
        std::string script;
        // Captures, in order, and what each must show.
        std::vector<std::pair<std::string, Shows>> frames;
        bool ends;
    };
    // The title ends at the click at 5 s, or at 9 s when it times out; should loading end
    // later than that on a busy machine, the title waits for it, and the captures of the
    // intro leave it two seconds and more for that.
    const Run runs[] = {
        {"timed out", "2500 capture A.png\n4000 capture B.png\n6500 capture C.png\n8600 capture D.png\n"
                      "10000 capture E.png\n10500 close\n",
         {{"A", kPaper}, {"B", kPaper}, {"C", kNight}, {"D", kNight}, {"E", kIntro}}, true},
        {"clicked", "1000 click 500 400\n2300 capture A.png\n5000 click 500 400\n7500 capture B.png\n7700 close\n",
         {{"A", kNight}, {"B", kIntro}}, true},
        {"closed during the card", "2000 capture A.png\n2500 close\n", {{"A", kPaper}}, false},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const fs::path folder = mFolder / "frames";
        fs::remove_all(folder);
        fs::remove_all(mFolder / "appdata");
        fs::create_directories(folder);
        EXPECT_EQ(RunSample(run.script, folder), 0);
        for (const auto& [name, kind] : run.frames) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(shows(folder / (name + ".png"), kind));
        }
        const std::string log = ReadFile(AppData() / "GullrockLight" / "vantrel.log");
        const size_t loaded = log.find("\nStart-up: group Game loaded\n");
        const size_t ended = log.find("\nStart-up: the title screen has ended;");
        EXPECT_EQ(ended != std::string::npos, run.ends) << log;
        if (ended != std::string::npos) {
            EXPECT_NE(loaded, std::string::npos) << log;
            EXPECT_LT(loaded, ended) << "the screen ends only once loading is done";
        }
        EXPECT_EQ(log.find("the logo scene"), std::string::npos) << log;
    }
}

// The intro on the sample game, the title card over Gullrock at dusk, played by a player (the
// boat's arrival over the same sea is checked against a golden picture in ParallaxBoardTest):
// the horizon glows orange and the skip plate is wooden; then a click on the skip plate ends
// it and the main menu follows; the player's profile keeps the intro among the cut-scenes
// seen.
TEST_F(ProgramTest, SampleIntroPlaysAfterTheTitleAndItsSkipObjectLeadsToTheMenu)
{
    const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
    if (!fs::exists(game / "_datapaks" / "world.pak"))
        GTEST_SKIP() << "the sample content is not built";
    const fs::path data = AppData() / "GullrockLight";
    fs::create_directories(data);
    tesk::vfs::Init();
    {
        ProfileManager manager("Profiles.xml", tesk::vfs::Path(data.string().c_str(), true));
        manager.SelectOrAddProfile(nstd::string("Ann"));
        manager.Save(true);
    }
    tesk::vfs::Shutdown();
    const fs::path folder = mFolder / "frames";
    fs::create_directories(folder);
    // The title card plays six seconds once the title has ended: seen 2.5 s in, skipped 1 s later.
    EXPECT_EQ(RunSample("9000 wait Flow: cut-scene PX_intro\n11500 capture intro.png\n12500 click 912 724\n"
                        "13500 close\n",
                        folder),
              0);
    const goldentest::CapturedPicture intro(folder / "intro.png");
    const uint32_t horizon = intro.At(300, 460);
    EXPECT_GT(int(horizon >> 16), int(horizon & 255) + 60) << std::hex << horizon;
    const uint32_t plate = intro.At(860, 724);
    EXPECT_GT(int(plate >> 16), int(plate & 255) + 20) << std::hex << plate;

    const std::string log = ReadFile(data / "vantrel.log");
    const char* const road[] = {"\nStart-up: the title screen has ended; the intro follows\n",
                                "\nFlow: cut-scene PX_intro\n", "\nCut-scene PX_intro skipped\n",
                                "\nFlow: main menu\n"};
    size_t at = 0;
    for (const char* step : road) {
        const size_t found = log.find(step, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    const std::string profile = ReadFile(data / "0" / "Profile.xml");
    EXPECT_NE(profile.find("PX_intro"), std::string::npos) << profile;
}

TEST_F(ProgramTest, NoPropertiesFileIsAFailedStart)
{
    EXPECT_EQ(Run("/"), 3);
}

// Started where no display can be opened and without an input script, the program says what
// would give it a window or a script and ends before it starts, instead of playing on unseen.
TEST(NoDisplayProgramTest, WithoutADisplayOrAScriptTheProgramSaysSoAndEnds)
{
    const fs::path folder = fs::temp_directory_path() / ("tesk-nodisplay-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u TESK_HEADLESS -u SDL_VIDEODRIVER -u TESK_INPUT_SCRIPT APPDATA='" +
        (folder / "appdata").string() + "' timeout 120 '" + (fs::path(TESK_BUILD_DIR) / "game" / "vantrel").string() +
        "' >'" + (folder / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadFile(folder / "output.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << "\n" << output;
    EXPECT_NE(output.find("No display could be opened, and no input script was given"), std::string::npos) << output;
    EXPECT_NE(output.find("DISPLAY"), std::string::npos) << output;
    EXPECT_NE(output.find("-script:<file>"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(folder / "appdata")) << "the program did not start";
    fs::remove_all(folder);
}

} // namespace
