// Playing and stopping the animation control below a path of a scene.
#include "tesk/_ovek/PlaySceneAnima.h"

#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxFindVisitor.h"

// Finds the node at the path, searches from it with a visitor for an animation control, then stops
// or starts that control.
void PlaySceneAnima(Ovek::SGxNode* start, const nstd::string& path, float rate)
{
    if (!start)
        return;
    nstd::string channel = path;
    Ovek::SGxNode* node = start->findNode(channel);
    if (!node)
        return;
    Ovek::SGxFindVisitorT<Ovek::SGxAnimaControl> finder;
    node->accept(finder);
    Ovek::AnimaControl* control = finder.result() ? finder.result()->control() : nullptr;
    if (!control)
        return;
    if (rate == 0) {
        control->stop();
        return;
    }
    // The rate is set first so that play() starts with the new one.
    control->setRate(rate);
    control->play();
}
