// The per-frame application-phase events.
#pragma once

#include <cstdint>

namespace tesk {

// Raised once per frame for N = -10, 0, 1, 2 and 10, in that order; each N is its own
// event type with its own channel.
template <int N>
struct AppLoopN {
    // Bit 0: the application window is active; bit 1: it is minimised.
    int32_t flags = 0;
    // The frame's elapsed time in seconds.
    float dt = 0.0f;
    // The frame's elapsed milliseconds, at most 200.
    uint32_t elapsedMs = 0;
};

} // namespace tesk
