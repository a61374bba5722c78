// Ovek::AutoplayAnima: a play request that starts its target once its control reaches time 0.
#pragma once

#include "tesk/_ovek/AnimaOf.h"
#include "tesk/_ovek/PlayableActionId.h"

namespace Ovek {

// Driven by a control that starts d seconds before 0: gives "stop" while the control's
// shown time is below 0, then "play", and stops its control at that moment.
class AutoplayAnima : public AnimaOf<PlayableActionId> {
public:
    void getValue(PlayableActionId* target) override;
    bool load(VFS::IOArchive&) override { return true; }
};

} // namespace Ovek
