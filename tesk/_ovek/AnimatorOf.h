// Ovek::AnimatorOf<T>: the animator of a value of type T.
#pragma once

#include "tesk/_ovek/AbstractAnimator.h"

namespace Ovek {

template <class T>
class AnimatorOf : public AbstractAnimator {
public:
    // The caller puts its start value in target first; the result tells whether one of
    // the animations wrote it.
    bool evaluate(float frameSeconds, T* target) { return evaluateUntyped(frameSeconds, target); }
};

} // namespace Ovek
