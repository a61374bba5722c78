// Ovek::DLinkedBase: one link of an intrusive circular doubly linked list.
#pragma once

namespace Ovek {

// A list is a ring through a head link of the same type, so an empty list is a head that
// points at itself, and so is an unlinked link. Every operation is O(1).
class DLinkedBase {
public:
    DLinkedBase() noexcept : mPrev(this), mNext(this) {}
    // Membership is not copied: a copy starts unlinked, assignment keeps each ring.
    DLinkedBase(const DLinkedBase&) noexcept : DLinkedBase() {}
    DLinkedBase& operator=(const DLinkedBase&) noexcept { return *this; }
    // A link leaves its ring when its object goes, so no ring keeps a dangling neighbour.
    ~DLinkedBase() { Unlink(); }

    DLinkedBase* Prev() const noexcept { return mPrev; }
    DLinkedBase* Next() const noexcept { return mNext; }
    bool IsLinked() const noexcept { return mNext != this; }

    // Links this link just before (after) node, leaving its former ring first.
    void LinkBefore(DLinkedBase* node) noexcept;
    void LinkAfter(DLinkedBase* node) noexcept;
    // Leaves the ring and becomes a self-loop; harmless on an unlinked link.
    void Unlink() noexcept;

    // Called on a head: moves node from wherever it is to the front (back) of this list.
    void PushFront(DLinkedBase* node) noexcept { node->LinkAfter(this); }
    void PushBack(DLinkedBase* node) noexcept { node->LinkBefore(this); }

    // r is a link of another ring: that whole ring, from r's successor round to r itself,
    // is inserted just before this link.
    void Splice(DLinkedBase* r) noexcept;
    // Exchanges the positions of this link and node (in one ring or in two).
    void Swap(DLinkedBase* node) noexcept;

private:
    DLinkedBase* mPrev;
    DLinkedBase* mNext;
};

} // namespace Ovek
