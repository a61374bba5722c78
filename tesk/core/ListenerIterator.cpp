// tesk::ListenerIterator and listener registration on a listenable's ring.
#include "tesk/core/ListenerIterator.h"

#include "tesk/core/Listenable.h"

namespace tesk {

void ListenerBase::RegisterWith(ListenableBase& owner) noexcept
{
    Unregister();
    mOwner = &owner;
    if (owner.mFirst != nullptr)
        LinkAfter(owner.mFirst);
    else
        owner.mFirst = this;
}

void ListenerBase::Unregister() noexcept
{
    if (mOwner != nullptr && mOwner->mFirst == this) {
        ListenerBase* next = nullptr;
        for (DLinkedBase* link = Next(); link != this; link = link->Next()) {
            auto* listener = static_cast<ListenerBase*>(link);
            if (listener->mOwner != nullptr) {
                next = listener;
                break;
            }
        }
        mOwner->mFirst = next;
    }
    Unlink();
    mOwner = nullptr;
}

ListenableBase::~ListenableBase()
{
    while (mFirst != nullptr)
        mFirst->Unregister();
}

ListenerIterator::ListenerIterator(ListenerBase* first) noexcept : mCurrent(first)
{
    if (first == nullptr)
        return;
    mEnd.LinkBefore(first);
    mCursor.LinkAfter(&mEnd);
}

void ListenerIterator::Next() noexcept
{
    // The visited listener moves behind the cursor; one that left the ring during its
    // callback is already gone, and the link after the cursor is then still unvisited.
    if (mCurrent != nullptr && mCursor.Next() == mCurrent)
        mCurrent->LinkBefore(&mCursor);
    for (;;) {
        Ovek::DLinkedBase* link = mCursor.Next();
        if (link == &mEnd || link == &mCursor) {
            mCurrent = nullptr;
            return;
        }
        auto* listener = static_cast<ListenerBase*>(link);
        if (listener->Owner() == nullptr) {
            listener->LinkBefore(&mCursor);
            continue;
        }
        mCurrent = listener;
        return;
    }
}

} // namespace tesk
