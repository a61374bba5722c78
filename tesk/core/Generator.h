// The one channel of an event type, and the ways to raise its events.
#pragma once

#include "tesk/core/GeneratorBase.h"
#include "tesk/core/Subscriber.h"

namespace Ovek {

template <class T>
class Generator : public GeneratorBase {
public:
    class Predicate : public GeneratorBase::Predicate {
    public:
        explicit Predicate(const T& value) : payload(value) {}
        void invoke(SubscriberBase* subscriber) override
        {
            static_cast<Subscriber<T>*>(subscriber)->OnEvent(payload);
        }

        T payload;
    };

    // The global channel of T, made on first use and destroyed at process exit.
    static Generator& Instance()
    {
        static Generator generator;
        return generator;
    }

    void Subscribe(Subscriber<T>* subscriber, int32_t priority = 0)
    {
        GeneratorBase::Subscribe(subscriber, priority);
    }

    // Delivers a copy of the payload and returns that copy as the handlers left it.
    T Generate(const T& payload)
    {
        Predicate predicate(payload);
        Dispatch(predicate);
        return predicate.payload;
    }

    static T Raise(const T& payload) { return Instance().Generate(payload); }
};

template <class T>
T GenerateEvent(const T& payload)
{
    return Generator<T>::Raise(payload);
}

} // namespace Ovek
