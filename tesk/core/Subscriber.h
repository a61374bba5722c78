// A listener of one event type.
#pragma once

#include "tesk/core/SubscriberBase.h"

namespace Ovek {

// A class that listens to several event types derives from several of these.
template <class T>
class Subscriber : public SubscriberBase {
public:
    // Every handler of one delivery sees the same payload copy, with the changes earlier
    // handlers made; the raiser gets that copy back.
    virtual void OnEvent(T& payload) = 0;
};

} // namespace Ovek
