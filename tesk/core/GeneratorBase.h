// The channel side of the event bus, common to every event type.
#pragma once

#include <cstdint>
#include <thread>

#include "tesk/core/EventBusLock.h"
#include "tesk/core/SubscriberSlot.h"

namespace Ovek {

// Holds its subscriptions in descending priority and delivers a payload to them in that
// order. Delivery is re-entrant: handlers may subscribe, disconnect (themselves or others),
// destroy their own listener and raise again on the same generator. Any thread may
// subscribe, disconnect or raise; deliveries on one generator run one thread at a time.
class GeneratorBase {
public:
    // Carries one payload to each subscriber.
    class Predicate {
    public:
        virtual void invoke(SubscriberBase* subscriber) = 0;

    protected:
        ~Predicate() = default;
    };

    GeneratorBase();
    GeneratorBase(const GeneratorBase&) = delete;
    GeneratorBase& operator=(const GeneratorBase&) = delete;
    ~GeneratorBase();

    // A subscription made while a delivery runs joins the list when the outermost running
    // delivery on this generator ends.
    void Subscribe(SubscriberBase* subscriber, int32_t priority);
    void UnsubscribeAll();
    void Dispatch(Predicate& predicate);

private:
    struct DispatchRecord;
    friend class SubscriberBase;

    void InsertSlot(SubscriberSlot* slot);
    void CallEach(DispatchRecord& record, DLinkedBase& returnTo, Predicate& predicate,
                  EventBusLock::Guard& guard);
    void EndDelivery(DispatchRecord& record);
    // True while another thread is inside this slot's handler.
    bool IsCalledElsewhere(const SubscriberSlot* slot) const;

    DispatchRecord* mCurrent = nullptr;
    DLinkedBase mSlots;
    std::thread::id mDeliveringThread;
};

} // namespace Ovek
