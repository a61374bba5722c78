// tesk::mem::FixedPool: a lock-free pool of fixed capacity over storage supplied by its creator.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tesk::mem {

// The free-list head word: a slot index in the bits under the mask, a version tag above.
using FreeIndexHead = std::atomic<uint32_t>;

// The first 32-bit word of a free slot holds the index of the next free slot.
inline std::atomic_ref<uint32_t> FreeSlotLink(void* slot)
{
    return std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(slot));
}

// Pops a free index; returns mask when the stack is empty. Every pop and push adds mask + 1
// to the tag, so a head word never repeats while slots are recycled and a stale
// compare-exchange fails.
template <class ReadNext>
uint32_t FreeIndexPop(FreeIndexHead& head, uint32_t mask, ReadNext readNext)
{
    uint32_t word = head.load(std::memory_order_acquire);
    for (;;) {
        uint32_t index = word & mask;
        if (index == mask)
            return mask;
        uint32_t next = readNext(index) & mask;
        uint32_t replacement = (word & ~mask) + mask + 1 + next;
        if (head.compare_exchange_weak(word, replacement, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
            return index;
    }
}

// Pushes index, whose slot starts at slot.
void FreeIndexPush(FreeIndexHead& head, void* slot, uint32_t index, uint32_t mask);

class FixedPool {
public:
    FixedPool() noexcept = default;
    FixedPool(uint32_t elementSize, uint32_t capacity, void* storage) noexcept
    {
        Init(elementSize, capacity, storage);
    }
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;

    // storage holds capacity slots of elementSize bytes, 4-byte aligned; elementSize is a
    // multiple of 4. Every slot starts free.
    void Init(uint32_t elementSize, uint32_t capacity, void* storage) noexcept;

    // A free slot, or null when all are in use. Safe on any thread.
    void* Alloc() noexcept;
    // Returns a slot that Alloc handed out. Safe on any thread.
    void Free(void* element) noexcept;

    uint32_t ElementSize() const noexcept { return mElementSize; }
    uint32_t Capacity() const noexcept { return mCapacity; }
    uint32_t Mask() const noexcept { return mMask; }
    int32_t FreeCount() const noexcept { return mFreeCount.load(std::memory_order_acquire); }
    bool Owns(const void* element) const noexcept;

    // The smallest 2^k - 1 greater than capacity; it doubles as the end-of-list index.
    static uint32_t MaskFor(uint32_t capacity) noexcept;

private:
    unsigned char* Slot(uint32_t index) const noexcept { return mStorage + size_t(index) * mElementSize; }

    uint32_t mElementSize = 0;
    uint32_t mCapacity = 0;
    uint32_t mMask = 0;
    unsigned char* mStorage = nullptr;
    FreeIndexHead mFreeHead{0};
    std::atomic<int32_t> mFreeCount{0};
};

} // namespace tesk::mem
