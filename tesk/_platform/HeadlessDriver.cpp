// The headless driver: a virtual clock, an input script played at its times, and frame
// capture requests, so that a run of the program is exactly reproducible.
#include "tesk/_platform/HeadlessDriver.h"
#include "tesk/core/TeskCommon.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_platform/HeadlessBackend.h"
#include "tesk/_platform/InputTranslate.h"
#include "tesk/_platform/WIN_FendleAppBase.h"
#include "tesk/core/Debug.h"
#include "tesk/core/LogWatch.h"
#include "tesk/sound/AudioMixer.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/TeskThread.h"

namespace Fendle {

namespace {

// The virtual clock starts here; 0 would read as "no frame yet" to the frame loop.
constexpr uint32_t kVirtualStartMs = 1000;
// The sound thread's pass period; headless runs pump the passes on the virtual clock.
constexpr uint32_t kSoundPassMs = 50;
// Passes pumped at most per feed: a clock jump of hours does not stall the run.
constexpr uint32_t kMaxSoundPassesPerFeed = 200;
// A "wait" gives up after this long on the virtual clock, so that a run whose program
// never writes the line still ends.
constexpr uint32_t kMaxWaitMs = 600000;

// A loading thread may hold the clock this long in real time (seconds; TESK_HOLD_LIMIT sets
// another); one that runs longer (a script without end as it builds) lets the clock go on, so
// the script's later steps (a close) still come.
constexpr int kDefaultHoldLimitS = 120;

int HoldLimitSeconds()
{
    const char* value = std::getenv("TESK_HOLD_LIMIT");
    const int seconds = value != nullptr ? std::atoi(value) : 0;
    return seconds > 0 ? seconds : kDefaultHoldLimitS;
}
// How often the frame loop looks whether the held clock is free again.
constexpr uint32_t kHoldPollMs = 1;

// Set once a hold has outlasted kMaxHold; cleared when nothing holds the clock any more.
bool gHoldOutlasted = false;

// While a worker the frames wait for runs, the clock stands: the frame loop waits here in
// real time, handing the worker what it asks of the main thread, and the frames after
// find it finished at the virtual time it started. A run's timeline is thereby the same
// on a quiet and on a loaded machine.
void WaitWhileHeld()
{
    if (!tesk::MsTimer::VirtualClockHeld()) {
        gHoldOutlasted = false;
        return;
    }
    if (gHoldOutlasted)
        return;
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::seconds limit(HoldLimitSeconds());
    while (tesk::MsTimer::VirtualClockHeld()) {
        // A close request (SIGTERM) is answered by the frames: they stop the worker.
        if (gShutdownRequested.load() || gAppClosing.load())
            return;
        if (FendleAppBase* app = FendleAppBase::Instance())
            WIN_FendleAppBase::RunMainThreadCalls(*app);
        if (std::chrono::steady_clock::now() - start > limit) {
            TESK_LOG << "Headless: a loading thread has run for " << limit.count()
                     << " s; the virtual clock goes on without it\n";
            gHoldOutlasted = true;
            return;
        }
        tesk::thread::Sleep(kHoldPollMs);
    }
    // What the worker handed over before it ended is served while the clock still stands.
    if (FendleAppBase* app = FendleAppBase::Instance())
        WIN_FendleAppBase::RunMainThreadCalls(*app);
}

void AdvanceClock(uint32_t ms)
{
    WaitWhileHeld();
    tesk::MsTimer::AdvanceVirtualClock(ms);
}

int Number(const std::vector<std::string>& words, size_t index, int fallback)
{
    // A number beyond the int range gives its nearest end.
    int value = 0;
    return index < words.size() && ParseIntList(nstd::string(words[index].c_str()), &value, 1) == 1 ? value : fallback;
}

int ButtonNamed(const std::vector<std::string>& words, size_t index)
{
    if (index >= words.size())
        return input::kLeft;
    return words[index] == "right" ? input::kRight : words[index] == "middle" ? input::kMiddle : input::kLeft;
}

// A key code, or a single letter or digit standing for its own key.
uint32_t KeyCode(const std::vector<std::string>& words)
{
    if (words.empty())
        return 0;
    const std::string& key = words[0];
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
        return static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(key[0])));
    if (key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0])))
        return static_cast<uint32_t>(key[0]);
    int code = 0;
    ParseIntList(nstd::string(key.c_str()), &code, 1);
    return static_cast<uint32_t>(code);
}

} // namespace

HeadlessDriver::HeadlessDriver()
{
    tesk::MsTimer::UseVirtualClock(kVirtualStartMs);
    mStartMs = kVirtualStartMs;
    mSoundPassMs = kVirtualStartMs;
    FendleAppBase::SetSleepFunction(AdvanceClock);
    // Sound mixes into memory and its passes follow the virtual clock, so a run is
    // reproducible to the sample and needs no audio device.
    tesk::sound::AudioMixer::SetOutput(tesk::sound::AudioMixer::Output::kMemory);
    tesk::sound::SetPumpedPasses(true);
}

