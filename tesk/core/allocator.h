// The engine's default allocator: plain blocks from the program heap.
#pragma once

#include <cstddef>
#include <new>

namespace tesk {

template <class T>
class allocator {
public:
    using value_type = T;

    allocator() noexcept = default;
    // Lets containers convert to an allocator for another element type; there is no state to carry
    // over.
    template <class U>
    allocator(const allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        // Refuses counts whose byte size would wrap: with 4-byte elements and 64-bit sizes, 2^62
        // would otherwise request 0 bytes.
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if constexpr (kOverAligned)
            return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(alignof(T))));
        else
            return static_cast<T*>(::operator new(count * sizeof(T)));
    }

    void deallocate(T* block, std::size_t) noexcept
    {
        // Must branch as allocate does, since memory from aligned new needs aligned delete.
        if constexpr (kOverAligned)
            ::operator delete(block, std::align_val_t(alignof(T)));
        else
            ::operator delete(block);
    }

    template <class U>
    bool operator==(const allocator<U>&) const noexcept
    {
        // With no state, any instance can free another's blocks.
        return true;
    }

private:
    static constexpr bool kOverAligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
};

} // namespace tesk
