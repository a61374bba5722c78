// Ovek::DLinked: membership of an object of class T in intrusive list number N.
#pragma once

#include "tesk/core/DLinkedBase.h"

namespace Ovek {

// An empty class between the link and its typed membership.
class DLinkedBaseClass : public DLinkedBase {};

// T derives from DLinked<T, N> once per list it can be in; N tells the lists apart, so one
// object may be in two lists at once. The membership adds nothing to the link but its type.
template <class T, int N = 0>
class DLinked : public DLinkedBaseClass {
public:
    static DLinkedBase* LinkOf(T* object) noexcept { return static_cast<DLinked*>(object); }
    static const DLinkedBase* LinkOf(const T* object) noexcept { return static_cast<const DLinked*>(object); }
    // The object whose membership is this link; the link must not be a list head.
    static T* FromLink(DLinkedBase* link) noexcept
    {
        return static_cast<T*>(static_cast<DLinked*>(static_cast<DLinkedBaseClass*>(link)));
    }
};

} // namespace Ovek
