// A lock-free queue with any number of writers and one reader.
#include "tesk/thread/MTSingleReaderQueue.h"

namespace tesk::collections::_ {

void MTSingleReaderQueueBase::PushItem(ItemBase* item)
{
    ItemBase* head = mSharedHead.load(std::memory_order_relaxed);
    do {
        item->mNext = head;
    } while (!mSharedHead.compare_exchange_weak(head, item, std::memory_order_release,
                                                std::memory_order_relaxed));
}

MTSingleReaderQueueBase::ItemBase* MTSingleReaderQueueBase::PopItem()
{
    if (!mPrivateHead) {
        // One exchange per batch: the whole shared chain becomes the private chain.
        mPrivateHead = mSharedHead.exchange(nullptr, std::memory_order_acquire);
        if (!mPrivateHead)
            return nullptr;
    }
    ItemBase* item = mPrivateHead;
    mPrivateHead = item->mNext;
    item->mNext = nullptr;
    return item;
}

} // namespace tesk::collections::_
