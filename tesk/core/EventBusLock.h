// The lock that makes the event bus safe to use from the loading threads.
#pragma once

#include <mutex>

#include "tesk/core/DLinkedBase.h"

namespace Ovek {

// One lock guards every generator's list, the running deliveries' records and every
// subscriber's list of slots. It is held only while lists change, never while a handler
// runs, so handlers may subscribe, disconnect and raise freely. Threads that must wait for
// another thread's delivery (to raise on the same generator, or to disconnect a slot whose
// handler is running there) wait on its signal.
class EventBusLock {
public:
    using Guard = std::unique_lock<std::mutex>;

    static Guard Take();
    // The first link after the head, read under the lock; null for an empty list.
    static DLinkedBase* FirstLink(const DLinkedBase& head);
    // Releases the lock until another thread calls DeliveryMoved, then retakes it.
    static void WaitForDelivery(Guard& guard);
    // Called with the lock held whenever a delivery ends or finishes a handler call.
    static void DeliveryMoved();
};

} // namespace Ovek
