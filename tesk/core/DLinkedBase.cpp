// Ovek::DLinkedBase: ring link operations.
#include "tesk/core/DLinkedBase.h"

namespace Ovek {

void DLinkedBase::LinkBefore(DLinkedBase* node) noexcept
{
    // Must come first: if node is a neighbour, leaving the ring changes the node->mPrev read
    // below.
    Unlink();
    mNext = node;
    mPrev = node->mPrev;
    mPrev->mNext = this;
    node->mPrev = this;
}

void DLinkedBase::LinkAfter(DLinkedBase* node) noexcept
{
    Unlink();
    mPrev = node;
    mNext = node->mNext;
    mNext->mPrev = this;
    node->mNext = this;
}

void DLinkedBase::Unlink() noexcept
{
    mPrev->mNext = mNext;
    mNext->mPrev = mPrev;
    mPrev = this;
    mNext = this;
}

void DLinkedBase::Splice(DLinkedBase* r) noexcept
{
    // With this ring H, a and the other r, x, y, first is x and before is a; the result is H, a,
    // x, y, r.
    DLinkedBase* first = r->mNext;
    DLinkedBase* before = mPrev;
    before->mNext = first;
    first->mPrev = before;
    r->mNext = this;
    mPrev = r;
}

void DLinkedBase::Swap(DLinkedBase* node) noexcept
{
    if (node == this)
        return;
    // Marks node's old position while node moves, which also makes neighbours work.
    DLinkedBase place;
    place.LinkBefore(node);
    node->LinkBefore(this);
    LinkBefore(&place);
    place.Unlink();
}

} // namespace Ovek
