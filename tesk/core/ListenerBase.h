// tesk::ListenerBase: a listener's link in its listenable's ring, and the owner it is registered with.
#pragma once

#include "tesk/core/DLinkedBase.h"

namespace tesk {

class ListenableBase;

// The owner word is null while the listener is not registered. Walk sentinels are links of
// the same shape with a null owner, so they can never be taken for a listener.
class ListenerBase : public Ovek::DLinkedBase {
public:
    ListenerBase() noexcept = default;
    // A copy starts unregistered.
    ListenerBase(const ListenerBase&) noexcept : Ovek::DLinkedBase() {}
    ListenerBase& operator=(const ListenerBase&) noexcept { return *this; }
    ~ListenerBase() { Unregister(); }

    // Unregisters first; then links after the listenable's first listener, or becomes its
    // first (a ring of one).
    void RegisterWith(ListenableBase& owner) noexcept;
    // When this is the listenable's first, its first advances to the next real listener
    // (null when none is left); then the link leaves the ring and the owner is cleared.
    void Unregister() noexcept;

    ListenableBase* Owner() const noexcept { return mOwner; }

private:
    ListenableBase* mOwner = nullptr;
};

} // namespace tesk
