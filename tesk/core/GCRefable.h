// Ovek::GCRefable: the reference-counted base of engine and game objects, held by boost::intrusive_ptr.
#pragma once

#include "tesk/core/Atomic.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

// The count is 0 after construction; the first intrusive pointer raises it to 1. When it
// returns to 0 the virtual Destroy runs once, on the thread that dropped the last reference.
class GCRefable {
public:
    GCRefable() noexcept = default;
    // A copy is a new object: it starts unreferenced and assignment keeps each count.
    GCRefable(const GCRefable&) noexcept {}
    GCRefable& operator=(const GCRefable&) noexcept { return *this; }
    virtual ~GCRefable();

    // Runs when the count reaches 0; the base deletes the object. Overrides may keep it.
    virtual void Destroy();

    int32_t RefCount() const noexcept { return mRefCount.load(std::memory_order_acquire); }

    friend void intrusive_ptr_add_ref(const GCRefable* object) noexcept
    {
        tesk::AtomicIncrement(object->mRefCount);
    }
    friend void intrusive_ptr_release(const GCRefable* object)
    {
        if (tesk::AtomicDecrement(object->mRefCount) == 0)
            const_cast<GCRefable*>(object)->Destroy();
    }

private:
    mutable tesk::AtomicWord mRefCount{0};
};

} // namespace Ovek