HeadlessDriver::~HeadlessDriver()
{
    tesk::sound::SetPumpedPasses(false);
    FendleAppBase::SetSleepFunction(nullptr);
    tesk::MsTimer::UseRealClock();
}

bool HeadlessDriver::LoadScriptFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        TESK_LOG << "input script not found: " << path << '\n';
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    LoadScript(text.str());
    return true;
}

void HeadlessDriver::LoadScript(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string at;
        Step step{};
        if (!(words >> at) || at[0] == '#')
            continue;
        char* end = nullptr;
        step.atMs = static_cast<uint32_t>(std::strtoul(at.c_str(), &end, 10));
        if (*end != 0 || !(words >> step.command)) {
            TESK_LOG << "input script: skipped \"" << line << "\"\n";
            continue;
        }
        std::getline(words, step.rest);
        if (!step.rest.empty() && step.rest[0] == ' ')
            step.rest.erase(0, 1);
        std::istringstream restWords(step.rest);
        for (std::string word; restWords >> word;)
            step.words.push_back(word);
        mSteps.push_back(step);
    }
    WatchForNextWait();
}

void HeadlessDriver::WatchForNextWait()
{
    for (size_t i = mNext; i < mSteps.size(); ++i) {
        if (mSteps[i].command == "wait") {
            tesk::WatchLog(mSteps[i].rest);
            return;
        }
    }
    tesk::WatchLog(std::string());
}

void HeadlessDriver::PumpSound()
{
    const uint32_t now = tesk::TimeMs();
    uint32_t passes = 0;
    while (now - mSoundPassMs >= kSoundPassMs && passes < kMaxSoundPassesPerFeed) {
        if (tesk::sound::GetDevice())
            tesk::sound::RunPass();
        mSoundPassMs += kSoundPassMs;
        ++passes;
    }
    if (now - mSoundPassMs >= kSoundPassMs)
        mSoundPassMs = now;
}

void HeadlessDriver::Feed(HeadlessBackend& backend)
{
    PumpSound();
    uint32_t elapsed = tesk::TimeMs() - mStartMs;
    while (mNext < mSteps.size() && mSteps[mNext].atMs <= elapsed) {
        const Step& step = mSteps[mNext];
        if (step.command == "wait") {
            // The steps after a wait keep their distance to it: they move on by as long
            // as it held.
            const uint32_t held = elapsed - step.atMs;
            const bool seen = tesk::LogWatchSeen();
            if (!seen && held < kMaxWaitMs)
                break;
            if (!seen)
                TESK_LOG << "input script: gave up waiting for \"" << step.rest << "\"\n";
            mStartMs += held;
            elapsed -= held;
            ++mNext;
            WatchForNextWait();
            continue;
        }
        Run(step, backend);
        ++mNext;
    }
    if (mNext == mSteps.size() && !mClosed) {
        mClosed = true;
        backend.Close();
    }
}

void HeadlessDriver::Run(const Step& step, HeadlessBackend& backend)
{
    const std::vector<std::string>& w = step.words;
    const std::string& c = step.command;
    if (c == "move") {
        backend.MouseMove(Number(w, 0, 0), Number(w, 1, 0));
    } else if (c == "down") {
        backend.ButtonDown(ButtonNamed(w, 2), Number(w, 0, 0), Number(w, 1, 0));
    } else if (c == "up") {
        backend.ButtonUp(ButtonNamed(w, 2), Number(w, 0, 0), Number(w, 1, 0));
    } else if (c == "click") {
        backend.Click(ButtonNamed(w, 2), Number(w, 0, 0), Number(w, 1, 0), Number(w, 3, 1));
    } else if (c == "drag") {
        constexpr int kDragSteps = 8;
        backend.Drag(Number(w, 0, 0), Number(w, 1, 0), Number(w, 2, 0), Number(w, 3, 0), kDragSteps);
    } else if (c == "key") {
        backend.Key(KeyCode(w));
    } else if (c == "keydown") {
        backend.KeyDown(KeyCode(w));
    } else if (c == "keyup") {
        backend.KeyUp(KeyCode(w));
    } else if (c == "text") {
        backend.Text(step.rest);
    } else if (c == "cm") {
        if (FendleAppBase* app = FendleAppBase::Instance())
            app->PostCommand(step.rest.c_str(), nullptr);
    } else if (c == "focus") {
        backend.Focus(!w.empty() && w[0] == "gained");
    } else if (c == "minimize") {
        backend.Minimize();
    } else if (c == "restore") {
        backend.Restore();
    } else if (c == "resize") {
        backend.Resize(Number(w, 0, 0), Number(w, 1, 0));
    } else if (c == "close") {
        mClosed = true;
        backend.Close();
    } else if (c == "capture") {
        if (mCapture)
            mCapture(step.rest);
        else if (!backend.SaveLastFrame(step.rest))
            TESK_LOG << "capture: no frame written to " << step.rest << '\n';
    } else {
        TESK_LOG << "input script: unknown command \"" << c << "\"\n";
    }
}

} // namespace Fendle
