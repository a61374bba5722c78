// libFuzzer target: the headless input script, read and played against a headless window
// on the virtual clock until it has run out.
#include "tesk/_platform/HeadlessBackend.h"
#include "tesk/_platform/HeadlessDriver.h"
#include "tesk/thread/MsTimer.h"

#include "ParserFuzzInput.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = fuzzinput::SetUp();
    if (!ready)
        return 0;
    Fendle::HeadlessDriver driver;
    driver.SetCaptureHook([](const std::string&) {});
    driver.LoadScript(std::string(reinterpret_cast<const char*>(data), size));
    Fendle::HeadlessBackend backend;
    backend.CreateMainWindow("fuzz", 1024, 768, false);
    // Steps of a growing length, so that far times and "wait" (which gives up after ten
    // virtual minutes) are passed in a few rounds.
    uint32_t step = 10;
    for (int round = 0; round < 64 && backend.HasWindow(); ++round) {
        driver.Feed(backend);
        backend.PumpEvents([](uint32_t, uintptr_t, intptr_t) {});
        tesk::MsTimer::AdvanceVirtualClock(step);
        step = step < (1u << 24) ? step * 2 : step;
    }
    backend.DestroyMainWindow();
    return 0;
}
