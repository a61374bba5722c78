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

    // Takes a reference only while the count is above 0. An object whose count fell to 0
    // is being destroyed by the thread that dropped the last reference, even when a
    // registry that holds no references still lists it: it must never be handed out.
    bool TryAddRef() const noexcept
    {
        int32_t count = mRefCount.load(std::memory_order_acquire);
        while (count > 0) {
            if (mRefCount.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst))
                return true;
        }
        return false;
    }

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

// A new reference to an object found in a registry that holds none, or null when the
// object is already being destroyed.
template <class T>
boost::intrusive_ptr<T> RefIfAlive(T* object)
{
    return object != nullptr && object->TryAddRef() ? boost::intrusive_ptr<T>(object, false)
                                                    : boost::intrusive_ptr<T>();
}

} // namespace Ovek
