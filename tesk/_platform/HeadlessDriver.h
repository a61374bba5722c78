// The headless driver: a virtual clock, an input script played at its times, and frame
// capture requests, so that a run of the program is exactly reproducible.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Fendle {

class HeadlessBackend;

// Script lines: "<ms> <command> <arguments>", ms counted on the virtual clock from the
// start; "#" starts a comment. Commands: move x y; down x y [button]; up x y [button];
// click x y [left|right|middle] [clicks]; drag x1 y1 x2 y2; key K; keydown K; keyup K
// (K a key code or a letter/digit); text <the rest of the line>; cm <command>;
// focus lost|gained; minimize; restore; resize w h; close; capture <file>;
// wait <text>: the steps after it wait until a log line written since the previous wait
// (or the start) holds the text, and keep their distance to it (the driver gives up after
// ten minutes of the virtual clock).
// The clock stands while a loading thread the frames wait for runs (the frame loop waits for
// it in real time), so a script's times mean the same however fast the machine is.
// When the script has run out the driver closes the window: a headless run has nothing
// else to wait for.
class HeadlessDriver {
public:
    struct Step {
        uint32_t atMs;
        std::string command;
        std::vector<std::string> words;
        std::string rest;
    };
    using CaptureHook = std::function<void(const std::string& file)>;

    // Switches the program to the virtual clock and the loop's sleeps to moving it.
    HeadlessDriver();
    ~HeadlessDriver();

    // Malformed lines are logged and skipped; false when the file cannot be read.
    bool LoadScriptFile(const std::string& path);
    void LoadScript(const std::string& text);
    // Replaces what "capture" does; by default the back end's last presented frame is
    // written as a PNG file.
    void SetCaptureHook(CaptureHook hook) { mCapture = std::move(hook); }

    // Runs the sound passes that fell due on the virtual clock, then feeds the steps
    // that are due to the back end.
    void Feed(HeadlessBackend& backend);
    // One sound pass per 50 virtual ms since the last one.
    void PumpSound();
    const std::vector<Step>& Steps() const { return mSteps; }

private:
    void Run(const Step& step, HeadlessBackend& backend);
    // Points the log's watch at the text of the first "wait" from the next step on.
    void WatchForNextWait();

    std::vector<Step> mSteps;
    size_t mNext = 0;
    uint32_t mStartMs = 0;
    uint32_t mSoundPassMs = 0;
    bool mClosed = false;
    CaptureHook mCapture;
};

} // namespace Fendle
