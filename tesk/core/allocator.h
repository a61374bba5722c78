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
    template <class U>
    allocator(const allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }
    void deallocate(T* block, std::size_t) noexcept { ::operator delete(block); }

    template <class U>
    bool operator==(const allocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace tesk
