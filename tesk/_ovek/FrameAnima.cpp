// The frame animation over a float animation.
#include "tesk/_ovek/FrameAnima.h"

#include "tesk/_ovek/AnimaKeyFramed.h"

#include <algorithm>
#include <cmath>

namespace Ovek {

namespace {

// The remainder in [0, m): frames below the first wrap to the top instead of going negative.
int WrapFrame(int value, int m)
{
    const int r = value % m;
    return r < 0 ? r + m : r;
}

} // namespace

FrameAnima::FrameAnima(AnimaOf<float>* wrapped, int frameCount) : mWrapped(wrapped), mCount(frameCount)
{
    setChanged(wrapped->changed());
    AbstractAnima::setControl(wrapped->control());
    const auto* keyed = dynamic_cast<const AnimaKeyFramed<float, float>*>(wrapped);
    if (keyed && keyed->keyCount() > 0) {
        const float* values = keyed->values();
        const auto [lowest, highest] = std::minmax_element(values, values + keyed->keyCount());
        mFirst = static_cast<int>(*lowest);
        mCount = std::min(static_cast<int>(*highest) - mFirst + 1, frameCount - mFirst);
    }
}

void FrameAnima::getValue(FrameToFrame* target)
{
    float v = static_cast<float>(mFirst);
    mWrapped->getValue(&v);
    const float whole = std::trunc(v);
    const int b = static_cast<int>(whole);
    // Fewer than one frame (key values beyond the image's frames) shows the first one.
    const int count = std::max(mCount, 1);
    *target = FrameToFrame(mFirst + WrapFrame(b - mFirst, count), mFirst + WrapFrame(b - mFirst + 1, count), v - whole);
}

AnimaControl* FrameAnima::setControl(AnimaControl* c)
{
    mWrapped->setControl(c);
    return AbstractAnima::setControl(c);
}

} // namespace Ovek
