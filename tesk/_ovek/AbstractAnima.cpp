// Moving an animation between controls.
#include "tesk/_ovek/AbstractAnima.h"

#include "tesk/_ovek/AnimaControl.h"
#include "tesk/core/Debug.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

using ControlList = DLinkedList<AbstractAnima, 0>;

AnimaControl* AbstractAnima::setControl(AnimaControl* c)
{
    AnimaControl* previous = mControl;
    if (c == previous)
        return previous;
    // Keeps the animation alive while it changes lists; dropping it may destroy it.
    boost::intrusive_ptr<AbstractAnima> self(this);
    if (previous) {
        ControlList::Remove(this);
        intrusive_ptr_release(this);
    }
    mControl = c;
    if (c) {
        c->mAnimas.PushBack(this);
        intrusive_ptr_add_ref(this);
    }
    return previous;
}

AnimaHandle AbstractAnima::handle()
{
    TESK_RTNEVER("this animation has no handle");
    return {};
}

} // namespace Ovek
