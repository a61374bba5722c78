// Ovek::PlayableActionAnima: the play state of its control as a play request.
#pragma once

#include "tesk/_ovek/AnimaOf.h"
#include "tesk/_ovek/PlayableActionId.h"

namespace Ovek {

// Stored as "AnimaPlayable" in animation containers.
class PlayableActionAnima : public AnimaOf<PlayableActionId> {
public:
    // "play" while the control plays at a rate other than 0; PlayableAction_AtStart when
    // stopped exactly at its range start; "stop" otherwise and without a control.
    void getValue(PlayableActionId* target) override;
    bool load(VFS::IOArchive&) override { return true; }
};

} // namespace Ovek
