// AnimaAction: one animation command of a reaction or a state set: which animation, when,
// at what rate and time, and whether it plays or stops.
#pragma once

#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"

struct AnimaAction {
    nstd::string id;           // node path of the animation in the owner's scene
    float delay = 0.0f;        // seconds before the command runs
    bool has_play_rate = false;
    float play_rate = 1.0f;
    bool has_time = false;     // jump to time when applied
    float time = -1.0f;
    nstd::string state = "stop";  // "play" plays; anything else stops

    bool Plays() const { return state == "play"; }
};

// The attribute form of an animation command, shared by the "Animation" elements of state
// sets and the saved waiting commands of a game object: "id", "play_rate_changed",
// "time_changed", "state", "play_rate", "time", "delay", each written only when it differs
// from its default (empty, false, false, "stop", 0, -1, 0) and read as that default when
// absent. A rate absent from the element is 0 here, not the 1 of a fresh record.
bool SerializeAnimaActionAttributes(VFS::IOArchive& archive, AnimaAction& action);
