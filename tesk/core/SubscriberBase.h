// The listener side of the event bus, common to every event type.
#pragma once

#include <cstdint>

#include "tesk/core/SubscriberSlot.h"

namespace tesk::mem {
class ObjectPool;
}

namespace Ovek {

// A listener's first subscription uses the slot embedded here; further ones take blocks
// from the "!SubscriberSlots" pool. Destroying a listener ends all its subscriptions, so
// it is always safe on the thread that raises its events, inside its own handler too.
// Once Disconnect or UnsubscribeAll returns, the handler runs on no thread and is not
// called again; a listener that another thread may be calling ends its subscriptions
// that way before it is destroyed.
class SubscriberBase {
public:
    SubscriberBase();
    // Subscriptions are never copied: a copy starts with none, and assignment keeps
    // the subscriptions each side already has.
    SubscriberBase(const SubscriberBase&);
    SubscriberBase& operator=(const SubscriberBase&) { return *this; }
    virtual ~SubscriberBase();

    virtual SubscriberSlot* Connect(GeneratorBase* generator, int32_t priority);
    virtual void Disconnect(SubscriberSlot* slot);
    // Disconnects every subscription, most recent first.
    void UnsubscribeAll();

    // The pool of extra subscription slots.
    static tesk::mem::ObjectPool& SlotPool();

private:
    SubscriberSlot mFirstSlot;
    DLinkedBase mSlots;
};

} // namespace Ovek
