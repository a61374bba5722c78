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

    // Work the frames wait for (a loading thread) holds a headless run's virtual clock from
    // its start to its end, so that the run's timeline does not depend on how fast that work
    // is beside the frames: the headless driver does not move the clock while it is held.
    // Holds nest; each Hold is matched by one Release.
    static void HoldVirtualClock();
    static void ReleaseVirtualClock();
    static bool VirtualClockHeld();
};

uint32_t TimeMs();

} // namespace tesk

namespace Ovek {

// The clock as the scene, sprite and animation code read it.
int GetTimeMs();

} // namespace Ovek
