// One subscription of a listener to an event generator.
#pragma once

#include <cstdint>

#include "tesk/core/DLinked.h"

namespace Ovek {

class GeneratorBase;
class SubscriberBase;

// Linked into its generator's list (or a running delivery's list) through list 0 and into
// its subscriber's list of slots through list 1. A slot is free when it has no subscriber.
struct SubscriberSlot : DLinked<SubscriberSlot, 0>, DLinked<SubscriberSlot, 1> {
    using GeneratorLink = DLinked<SubscriberSlot, 0>;
    using SubscriberLink = DLinked<SubscriberSlot, 1>;

    GeneratorBase* generator = nullptr;
    SubscriberBase* subscriber = nullptr;
    int32_t priority = 0;

    bool IsFree() const { return subscriber == nullptr; }
    GeneratorLink& InGenerator() { return *this; }
    SubscriberLink& InSubscriber() { return *this; }

    static SubscriberSlot* FromGeneratorLink(DLinkedBase* link) { return GeneratorLink::FromLink(link); }
    static SubscriberSlot* FromSubscriberLink(DLinkedBase* link) { return SubscriberLink::FromLink(link); }
};

} // namespace Ovek
