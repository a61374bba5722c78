// tesk::Listener: the base through which an object of class T listens to a tesk::Listenable<T>.
#pragma once

#include "tesk/core/ListenerBase.h"

namespace tesk {

template <class T>
class Listener : public ListenerBase {
public:
    virtual ~Listener() = default;
};

} // namespace tesk
