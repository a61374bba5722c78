// Attaching animations to an animator and evaluating the most recently active one.
#include "tesk/_ovek/AbstractAnimator.h"

#include "tesk/_ovek/AnimaControl.h"

namespace Ovek {

using AnimatorList = DLinkedList<AbstractAnima, 1>;

AbstractAnimator::~AbstractAnimator()
{
    if (!mAnimas)
        return;
    while (AbstractAnima* animation = mAnimas->list.Front()) {
        // Unlinking the front one moves the loop on. The list holds no reference, so nothing is
        // released; clearing mAnimator keeps an animation that outlives the animator from pointing
        // at it.
        AnimatorList::Remove(animation);
        animation->mAnimator = nullptr;
    }
}

void AbstractAnimator::attach(AbstractAnima* animation)
{
    animation->mAnimator = this;
    if (!mAnimas)
        mAnimas = new Animas;
    mAnimas->list.PushBack(animation);
}

bool AbstractAnimator::evaluateUntyped(float frameSeconds, void* target)
{
    if (!hasAnimations())
        return false;
    AnimatorList& list = mAnimas->list;
    AnimatorList active;
    DLinkedBase* head = list.Head();
    for (DLinkedBase* link = head->Next(); link != head;) {
        // Saved first, because PushBack relinks this animation into active and its Next would then
        // lead there.
        DLinkedBase* next = link->Next();
        AbstractAnima* animation = DLinked<AbstractAnima, 1>::FromLink(link);
        // An animation that lost its control has nothing to give; it rests.
        if (AnimaControl* control = animation->control()) {
            const bool playing = control->isPlaying();
            // Also true once after the control stops, while changed() still holds true, so the
            // value is written one last time.
            if (playing || playing != animation->changed()) {
                active.PushBack(animation);
                animation->setChanged(playing);
                control->tick(frameSeconds);
            }
        }
        link = next;
    }
    if (active.Empty())
        return false;
    active.Back()->getValueUntyped(target);
    // Active animations return to the end in their order: A, B, C with only A active becomes B, C,
    // A.
    while (AbstractAnima* animation = active.Front())
        list.PushBack(animation);
    return true;
}

} // namespace Ovek
