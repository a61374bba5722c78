// Atomic counter operations with full-barrier semantics, used by every reference count.
#pragma once

#include <atomic>
#include <cstdint>

namespace tesk {

// A reference count: a signed 32-bit word changed only through the operations below.
using AtomicWord = std::atomic<int32_t>;

// Returns the new value.
inline int32_t AtomicIncrement(AtomicWord& word)
{
    return word.fetch_add(1, std::memory_order_seq_cst) + 1;
}

// Returns the new value; 0 means the last reference is gone.
inline int32_t AtomicDecrement(AtomicWord& word)
{
    return word.fetch_sub(1, std::memory_order_seq_cst) - 1;
}

// Stores desired only when the word holds expected; true when it did.
inline bool AtomicCompareExchange(AtomicWord& word, int32_t expected, int32_t desired)
{
    return word.compare_exchange_strong(expected, desired, std::memory_order_seq_cst);
}

} // namespace tesk
