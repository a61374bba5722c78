// The play request of a node that starts a while after its scene.
#include "tesk/_ovek/AutoplayAnima.h"

#include "tesk/_ovek/AnimaControl.h"

namespace Ovek {

void AutoplayAnima::getValue(PlayableActionId* target)
{
    AnimaControl* c = control();
    if (c && c->shownTime() < 0) {
        *target = PlayableAction_Stop;
        return;
    }
    *target = PlayableAction_Play;
    if (c)
        c->stop();
}

} // namespace Ovek
