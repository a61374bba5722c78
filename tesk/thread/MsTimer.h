// The millisecond clock: time since program start, real or virtual.
#pragma once

#include <cstdint>

namespace tesk {

// Milliseconds since program start in unsigned 32-bit arithmetic, so the value wraps after
// about 49.7 days; callers take differences of two readings, which stay right across the wrap.
// Tests and the headless driver switch to a virtual clock that only moves when told to.
class MsTimer {
public:
    static uint32_t Now();

    // From now on the clock reads `startMs` and moves only through AdvanceVirtualClock.
    static void UseVirtualClock(uint32_t startMs);
    static void AdvanceVirtualClock(uint32_t ms);
    // Back to the real clock, counting from program start.
    static void UseRealClock();
    static bool IsVirtual();
};

uint32_t TimeMs();

} // namespace tesk

namespace Ovek {

// The clock as the scene, sprite and animation code read it.
int GetTimeMs();

} // namespace Ovek
