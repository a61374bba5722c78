// tesk::vector: the engine's growable array and its growth rule.
#pragma once

#include "tesk/core/allocator.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tesk {

// Contiguous elements in [begin, end) of a block ending at capacity end; an empty vector
// holds three null pointers. Growth: a full vector of n elements grows to
// n + n/2 + n/8 + 1 (about 1.625 times: amortised O(1) appends with less slack than doubling).
template <class T>
class vector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    vector() noexcept = default;
    explicit vector(size_type n) { Resize(n); }
    vector(size_type n, const T& value) { insert(end(), n, value); }
    vector(std::initializer_list<T> items)
    {
        Reallocate(items.size(), 0);
        mEnd = std::uninitialized_copy(items.begin(), items.end(), mBegin);
    }
    template <std::input_iterator It>
    vector(It first, It last)
    {
        for (; first != last; ++first)
            emplace_back(*first);
    }
    // A new block of the source's capacity holding copies of its elements.
    vector(const vector& other)
    {
        if (other.capacity() == 0)
            return;
        TakeBlock(other.capacity());
        CopyConstructAll(other);
    }
    vector(vector&& other) noexcept { swap(other); }
    ~vector()
    {
        std::destroy(mBegin, mEnd);
        Deallocate(mBegin, capacity());
    }

    // When this capacity is below the source's size: start over on a block of the source's
    // capacity; otherwise assign over the common part, then destroy the surplus or
    // construct the rest.
    vector& operator=(const vector& other)
    {
        if (this == &other)
            return *this;
        if (capacity() < other.size()) {
            DropAll();
            TakeBlock(other.capacity());
            CopyConstructAll(other);
            return *this;
        }
        size_type common = std::min(size(), other.size());
        std::copy(other.mBegin, other.mBegin + common, mBegin);
        if (size() > other.size())
            Truncate(other.size());
        else
            mEnd = std::uninitialized_copy(other.mBegin + common, other.mEnd, mEnd);
        return *this;
    }
    vector& operator=(vector&& other) noexcept
    {
        vector moved(std::move(other));
        swap(moved);
        return *this;
    }

    size_type size() const noexcept { return static_cast<size_type>(mEnd - mBegin); }
    size_type capacity() const noexcept { return static_cast<size_type>(mCapEnd - mBegin); }
    bool empty() const noexcept { return mBegin == mEnd; }
    T* data() noexcept { return mBegin; }
    const T* data() const noexcept { return mBegin; }
    iterator begin() noexcept { return mBegin; }
    iterator end() noexcept { return mEnd; }
    const_iterator begin() const noexcept { return mBegin; }
    const_iterator end() const noexcept { return mEnd; }
    T& operator[](size_type i) noexcept { return mBegin[i]; }
    const T& operator[](size_type i) const noexcept { return mBegin[i]; }
    T& front() noexcept { return *mBegin; }
    const T& front() const noexcept { return *mBegin; }
    T& back() noexcept { return mEnd[-1]; }
    const T& back() const noexcept { return mEnd[-1]; }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    // The new element is built before a reallocation, so arguments may refer to elements.
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (mEnd != mCapEnd) {
            ::new (static_cast<void*>(mEnd)) T(std::forward<Args>(args)...);
            return *mEnd++;
        }
        T element(std::forward<Args>(args)...);
        Reallocate(GrownCapacity(capacity()), size());
        ::new (static_cast<void*>(mEnd)) T(std::move(element));
        return *mEnd++;
    }

    void pop_back() noexcept { std::destroy_at(--mEnd); }

    // Inserts n copies of value before pos and returns the position of the first.
    iterator insert(const_iterator pos, size_type n, const T& value)
    {
        size_type index = static_cast<size_type>(pos - mBegin);
        if (n == 0)
            return mBegin + index;
        T copy(value);
        size_type count = size();
        if (capacity() < count + n)
            Reallocate(std::max(count + n, GrownCapacity(capacity())), count);
        T* at = mBegin + index;
        if (index + n > count) {
            std::uninitialized_move(at, mEnd, at + n);
            std::fill(at, mEnd, copy);
            std::uninitialized_fill(mEnd, at + n, copy);
        } else {
            std::uninitialized_move(mEnd - n, mEnd, mEnd);
            std::move_backward(at, mEnd - n, mEnd);
            std::fill(at, at + n, copy);
        }
        mEnd += n;
        return at;
    }
    iterator insert(const_iterator pos, const T& value) { return insert(pos, 1, value); }

    // Assigns the tail down over the range, destroys the surplus at the end and returns the
    // position of first.
    iterator erase(const_iterator first, const_iterator last)
    {
        T* at = mBegin + (first - mBegin);
        if (first == last)
            return at;
        T* newEnd = std::move(at + (last - first), mEnd, at);
        std::destroy(newEnd, mEnd);
        mEnd = newEnd;
        return at;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

    // Destroys the elements from n on.
    void Truncate(size_type n) noexcept
    {
        if (n >= size())
            return;
        std::destroy(mBegin + n, mEnd);
        mEnd = mBegin + n;
    }

    // Shrinks like Truncate; growing reallocates to exactly n when the capacity is short and
    // appends value-initialised elements (0 for plain values, empty strings, null pointers).
    void Resize(size_type n)
    {
        if (n <= size()) {
            Truncate(n);
            return;
        }
        if (capacity() < n)
            Reallocate(n, size());
        for (T* end = mBegin + n; mEnd != end; ++mEnd)
            ::new (static_cast<void*>(mEnd)) T();
    }

    // A new block of the given capacity holding the first min(keep, capacity) elements.
    void Reallocate(size_type newCapacity, size_type keep)
    {
        keep = std::min({keep, newCapacity, size()});
        T* block = Allocate(newCapacity);
        std::uninitialized_move(mBegin, mBegin + keep, block);
        std::destroy(mBegin, mEnd);
        Deallocate(mBegin, capacity());
        mBegin = block;
        mEnd = block + keep;
        mCapEnd = block + newCapacity;
    }

    void reserve(size_type n)
    {
        if (n > capacity())
            Reallocate(n, size());
    }
    void clear() noexcept { Truncate(0); }

    void swap(vector& other) noexcept
    {
        std::swap(mBegin, other.mBegin);
        std::swap(mEnd, other.mEnd);
        std::swap(mCapEnd, other.mCapEnd);
    }

    friend bool operator==(const vector& a, const vector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

    // n + n/2 + n/8 + 1, never less than n + 1.
    static size_type GrownCapacity(size_type n)
    {
        if (n + 1 == 0)
            throw std::length_error("tesk::vector is full");
        size_type grown = n + n / 2 + n / 8 + 1;
        return grown < n + 1 ? n + 1 : grown;
    }

private:
    static T* Allocate(size_type n) { return n != 0 ? allocator<T>().allocate(n) : nullptr; }
    static void Deallocate(T* block, size_type n) noexcept
    {
        if (block != nullptr)
            allocator<T>().deallocate(block, n);
    }

    void TakeBlock(size_type n)
    {
        mBegin = mEnd = Allocate(n);
        mCapEnd = mBegin + n;
    }

    // On a throwing copy the fresh block is given back and the vector left empty.
    void CopyConstructAll(const vector& other)
    {
        try {
            mEnd = std::uninitialized_copy(other.mBegin, other.mEnd, mBegin);
        } catch (...) {
            Deallocate(mBegin, capacity());
            mBegin = mEnd = mCapEnd = nullptr;
            throw;
        }
    }

    void DropAll() noexcept
    {
        std::destroy(mBegin, mEnd);
        Deallocate(mBegin, capacity());
        mBegin = mEnd = mCapEnd = nullptr;
    }

    T* mBegin = nullptr;
    T* mEnd = nullptr;
    T* mCapEnd = nullptr;
};

} // namespace tesk
