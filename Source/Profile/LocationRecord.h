// The saved record of a location in the current player's profile, for the panels of the
// in-game screen that keep their state there.
#pragma once

#include "tesk/core/nstd_string.h"

class LocationState;

// The current game mode's record of that location (marks the profile changed); null
// without a profile manager or outside a game mode that keeps one.
LocationState* LocationRecord(const nstd::string& locationName);
