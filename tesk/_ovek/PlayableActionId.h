// Ovek::PlayableActionId: the play requests that drive sprites and sounds.
#pragma once

#include "tesk/core/VfsFwd.h"

namespace Ovek {

enum PlayableActionId : int {
    PlayableAction_Play = 0,
    PlayableAction_Stop = 1,
    // Stopped at the start of the range; has no text name.
    PlayableAction_AtStart = 2,
};

// The names "play" and "stop".
const VFS::EnumInfo& PlayableActionIdInfo();

} // namespace Ovek
