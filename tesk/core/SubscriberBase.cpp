// The listener side of the event bus, common to every event type.
#include "tesk/core/SubscriberBase.h"

#include <mutex>
#include <new>

#include "tesk/core/EventBusLock.h"
#include "tesk/core/GeneratorBase.h"
#include "tesk/core/ObjectPool.h"

namespace Ovek {
namespace {

// Extra subscriptions are rare, so one chunk serves many listeners.
constexpr unsigned kSlotsPerChunk = 256;

// Guards taking and returning pool blocks; always taken inside the event-bus lock.
std::mutex gSlotPoolLock;

// Made by a static initialiser, before any generator exists, so it outlives them all.
[[maybe_unused]] tesk::mem::ObjectPool& gSlotPoolMade = SubscriberBase::SlotPool();

} // namespace

tesk::mem::ObjectPool& SubscriberBase::SlotPool()
{
    static tesk::mem::ObjectPool pool(sizeof(SubscriberSlot), kSlotsPerChunk,
                                      "!SubscriberSlots");
    return pool;
}

SubscriberBase::SubscriberBase() = default;

SubscriberBase::SubscriberBase(const SubscriberBase&) : SubscriberBase() {}

SubscriberBase::~SubscriberBase()
{
    UnsubscribeAll();
}

SubscriberSlot* SubscriberBase::Connect(GeneratorBase* generator, int32_t priority)
{
    EventBusLock::Guard guard = EventBusLock::Take();
    SubscriberSlot* slot = &mFirstSlot;
    if (!mFirstSlot.IsFree()) {
        std::lock_guard<std::mutex> poolGuard(gSlotPoolLock);
        slot = new (SlotPool().Alloc()) SubscriberSlot();
    }
    slot->generator = generator;
    slot->subscriber = this;
    slot->priority = priority;
    mSlots.PushFront(&slot->InSubscriber());
    return slot;
}

void SubscriberBase::Disconnect(SubscriberSlot* slot)
{
    EventBusLock::Guard guard = EventBusLock::Take();
    // Another thread may be inside this slot's handler: the listener must outlive that call.
    while (slot->generator && slot->generator->IsCalledElsewhere(slot))
        EventBusLock::WaitForDelivery(guard);
    slot->InGenerator().Unlink();
    slot->InSubscriber().Unlink();
    slot->generator = nullptr;
    slot->subscriber = nullptr;
    if (slot != &mFirstSlot) {
        std::lock_guard<std::mutex> poolGuard(gSlotPoolLock);
        slot->~SubscriberSlot();
        SlotPool().Free(slot);
    }
}

void SubscriberBase::UnsubscribeAll()
{
    while (DLinkedBase* link = EventBusLock::FirstLink(mSlots))
        Disconnect(SubscriberSlot::FromSubscriberLink(link));
}

} // namespace Ovek
