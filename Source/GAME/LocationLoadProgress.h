// LocationLoadProgress: the record that the location-loading thread and the screens share.
#pragma once

#include <atomic>

#include "tesk/_ovek/LoadingScreen.h"

// done, total, AddTotal, Step, SetText and GetText come from the engine's progress record.
// The builder checks ShouldStop between its steps and returns early once it is set.
struct LocationLoadProgress : Ovek::LoadProgress {
    // True before the thread runs, false while it builds, true again once it has finished
    // or a stop was asked for.
    std::atomic<bool> stop{true};

    bool ShouldStop() const { return stop.load(); }
};
