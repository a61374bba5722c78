// tesk::mem::FixedPool: lock-free free-index stack over caller-supplied slots.
#include "tesk/core/FixedPool.h"

#include <cassert>
#include <functional>

namespace tesk::mem {

// Keeps the free slots as a stack of indices threaded through their own first words, so Alloc and
// Free each retry a compare-exchange on one shared head. Init writes plain fields and must finish
// before other threads use the pool. The free count changes after the head, so it can briefly lag
// behind the stack.
void FreeIndexPush(FreeIndexHead& head, void* slot, uint32_t index, uint32_t mask)
{
    uint32_t word = head.load(std::memory_order_relaxed);
    for (;;) {
        FreeSlotLink(slot).store(word & mask, std::memory_order_relaxed);
        // With mask 7, head 19 (tag 2, index 3) and index 5 give 16 + 8 + 5 = 29: tag 3, index 5.
        uint32_t replacement = (word & ~mask) + mask + 1 + index;
        if (head.compare_exchange_weak(word, replacement, std::memory_order_release,
                                       std::memory_order_relaxed))
            return;
    }
}

uint32_t FixedPool::MaskFor(uint32_t capacity) noexcept
{
    uint32_t mask = 1;
    // Capacity 7 yields 15, not 7, since the mask itself must never be a valid index.
    while (mask <= capacity)
        mask = mask * 2 + 1;
    return mask;
}

void FixedPool::Init(uint32_t elementSize, uint32_t capacity, void* storage) noexcept
{
    assert(elementSize >= 4 && elementSize % 4 == 0);
    mElementSize = elementSize;
    mCapacity = capacity;
    mMask = MaskFor(capacity);
    mStorage = static_cast<unsigned char*>(storage);
    for (uint32_t i = 0; i < capacity; ++i)
        FreeSlotLink(Slot(i)).store(i + 1 < capacity ? i + 1 : mMask, std::memory_order_relaxed);
    mFreeHead.store(capacity != 0 ? 0 : mMask, std::memory_order_release);
    mFreeCount.store(static_cast<int32_t>(capacity), std::memory_order_release);
}

void* FixedPool::Alloc() noexcept
{
    uint32_t index = FreeIndexPop(mFreeHead, mMask, [this](uint32_t i) {
        return FreeSlotLink(Slot(i)).load(std::memory_order_relaxed);
    });
    if (index == mMask)
        return nullptr;
    mFreeCount.fetch_sub(1, std::memory_order_acq_rel);
    return Slot(index);
}

void FixedPool::Free(void* element) noexcept
{
    // Offset 32 with 16-byte slots is index 2. The element must be a slot's start, because the
    // link is written through it.
    auto offset = static_cast<size_t>(static_cast<unsigned char*>(element) - mStorage);
    auto index = static_cast<uint32_t>(offset / mElementSize);
    FreeIndexPush(mFreeHead, element, index, mMask);
    mFreeCount.fetch_add(1, std::memory_order_acq_rel);
}

bool FixedPool::Owns(const void* element) const noexcept
{
    // These give a total order even for unrelated pointers, which the built-in operators do not.
    std::less_equal<const void*> notAfter;
    std::less<const void*> before;
    return notAfter(mStorage, element) && before(element, Slot(mCapacity));
}

} // namespace tesk::mem
