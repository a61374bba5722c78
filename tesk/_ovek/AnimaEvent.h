// Ovek::AnimaEvent: what an animation control tells the listeners of its own generator.
#pragma once

namespace Ovek {

class AnimaControl;

struct AnimaEvent
{
    enum Kind : int {
        kStarted = 1,
        kStopped = 2,
        kLeftRange = 4,
    };

    AnimaControl* source = nullptr; // not counted
    int kind = 0;
};

} // namespace Ovek
