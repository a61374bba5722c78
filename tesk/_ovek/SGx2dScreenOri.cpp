// The orientation link turns the animated angle into its (cos, sin) pair.
#include "tesk/_ovek/SGx2dScreenOri.h"

namespace Ovek {

bool SGx2dScreenOri::animate(float seconds)
{
    float angle = 0;
    if (!mAnimator.evaluate(seconds, &angle))
        return false;
    mCosSin.SetFromAngle(angle);
    return true;
}

} // namespace Ovek
