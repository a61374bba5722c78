// Ovek::DLinkedList: the head of an intrusive list of T through DLinked<T, N>, with iteration.
#pragma once

#include "tesk/core/DLinked.h"

#include <cstddef>
#include <iterator>

namespace Ovek {

// The list owns none of its members; removing the member an iterator stands on ends that
// iterator's walk.
template <class T, int N = 0>
class DLinkedList {
    using Membership = DLinked<T, N>;

public:
    class iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() noexcept = default;
        explicit iterator(DLinkedBase* link) noexcept : mLink(link) {}
        T& operator*() const noexcept { return *Membership::FromLink(mLink); }
        T* operator->() const noexcept { return Membership::FromLink(mLink); }
        iterator& operator++() noexcept
        {
            mLink = mLink->Next();
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator before = *this;
            mLink = mLink->Next();
            return before;
        }
        iterator& operator--() noexcept
        {
            mLink = mLink->Prev();
            return *this;
        }
        bool operator==(const iterator& other) const noexcept { return mLink == other.mLink; }

    private:
        DLinkedBase* mLink = nullptr;
    };

    DLinkedList() noexcept = default;
    DLinkedList(const DLinkedList&) = delete;
    DLinkedList& operator=(const DLinkedList&) = delete;
    // Members stay alive and become unlinked.
    ~DLinkedList() { Clear(); }

    bool Empty() const noexcept { return !mHead.IsLinked(); }
    size_t Size() const noexcept
    {
        size_t count = 0;
        for (const DLinkedBase* link = mHead.Next(); link != &mHead; link = link->Next())
            ++count;
        return count;
    }
    T* Front() noexcept { return Empty() ? nullptr : Membership::FromLink(mHead.Next()); }
    T* Back() noexcept { return Empty() ? nullptr : Membership::FromLink(mHead.Prev()); }

    // Moves object from wherever it is (this list included) to the front or back.
    void PushFront(T* object) noexcept { mHead.PushFront(Membership::LinkOf(object)); }
    void PushBack(T* object) noexcept { mHead.PushBack(Membership::LinkOf(object)); }
    static void Remove(T* object) noexcept { Membership::LinkOf(object)->Unlink(); }
    static bool IsLinked(const T* object) noexcept { return Membership::LinkOf(object)->IsLinked(); }

    void Clear() noexcept
    {
        while (mHead.IsLinked())
            mHead.Next()->Unlink();
    }

    iterator begin() noexcept { return iterator(mHead.Next()); }
    iterator end() noexcept { return iterator(&mHead); }
    DLinkedBase* Head() noexcept { return &mHead; }

private:
    DLinkedBase mHead;
};

} // namespace Ovek
