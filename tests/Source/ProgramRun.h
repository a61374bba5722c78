// The real program on the sample game, played headless by input scripts: a run in a folder of
// its own (its user data, its captured frames), what the checks read afterwards, and the runs
// of a test suite played together before its first check.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "SampleGame.h"
#include "_fendle/GoldenPicture.h"

namespace programtest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One pixel of a captured frame, at (x, y) of the game's screen, as 0xRRGGBB; ~0u when the file
// is unreadable. A check of many pixels of one frame reads it once as a CapturedPicture.
inline uint32_t CapturedPixel(const fs::path& path, int x, int y)
{
    return goldentest::CapturedPicture(path).At(x, y);
}

// How often `what` stands in `text` (a log, an error list), overlapping ones counted.
inline size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The pixels of a rectangle that differ between two frames by more than 40 in a channel.
inline int ChangedPixels(const goldentest::CapturedPicture& a, const goldentest::CapturedPicture& b, int x0, int y0,
                         int width, int height)
{
    int count = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int(p >> shift & 255) - int(q >> shift & 255)) > 40) {
                    ++count;
                    break;
                }
        }
    return count;
}

// A run's own folder under the temporary folder, named "tesk-<name>-<process id>".
inline fs::path TempRunFolder(const std::string& name)
{
    return fs::temp_directory_path() / ("tesk-" + name + "-" + std::to_string(getpid()));
}

