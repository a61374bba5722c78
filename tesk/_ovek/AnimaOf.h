// Ovek::AnimaOf<T>: an animation whose value is a T.
#pragma once

#include "tesk/_ovek/AbstractAnima.h"

namespace Ovek {

template <class T>
class AnimaOf : public AbstractAnima {
public:
    using ValueType = T;

    bool isValueType(const std::type_info& type) const override { return type == typeid(T); }
    void getValueUntyped(void* target) override { getValue(static_cast<T*>(target)); }
    // Writes the value at the control's shown time, or leaves the target unchanged when
    // there is nothing to give.
    virtual void getValue(T* target) = 0;
};

} // namespace Ovek
