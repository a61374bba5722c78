// Ovek::AbstractAnimator: the list of animations that may write one animated value.
#pragma once

#include "tesk/_ovek/AbstractAnima.h"
#include "tesk/core/DLinkedList.h"
#include "tesk/core/GCRefable.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

// Embedded in the thing it animates, which holds the value itself. An animator without
// animations carries only a null pointer.
class AbstractAnimator : public GCRefable {
public:
    // Membership in the list does not count.
    class Animas : public GCRefable {
    public:
        DLinkedList<AbstractAnima, 1> list;
    };

    AbstractAnimator() = default;
    AbstractAnimator(const AbstractAnimator&) = delete;
    AbstractAnimator& operator=(const AbstractAnimator&) = delete;
    ~AbstractAnimator() override;

    // Links the animation at the end of this animator's list (out of any other animator's
    // list first). Adds no reference.
    void attach(AbstractAnima* animation);
    bool hasAnimations() const { return mAnimas && !mAnimas->list.Empty(); }

protected:
    // Advances the controls of the active animations and lets the last active one write
    // target (a value of the animations' type). Returns whether a value was written.
    bool evaluateUntyped(float frameSeconds, void* target);

private:
    boost::intrusive_ptr<Animas> mAnimas;
};

} // namespace Ovek
