// The lock that makes the event bus safe to use from the loading threads.
#include "tesk/core/EventBusLock.h"

#include <condition_variable>

namespace Ovek {
namespace {

// Never destroyed: generators that live until process exit unsubscribe in their
// destructors, which may run after any other exit-time destructor.
std::mutex& BusMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& BusSignal()
{
    static std::condition_variable* const signal = new std::condition_variable;
    return *signal;
}

// Threads in WaitForDelivery; read and written under the lock, so the delivering thread
// signals only when someone waits.
int gWaiters = 0;

} // namespace

EventBusLock::Guard EventBusLock::Take()
{
    return Guard(BusMutex());
}

DLinkedBase* EventBusLock::FirstLink(const DLinkedBase& head)
{
    Guard guard = Take();
    return head.IsLinked() ? head.Next() : nullptr;
}

void EventBusLock::WaitForDelivery(Guard& guard)
{
    ++gWaiters;
    BusSignal().wait(guard);
    --gWaiters;
}

void EventBusLock::DeliveryMoved()
{
    if (gWaiters > 0)
        BusSignal().notify_all();
}

} // namespace Ovek
