// The position animation over a 2D point animation.
#include "tesk/_ovek/V2toV3wrap.h"

namespace Ovek {

V2toV3wrap::V2toV3wrap(AnimaOf<TVector2<float>>* wrapped) : mWrapped(wrapped)
{
    setChanged(wrapped->changed());
    // Qualified, because the override below would hand the wrapped animation its own control
    // again.
    AbstractAnima::setControl(wrapped->control());
}

void V2toV3wrap::getValue(Vector3* target)
{
    TVector2<float> point(0, 0);
    mWrapped->getValue(&point);
    target->x = point.x;
    target->y = point.y;
}

AnimaControl* V2toV3wrap::setControl(AnimaControl* c)
{
    // Both sides must get the control, or the wrapper and the wrapped animation would no longer
    // share one.
    mWrapped->setControl(c);
    return AbstractAnima::setControl(c);
}

} // namespace Ovek
