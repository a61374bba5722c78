// Ovek::AbstractAnima: an animation, driven by one control and read by one animator.
#pragma once

#include "tesk/_ovek/AnimaRange.h"
#include "tesk/core/DLinked.h"
#include "tesk/core/GCRefable.h"

#include <typeinfo>

namespace Ovek {

class AnimaControl;
class AbstractAnimator;

// A one-word value an animation may hand out; no animation in the engine gives one.
struct AnimaHandle
{
    void* word = nullptr;
};

// List 0 is the membership in the control's list, list 1 in the animator's list.
class AbstractAnima : public GCRefable,
                      public DLinked<AbstractAnima, 0>,
                      public DLinked<AbstractAnima, 1> {
public:
    AbstractAnima() = default;
    AbstractAnima(const AbstractAnima&) = delete;
    AbstractAnima& operator=(const AbstractAnima&) = delete;

    virtual bool isValueType(const std::type_info& type) const = 0;
    // target points at a value of the animation's value type.
    virtual void getValueUntyped(void* target) = 0;
    virtual bool load(VFS::IOArchive& ar) = 0;
    // Moves the animation to control c (none: to no control); the control's list holds
    // one reference. May destroy the animation when nothing else holds it. Returns the
    // previous control.
    virtual AnimaControl* setControl(AnimaControl* c);
    virtual AnimaHandle handle();

    AnimaControl* control() const { return mControl; }
    AbstractAnimator* animator() const { return mAnimator; }
    AnimaRange& ownRange() { return mRange; }
    const AnimaRange& ownRange() const { return mRange; }
    // The control's playing flag as seen at this animation's last evaluation.
    bool changed() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }

private:
    friend class AbstractAnimator;

    AnimaControl* mControl = nullptr;   // not counted
    AbstractAnimator* mAnimator = nullptr; // not counted
    AnimaRange mRange;
    bool mChanged = false;
};

} // namespace Ovek
