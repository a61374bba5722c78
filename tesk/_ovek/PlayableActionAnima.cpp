// The play request that follows a control's state, and the request names.
#include "tesk/_ovek/PlayableActionAnima.h"

#include "tesk/_ovek/AnimaControl.h"
#include "tesk/core/VfsTheEnumInfo.h"

namespace Ovek {

const VFS::EnumInfo& PlayableActionIdInfo()
{
    static const VFS::TheEnumInfo info(0, 1, "play\0stop\0");
    return info;
}

void PlayableActionAnima::getValue(PlayableActionId* target)
{
    const AnimaControl* c = control();
    if (!c)
        *target = PlayableAction_Stop;
    else if (c->isPlaying() && c->rate() != 0)
        *target = PlayableAction_Play;
    else if (c->shownTime() == c->range().start)
        *target = PlayableAction_AtStart;
    else
        *target = PlayableAction_Stop;
}

} // namespace Ovek
