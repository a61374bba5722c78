// The attribute form of animation commands (the record itself stands with the other action
// records).
#pragma once

#include "Events/ActionRecords.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/VfsFwd.h"

// The words an animation command's and a sound's "state" are compared with.
inline constexpr tesk::Words kAnimationStates{"animation state", "play, stop"};
inline constexpr tesk::Words kSoundStates{"sound state", "play, stop"};

// The attribute form of an animation command, shared by the "Animation" elements of state
// sets and the saved waiting commands of a game object: "id", "play_rate_changed",
// "time_changed", "state", "play_rate", "time", "delay", each written only when it differs
// from its default (empty, false, false, "stop", 0, -1, 0) and read as that default when
// absent. A rate absent from the element is 0 here, not the 1 of a fresh record.
bool SerializeAnimaActionAttributes(VFS::IOArchive& archive, AnimaAction& action);
