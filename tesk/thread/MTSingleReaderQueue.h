// A lock-free queue with any number of writers and one reader.
#pragma once

#include <atomic>

namespace tesk::collections {
namespace _ {

class MTSingleReaderQueueBase {
public:
    class ItemBase {
    public:
        ItemBase* mNext = nullptr;
    };

protected:
    void PushItem(ItemBase* item);
    ItemBase* PopItem();

private:
    // Only the reader touches the private chain; writers push onto the shared one.
    ItemBase* mPrivateHead = nullptr;
    std::atomic<ItemBase*> mSharedHead{nullptr};
};

} // namespace _

// Writers push onto a stack; the reader takes the whole stack at once and pops from its
// top, so items pushed between two takes come out newest first. Push is safe from any
// thread and never blocks; Pop belongs to one reader thread.
template <class T>
class MTSingleReaderQueue : private _::MTSingleReaderQueueBase {
public:
    class Item : public _::MTSingleReaderQueueBase::ItemBase {};

    void Push(T* item) { PushItem(static_cast<Item*>(item)); }
    // Null when the queue is empty.
    T* Pop() { return static_cast<T*>(static_cast<Item*>(PopItem())); }
};

} // namespace tesk::collections