// Every step is in the log from `at` on, in this order; where the last step found begins.
inline size_t ExpectInOrder(const std::string& log, std::initializer_list<const char*> steps, size_t at = 0)
{
    for (const char* step : steps) {
        const size_t found = log.find(step, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    return at;
}

// How a command run by RunWithin ended: its wait status, and whether it ran past its limit
// and was ended by force.
struct CommandEnd {
    int status = -1;
    bool overran = false;
};

// Runs the command with the shell in a process group of its own and waits for it, at most
// `limit` seconds: past that, the whole group (the program, and a wrapper's other processes)
// is killed. Not by a termination signal, which the game answers with an ordered end that
// would look like a close.
[[nodiscard]] inline CommandEnd RunWithin(const std::string& command, std::chrono::seconds limit)
{
    CommandEnd end;
    const char* text = command.c_str();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", text, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) {
        ADD_FAILURE() << "could not start " << command;
        return end;
    }
    // Set on both sides, so that the group exists whichever side comes first.
    setpgid(child, child);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = waitpid(child, &end.status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return end;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    end.overran = true;
    kill(-child, SIGKILL);
    while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

// The lines of the log that tell a script stopped by its budget or its time limit.
inline std::string ScriptStops(const std::string& log)
{
    constexpr const char* kStopped = "the script ran past its";
    std::string stops;
    for (size_t at = log.find(kStopped); at != std::string::npos;) {
        const size_t before = log.rfind('\n', at);
        const size_t begin = before == std::string::npos ? 0 : before + 1;
        const size_t end = log.find('\n', at);
        stops += log.substr(begin, end == std::string::npos ? std::string::npos : end - begin) + "\n";
        if (end == std::string::npos)
            break;
        at = log.find(kStopped, end);
    }
    return stops;
}

// How long a run of the program may take unless its test says otherwise: well past the longest
// run (the story's second part, some eight minutes under the address checker on a busy
// machine; the thread checker's build is slower still), so that only a run that hangs meets it.
inline constexpr std::chrono::seconds kDefaultRunLimit{1800};

// One player's runs of the sample game: the user data and the frames stay in the folder
// between runs, so a second run resumes what the first saved. The folder goes with the run.
class SampleRun {
public:
    explicit SampleRun(const fs::path& folder) : mFolder(folder)
    {
        fs::remove_all(mFolder);
        fs::create_directories(Frames());
    }
    ~SampleRun()
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    SampleRun(const SampleRun&) = delete;
    SampleRun& operator=(const SampleRun&) = delete;

    // Runs the game with the script, whose "capture" lines name files of Frames(); true when
    // the program ended with exit code 0. Each run's log is kept. A program that did not start
    // (no log written: the executable or its folder out of reach, a command that failed) is
    // reported as that, with what the command printed, and not as a wrong result. Each of these
    // fails the test: a run past its time limit (killed), an end whose exit code the log does
    // not tell (not the program's own end), and a script of the sample stopped by its budget or
    // its time limit in a run that plays the sample's own scripts. The caller looks at how it
    // ended.
    [[nodiscard]] bool Play(const std::string& script)
    {
        std::string lines;
        for (size_t at = 0; at < script.size();) {
            size_t end = script.find('\n', at);
            if (end == std::string::npos)
                end = script.size();
            std::string line = script.substr(at, end - at);
            const size_t capture = line.find(" capture ");
            if (capture != std::string::npos)
                line = line.substr(0, capture + 9) + (Frames() / line.substr(capture + 9)).string();
            lines += line + "\n";
            at = end + 1;
        }
        std::ofstream(mFolder / "input.txt", std::ios::binary) << lines;
        // Readable by all, for a run under another user (CommandPrefix).
        fs::permissions(mFolder / "input.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::add);
        // With an overlay or an edition, the program runs in its folder and takes its data from
        // there.
        const std::string place = mPlace.empty() ? std::string() : "cd '" + mPlace.string() + "' && ";
        // No wall-clock deadline for the scripts unless the test sets one: a run under the
        // sanitizers on a busy machine may take seconds over a call the game's build does in
        // milliseconds, and the budget, which counts work, stops what runs on.
        const std::string deadline =
            mPrefix.find("TESK_SCRIPT_DEADLINE=") == std::string::npos ? "TESK_SCRIPT_DEADLINE=0 " : "";
        const std::string command = place + mPrefix + deadline + "TESK_HEADLESS=1 APPDATA='" + (mFolder / "appdata").string() + "' '" +
                                    (mGame / "vantrel").string() + "' -script:" + (mFolder / "input.txt").string() +
                                    (mPlace.empty() ? "" : " -ard=cwd") + " >'" + (mFolder / "output.txt").string() +
                                    "' 2>&1";
        // The log of an earlier run is emptied (not removed: a read-only folder keeps it
        // writable), so that a run which writes none shows.
        const fs::path log = Data() / "vantrel.log";
        std::error_code ignored;
        if (fs::exists(log))
            fs::resize_file(log, 0, ignored);
        const CommandEnd end = RunWithin(command, mLimit);
        const int status = end.status;
        mLastLog = ReadFile(log);
        mStarted = !mLastLog.empty();
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const bool ended = !end.overran && code == 0;
        // What the program printed (a sanitizer's report) and the end of its log.
        auto tail = [](const std::string& text) { return text.substr(text.size() > 8000 ? text.size() - 8000 : 0); };
        auto output = [&] { return tail(ReadFile(mFolder / "output.txt")); };
        if (end.overran) {
            ADD_FAILURE() << "the program ran past its limit of " << mLimit.count() << " s and was killed: " << command
                          << "\n" << output() << "\nthe end of its log:\n" << tail(mLastLog);
        } else if (!mStarted) {
            ADD_FAILURE() << "the program did not start (exit status " << code << "): " << command << "\n" << output();
        } else {
            // The program's own end logs its exit code: an end without it was not the program's.
            EXPECT_NE(mLastLog.find("\nended with exit code " + std::to_string(code) + "\n"), std::string::npos)
                << "the program ended with exit status " << code << " without its ordered end: " << command << "\n"
                << output() << "\nthe end of its log:\n" << tail(mLastLog);
            if (code != 0)
                std::cerr << "the program ended with exit status " << code << ": " << command << "\n" << output();
        }
        // The sample's own scripts do their work within their budget and time.
        if (!mScriptsReplaced) {
            EXPECT_EQ(ScriptStops(mLastLog), "") << "a script of the sample was stopped: " << command;
        }
        mLogs += mLastLog;
        mProfiles.push_back(Profile());
        return ended;
    }

    // From now on a run that takes longer than this is killed and fails.
    void TimeLimit(std::chrono::seconds limit) { mLimit = limit; }

    // From now on the runs read the sample game with these loose files laid over it (paths
    // relative to the data root, and their text); the sample's own files stay as they are.
    void Overlay(std::initializer_list<std::pair<const char*, std::string>> files) { OverlayFiles(files); }
    // The same for files gathered by the test (pairs of path and text).
    template <class Files>
    void Overlay(const Files& files)
    {
        OverlayFiles(files);
    }

    template <class Files>
    void OverlayFiles(const Files& files)
    {
        // A copy, not links: the game refuses loose files whose links lead out of their folder.
        mPlace = mFolder / "overlay";
        fs::create_directories(mPlace);
        for (const char* folder : {"_datapaks", "_datadirs"})
            fs::copy(sampletest::kGameFolder / folder, mPlace / folder, fs::copy_options::recursive);
        for (const auto& [path, text] : files) {
            // The run's scripts are no longer all the sample's own.
            if (fs::path(path).extension() == ".nut")
                mScriptsReplaced = true;
            const fs::path file = mPlace / "_datadirs" / path;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << text;
        }
    }

    // From now on the runs play the edition whose files lie in `folder`; its players' data lie
    // under `dataName` of the user data.
    void Edition(const fs::path& folder, const std::string& dataName)
    {
        mPlace = folder;
        mDataName = dataName;
    }

    // From now on the runs play a copy of the game and its content in the run's folder, which
    // every user may read, run and write in: for a run under another user (CommandPrefix),
    // who may not enter the folders the game was built in.
    void CopyGameForAll()
    {
        const fs::path copy = mFolder / "game";
        fs::create_directories(copy);
        fs::copy_file(sampletest::kGameFolder / "vantrel", copy / "vantrel");
        for (const char* folder : {"_datapaks", "_datadirs"})
            fs::copy(sampletest::kGameFolder / folder, copy / folder, fs::copy_options::recursive);
        // The copies keep the modes of a build that may have been private to its owner.
        fs::permissions(copy, fs::perms::all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(copy))
            fs::permissions(entry.path(),
                            entry.is_directory() || entry.path() == copy / "vantrel"
                                ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec
                                : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::add);
        mGame = copy;
        mPlace = copy;
    }

    // What stands before the program on the command line of the runs from now on: variables
    // ("NAME=value"), the shell's limits ("ulimit -f 128;"), or a program that runs it under
    // another user and ends with "env".
    void CommandPrefix(const std::string& prefix) { mPrefix = prefix.empty() ? prefix : prefix + " "; }

    // The run's own folder: its input script, its user data under "appdata", its frames.
    fs::path Folder() const { return mFolder; }
    fs::path Data() const { return mFolder / "appdata" / "Vantrel" / mDataName; }
    // The content errors of every run, as the game appends them to its error list.
    std::string ErrorList() const { return ReadFile((mPlace.empty() ? mFolder : mPlace) / "error_list.txt"); }
    fs::path Frames() const { return mFolder / "frames"; }
    fs::path Frame(const std::string& name) const { return Frames() / name; }
    // The logs of every run so far, one after the other.
    const std::string& Log() const { return mLogs; }
    // The log of the last run alone.
    const std::string& LastLog() const { return mLastLog; }
    // Whether the last run's program started (wrote its log).
    bool Started() const { return mStarted; }
    // The first player's saved game.
    std::string Profile() const { return ReadFile(Data() / "0" / "Profile.xml"); }
    // The first player's saved game as it was when run i (from 0) ended.
    std::string ProfileAfter(size_t i) const { return i < mProfiles.size() ? mProfiles[i] : std::string(); }

private:
    fs::path mFolder;
    fs::path mGame = sampletest::kGameFolder;  // the executable's folder
    fs::path mPlace;  // where the program runs, when not in the game's own folder
    std::string mDataName = "GullrockLight";
    std::string mPrefix;
    std::chrono::seconds mLimit{kDefaultRunLimit};
    bool mScriptsReplaced = false;
    std::string mLogs;
    std::string mLastLog;
    bool mStarted = false;
    std::vector<std::string> mProfiles;
};

// An input script written step by step on the virtual clock.
class Route {
public:
    Route(std::string start, int t) : mScript(std::move(start)), mT(t) {}
    // A line at the current time; the clock then moves on by dt.
    Route& Line(const std::string& text, int dt = 0)
    {
        mScript += std::to_string(mT) + ' ' + text + '\n';
        mT += dt;
        return *this;
    }
    // The pointer brought over (x, y), then a click; the next step comes dt later.
    Route& Click(int x, int y, int dt = 1500)
    {
        const std::string at = std::to_string(x) + ' ' + std::to_string(y);
        return Line("move " + at, 200).Line("click " + at, dt);
    }
    Route& Move(int x, int y, int dt = 1000) { return Line("move " + std::to_string(x) + ' ' + std::to_string(y), dt); }
    Route& Capture(const std::string& file, int dt = 200) { return Line("capture " + file, dt); }
    // A click on each of the points in turn, dt apart.
    template <size_t N>
    Route& ClickEach(const int (&points)[N][2], int dt)
    {
        for (const auto& at : points)
            Click(at[0], at[1], dt);
        return *this;
    }
    Route& Wait(int dt)
    {
        mT += dt;
        return *this;
    }
    // A press, a slow move in steps of ten pixels and a release: a piece follows the pointer.
    Route& Drag(int x1, int y1, int x2, int y2)
    {
        Move(x1, y1, 100).Line("down " + std::to_string(x1) + ' ' + std::to_string(y1), 150);
        const int steps = std::max(1, std::max(std::abs(x2 - x1), std::abs(y2 - y1)) / 10);
        for (int i = 1; i <= steps; ++i)
            Move(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, 30);
        return Wait(200).Line("up " + std::to_string(x2) + ' ' + std::to_string(y2), 600);
    }
    int Time() const { return mT; }
    std::string Close() { return Line("close").mScript; }

private:
    std::string mScript;
    int mT;
};

// Whether the runs of the real program are left out: without the sample content there is
// nothing to play.
inline bool RunsLeftOut()
{
    return !sampletest::SampleGameBuilt();
}

// The runs of one test suite, started together so that the suite waits for its longest run
// only. Each run is a player's: its scripts are played one after the other over the same user
// data. The runs' folders go with the set.
class RunSet {
public:
    explicit RunSet(const std::string& name)
        : mBase(fs::temp_directory_path() / (name + "-" + std::to_string(getpid())))
    {
    }
    ~RunSet() { fs::remove_all(mBase); }
    RunSet(const RunSet&) = delete;
    RunSet& operator=(const RunSet&) = delete;

    // A run of the scripts; `prepare` readies its folder first (an edition, a player's files).
    void Add(const std::string& name, std::vector<std::string> scripts,
             std::function<void(SampleRun&)> prepare = nullptr)
    {
        Player& player = mPlayers[name];
        player.run = std::make_unique<SampleRun>(mBase / name);
        player.scripts = std::move(scripts);
        player.prepare = std::move(prepare);
    }

    // Plays every run to its end.
    void PlayAll()
    {
        // Preparing may use the program-wide file system: one run after the other.
        for (auto& [name, player] : mPlayers)
            if (player.prepare)
                player.prepare(*player.run);
        std::vector<std::thread> threads;
        for (auto& [name, player] : mPlayers)
            threads.emplace_back([&player = player] {
                for (const std::string& script : player.scripts)
                    player.ended.push_back(player.run->Play(script));
            });
        for (std::thread& thread : threads)
            thread.join();
    }

    // The run, once each of its scripts is checked to have ended with exit code 0.
    const SampleRun& Played(const std::string& name) const
    {
        const Player& player = mPlayers.at(name);
        for (size_t i = 0; i < player.ended.size(); ++i)
            EXPECT_TRUE(player.ended[i]) << name << ": run " << i << " did not end with exit code 0";
        return *player.run;
    }

private:
    struct Player {
        std::unique_ptr<SampleRun> run;
        std::vector<std::string> scripts;
        std::function<void(SampleRun&)> prepare;
        std::vector<bool> ended;
    };
    fs::path mBase;
    std::map<std::string, Player> mPlayers;
};

// A suite of checks over runs played once before its first test: the suite's static
// AddRuns(RunSet&) names them, and its tests read them through Played. The runs' folder is
// named after Suite::kRunFolder.
template <class Suite>
class PlayedRunsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (RunsLeftOut())
            return;
        sRuns = std::make_unique<RunSet>(Suite::kRunFolder);
        Suite::AddRuns(*sRuns);
        sRuns->PlayAll();
    }
    static void TearDownTestSuite() { sRuns.reset(); }
    void SetUp() override
    {
        if (!sRuns)
            GTEST_SKIP() << "the sample content is not built";
    }
    static const SampleRun& Played(const std::string& name) { return sRuns->Played(name); }

    static inline std::unique_ptr<RunSet> sRuns;
};

// The title skipped by two clicks once the game has loaded, the intro by its plate: the main
// menu. The title lasts until the game's resources have loaded on their thread, however long
// that takes beside the virtual clock, so the plate's click waits for the intro and the lines
// after this start wait for the menu, each by its line in the program's log; they keep their
// distance to the menu as if it had come at 6.6 s.
inline constexpr const char* kTitleAndIntroSkipped = "1000 click 500 400\n"
                                                     "5000 click 500 400\n"
                                                     "5100 wait Flow: cut-scene PX_intro\n"
                                                     "6500 click 912 724\n"
                                                     "6600 wait Flow: main menu\n";

// The Shore's tutorial question ("Shall notes show you the first steps?") answered "OK" at
// `at` ms: the click waits for the log to name the question, however long the location took
// to load, and the lines after it keep their distance to it as if it had come 100 ms before.
// The wait is armed when the script's wait before it has passed, so that wait must come
// before the question can.
inline std::string TutorialAnswered(int at)
{
    return std::to_string(at - 100) + " wait Flow: tutorial question of shore\n" + std::to_string(at) +
           " click 512 440\n";
}

// The title and the intro skipped as above; a new player named, "Play", casual, "OK": the
// intro again, the Shore loads behind its loading screen and opens under the tutorial's
// question, answered "OK" at 38 s or once it is there. Play goes on at 44 s.
inline const std::string kNewGameToTheShore = std::string(kTitleAndIntroSkipped) +
                                              "10000 text Mara Quill\n"
                                              "10100 key 13\n"
                                              "14000 click 512 300\n"
                                              "14500 click 620 324\n"
                                              "14800 click 400 520\n" +
                                              TutorialAnswered(38000);

// The story's third entry (the Lamp Room) from the console after the title and the intro: a
// player named, the matches light the lamps on the stairs, the door leads up, the developer's
// jump goes on to the Lamp Room, where the lines after this start at 40 s.
inline const std::string kUpToTheLampRoom = std::string(kTitleAndIntroSkipped) +
                                            "10000 text Ida\n10100 key 13\n"
                                            "10600 cm cm:app.devmode\n"
                                            "11000 cm cm:location.start 2\n"
                                            "16500 wait Flow: in-game board of lamp_room\n"
                                            "20000 click 628 312\n"
                                            "24000 move 512 740\n25000 click 246 722\n26000 click 280 364\n"
                                            "28500 click 896 204\n"
                                            "31000 move 512 180\n31500 click 512 180\n"
                                            "33000 cm cm:level.jump 2\n";

} // namespace programtest
