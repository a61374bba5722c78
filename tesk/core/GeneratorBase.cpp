// The channel side of the event bus, common to every event type.
#include "tesk/core/GeneratorBase.h"

#include "tesk/core/SubscriberBase.h"

namespace Ovek {

// One running delivery; lives on the delivering thread's stack.
struct GeneratorBase::DispatchRecord {
    // The delivery of an earlier payload on the same generator that is still running.
    DispatchRecord* outer = nullptr;
    // Slots subscribed during the delivery.
    DLinkedBase pending;
    // Slots not yet called.
    DLinkedBase remaining;
    // The slot whose handler runs now, if any.
    SubscriberSlot* calling = nullptr;
};

namespace {

SubscriberSlot* FirstSlot(DLinkedBase& head)
{
    return !head.IsLinked() ? nullptr : SubscriberSlot::FromGeneratorLink(head.Next());
}

SubscriberSlot* LastSlot(DLinkedBase& head)
{
    return !head.IsLinked() ? nullptr : SubscriberSlot::FromGeneratorLink(head.Prev());
}

// Moves every slot of `from` to the end of `to`, keeping their order.
void MoveAllTo(DLinkedBase& from, DLinkedBase& to)
{
    while (SubscriberSlot* slot = FirstSlot(from))
        to.PushBack(&slot->InGenerator());
}

} // namespace

GeneratorBase::GeneratorBase() = default;

GeneratorBase::~GeneratorBase()
{
    UnsubscribeAll();
}

void GeneratorBase::Subscribe(SubscriberBase* subscriber, int32_t priority)
{
    SubscriberSlot* slot = subscriber->Connect(this, priority);
    EventBusLock::Guard guard = EventBusLock::Take();
    if (mCurrent)
        mCurrent->pending.PushBack(&slot->InGenerator());
    else
        InsertSlot(slot);
}

void GeneratorBase::UnsubscribeAll()
{
    while (DLinkedBase* link = EventBusLock::FirstLink(mSlots)) {
        SubscriberSlot* slot = SubscriberSlot::FromGeneratorLink(link);
        slot->subscriber->Disconnect(slot);
    }
}

// Keeps the list in descending priority. With p the new priority: append when the list is
// empty or the last slot is >= p; else put in front when the first slot is <= p; else walk
// from the nearer end, backwards for p <= 0 and forwards for p > 0. Equal priorities so go
// after their equals at the back and before them at the front.
void GeneratorBase::InsertSlot(SubscriberSlot* slot)
{
    const int32_t p = slot->priority;
    SubscriberSlot* last = LastSlot(mSlots);
    if (!last || last->priority >= p) {
        mSlots.PushBack(&slot->InGenerator());
        return;
    }
    SubscriberSlot* first = FirstSlot(mSlots);
    if (first->priority <= p) {
        mSlots.PushFront(&slot->InGenerator());
        return;
    }
    if (p <= 0) {
        DLinkedBase* link = last->InGenerator().Prev();
        while (SubscriberSlot::FromGeneratorLink(link)->priority < p)
            link = link->Prev();
        slot->InGenerator().LinkAfter(link);
    } else {
        DLinkedBase* link = first->InGenerator().Next();
        while (SubscriberSlot::FromGeneratorLink(link)->priority > p)
            link = link->Next();
        slot->InGenerator().LinkBefore(link);
    }
}

// Calls the slots of the record's remaining list in order; each goes back to `returnTo`
// before its handler runs, so the handler may disconnect it or destroy its listener.
void GeneratorBase::CallEach(DispatchRecord& record, DLinkedBase& returnTo,
                             Predicate& predicate, EventBusLock::Guard& guard)
{
    while (SubscriberSlot* slot = FirstSlot(record.remaining)) {
        returnTo.PushBack(&slot->InGenerator());
        SubscriberBase* subscriber = slot->subscriber;
        record.calling = slot;
        guard.unlock();
        predicate.invoke(subscriber);
        guard.lock();
        record.calling = nullptr;
        EventBusLock::DeliveryMoved();
    }
}

void GeneratorBase::Dispatch(Predicate& predicate)
{
    EventBusLock::Guard guard = EventBusLock::Take();
    const std::thread::id self = std::this_thread::get_id();
    // Deliveries of one generator never interleave across threads.
    while (mCurrent && mDeliveringThread != self)
        EventBusLock::WaitForDelivery(guard);

    DispatchRecord record;
    record.outer = mCurrent;
    mCurrent = &record;
    mDeliveringThread = self;

    // Both exchanges below take a whole list at once: the record's list is empty then.
    record.remaining.Swap(&mSlots);
    CallEach(record, mSlots, predicate, guard);
    // Payloads raised from inside a handler also reach the subscribers that the
    // enclosing deliveries have not called yet; those stay queued there.
    for (DispatchRecord* outer = record.outer; outer; outer = outer->outer) {
        record.remaining.Swap(&outer->remaining);
        CallEach(record, outer->remaining, predicate, guard);
    }
    EndDelivery(record);
}

// Subscriptions made during the delivery join the list once the outermost one ends.
void GeneratorBase::EndDelivery(DispatchRecord& record)
{
    mCurrent = record.outer;
    if (record.outer) {
        MoveAllTo(record.pending, record.outer->pending);
        return;
    }
    while (SubscriberSlot* slot = FirstSlot(record.pending)) {
        slot->InGenerator().Unlink();
        InsertSlot(slot);
    }
    mDeliveringThread = std::thread::id();
    EventBusLock::DeliveryMoved();
}

bool GeneratorBase::IsCalledElsewhere(const SubscriberSlot* slot) const
{
    if (!mCurrent || mDeliveringThread == std::this_thread::get_id())
        return false;
    for (const DispatchRecord* record = mCurrent; record; record = record->outer) {
        if (record->calling == slot)
            return true;
    }
    return false;
}

} // namespace Ovek
