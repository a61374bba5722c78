// tesk::Listenable: the ring of listeners of one object, notified in ring order.
#pragma once

#include "tesk/core/Listener.h"
#include "tesk/core/ListenerIterator.h"

namespace tesk {

// One pointer to the first listener; the ring has no head.
class ListenableBase {
public:
    ListenableBase() noexcept = default;
    ListenableBase(const ListenableBase&) = delete;
    ListenableBase& operator=(const ListenableBase&) = delete;
    // The remaining listeners are unregistered, so none keeps a pointer to this.
    ~ListenableBase();

    ListenerBase* FirstListener() const noexcept { return mFirst; }

private:
    friend class ListenerBase;
    ListenerBase* mFirst = nullptr;
};

template <class T>
class Listenable : public ListenableBase {
public:
    void AddListener(Listener<T>* listener) noexcept { listener->RegisterWith(*this); }
    static void RemoveListener(Listener<T>* listener) noexcept { listener->Unregister(); }

    // Runs notify(listener) on every listener in ring order from the first, in one walk that
    // stays valid while listeners register and unregister (also in nested walks).
    template <class Notify>
    void NotifyListeners(Notify&& notify)
    {
        for (ListenerIterator walk(FirstListener()); walk.Current() != nullptr; walk.Next())
            notify(static_cast<T&>(static_cast<Listener<T>&>(*walk.Current())));
    }
};

} // namespace tesk
