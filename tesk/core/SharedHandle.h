// tesk::mem::SharedHandle: the pooled control block {object, strong, weak} of a shared object.
#pragma once

#include "tesk/core/Atomic.h"

namespace tesk::mem {

class FixedPool;
class SharedObject;

// Strong references keep the object alive; weak references keep only this block alive.
// The object itself holds one weak reference until its destructor. Blocks come from one
// global lock-free pool of kPoolCapacity blocks.
struct SharedHandle {
    SharedObject* object;
    AtomicWord strong;
    AtomicWord weak;

    // Handles that can exist at once.
    static constexpr uint32_t kPoolCapacity = 4096;

    // A block with strong = 1 and weak = 1, or null when the pool is exhausted.
    static SharedHandle* Create(SharedObject* object) noexcept;
    // A strong reference while the object is alive, else null; never revives it.
    static SharedObject* Lock(SharedHandle* handle) noexcept;
    // True when the caller's strong reference was the only one and is now dropped, without
    // running Destroy; false as soon as someone else holds one too.
    static bool TryDropLast(SharedHandle* handle) noexcept;
    // Drops a strong reference; at 0 the object's Destroy runs.
    static void Release(SharedHandle* handle);
    // Returns the block to the pool.
    static void Free(SharedHandle* handle) noexcept;

    // Weak references: taken by users that must not keep the object alive.
    static void AddWeak(SharedHandle* handle) noexcept;
    // Drops a weak reference; at 0 the block goes back to the pool.
    static void ReleaseWeak(SharedHandle* handle) noexcept;

    // Typed Lock for users that know the object's class.
    template <class T>
    static T* LockAs(SharedHandle* handle) noexcept
    {
        return static_cast<T*>(Lock(handle));
    }

    static const FixedPool& Pool() noexcept;
};

} // namespace tesk::mem
