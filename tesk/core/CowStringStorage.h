// Shared, reference-counted text block behind nstd::basic_string (copy-on-write storage).
#pragma once

#include "tesk/core/Atomic.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace nstd {

// Owns one pointer to a representation: {references, capacity end, data end} followed by
// capacity + 2 characters. The byte at data end is always NUL. A representation with one
// reference may be written; a shared one is read-only. One static empty representation
// (capacity 0) serves every empty string that reserved nothing; it holds a reference on
// itself, so it is never freed.
template <class Char, class Alloc>
class CowStringStorage {
public:
    struct Rep {
        tesk::AtomicWord references;
        Char* capacityEnd;
        Char* dataEnd;

        Char* Text() { return reinterpret_cast<Char*>(this + 1); }
        const Char* Text() const { return reinterpret_cast<const Char*>(this + 1); }
        std::size_t Length() const { return static_cast<std::size_t>(dataEnd - Text()); }
        std::size_t Capacity() const { return static_cast<std::size_t>(capacityEnd - Text()); }
        bool IsEmptyRep() const { return capacityEnd == Text(); }
    };

    CowStringStorage() noexcept : mRep(EmptyRep()) { AddRef(mRep); }
    explicit CowStringStorage(Rep* rep) noexcept : mRep(rep) {}
    CowStringStorage(const CowStringStorage& other) noexcept : mRep(other.mRep) { AddRef(mRep); }
    CowStringStorage& operator=(const CowStringStorage& other) noexcept
    {
        Rep* old = mRep;
        AddRef(other.mRep);
        mRep = other.mRep;
        Release(old);
        return *this;
    }
    ~CowStringStorage() { Release(mRep); }

    Rep* Get() const noexcept { return mRep; }
    void Swap(CowStringStorage& other) noexcept { std::swap(mRep, other.mRep); }

    // Replaces the held representation by rep (whose reference passes to this storage).
    void Reset(Rep* rep) noexcept
    {
        Rep* old = mRep;
        mRep = rep;
        Release(old);
    }

    bool IsShared() const noexcept
    {
        return mRep->references.load(std::memory_order_acquire) >= 2 || mRep->IsEmptyRep();
    }

    static Rep* EmptyRep() noexcept { return &sEmpty.header; }

    static void AddRef(Rep* rep) noexcept { tesk::AtomicIncrement(rep->references); }

    // The empty representation is told by its address, which the compiler sees as well: a
    // string it knows to hold the static block then has no path to the heap's free.
    static void Release(Rep* rep) noexcept
    {
        if (tesk::AtomicDecrement(rep->references) == 0 && rep != EmptyRep())
            Deallocate(rep);
    }

    // A new representation holding one reference; capacity 0 gives the empty one.
    static Rep* Allocate(std::size_t length, std::size_t capacity, const Char* source)
    {
        if (capacity == 0) {
            AddRef(EmptyRep());
            return EmptyRep();
        }
        capacity = std::max(capacity, kMinCapacity);
        ByteAlloc bytes;
        Rep* rep = reinterpret_cast<Rep*>(bytes.allocate(BlockBytes(capacity)));
        new (&rep->references) tesk::AtomicWord(1);
        rep->capacityEnd = rep->Text() + capacity;
        rep->dataEnd = rep->Text() + length;
        if (source != nullptr && length != 0)
            std::memcpy(rep->Text(), source, length * sizeof(Char));
        *rep->dataEnd = Char();
        return rep;
    }

    // Before any write: a shared representation is replaced by a private copy of
    // capacity = length. The empty representation is left alone (writers reserve first).
    void MakeUnique()
    {
        if (mRep->references.load(std::memory_order_acquire) < 2 || mRep->IsEmptyRep())
            return;
        Reset(Allocate(mRep->Length(), mRep->Length(), mRep->Text()));
    }

    // Guarantees a private representation with capacity >= n.
    void Reserve(std::size_t n)
    {
        if (mRep->references.load(std::memory_order_acquire) == 1 && mRep->Capacity() >= n)
            return;
        if (mRep->IsEmptyRep()) {
            Reset(Allocate(0, n, nullptr));
            return;
        }
        Reset(Allocate(mRep->Length(), std::max(n, mRep->Length()), mRep->Text()));
    }

private:
    using ByteAlloc = typename std::allocator_traits<Alloc>::template rebind_alloc<char>;

    // Every allocated representation has room for at least two characters, so capacity 0
    // identifies the static empty one.
    static constexpr std::size_t kMinCapacity = 2;

    struct EmptyBlock {
        Rep header;
        Char text[2];
    };
    static_assert(offsetof(EmptyBlock, text) == sizeof(Rep), "text must follow the header");

    static std::size_t BlockBytes(std::size_t capacity)
    {
        return sizeof(Rep) + (capacity + 2) * sizeof(Char);
    }

    static void Deallocate(Rep* rep) noexcept
    {
        std::size_t bytes = BlockBytes(rep->Capacity());
        std::destroy_at(&rep->references);
        ByteAlloc().deallocate(reinterpret_cast<char*>(rep), bytes);
    }

    static EmptyBlock sEmpty;

    Rep* mRep;
};

template <class Char, class Alloc>
constinit typename CowStringStorage<Char, Alloc>::EmptyBlock CowStringStorage<Char, Alloc>::sEmpty{
    {1, sEmpty.text, sEmpty.text}, {Char(), Char()}};

} // namespace nstd
