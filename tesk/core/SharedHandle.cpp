// tesk::mem::SharedHandle: strong/weak counting over the global pool of handle blocks.
#include "tesk/core/SharedHandle.h"

#include "tesk/core/FixedPool.h"
#include "tesk/core/SharedObject.h"

#include <new>

namespace tesk::mem {

namespace {

alignas(SharedHandle) unsigned char gHandleStorage[SharedHandle::kPoolCapacity * sizeof(SharedHandle)];

// Set up on first use, so objects built by other static initialisers find it ready; its
// storage is static and goes with the process.
FixedPool& HandlePool() noexcept
{
    static FixedPool pool(sizeof(SharedHandle), SharedHandle::kPoolCapacity, gHandleStorage);
    return pool;
}

// Set up with the other static initialisers, before the program's entry runs.
[[maybe_unused]] const FixedPool& gHandlePoolAtStart = HandlePool();

} // namespace

const FixedPool& SharedHandle::Pool() noexcept
{
    return HandlePool();
}

SharedHandle* SharedHandle::Create(SharedObject* object) noexcept
{
    void* block = HandlePool().Alloc();
    if (block == nullptr)
        return nullptr;
    auto* handle = static_cast<SharedHandle*>(block);
    handle->object = object;
    new (&handle->strong) AtomicWord(1);
    new (&handle->weak) AtomicWord(1);
    return handle;
}

SharedObject* SharedHandle::Lock(SharedHandle* handle) noexcept
{
    if (handle == nullptr)
        return nullptr;
    for (;;) {
        int32_t strong = handle->strong.load(std::memory_order_acquire);
        if (strong == 0)
            return nullptr;
        if (AtomicCompareExchange(handle->strong, strong, strong + 1))
            return handle->object;
    }
}

bool SharedHandle::TryDropLast(SharedHandle* handle) noexcept
{
    while (handle->strong.load(std::memory_order_acquire) == 1) {
        if (AtomicCompareExchange(handle->strong, 1, 0))
            return true;
    }
    return false;
}

void SharedHandle::Release(SharedHandle* handle)
{
    if (AtomicDecrement(handle->strong) == 0)
        handle->object->Destroy();
}

void SharedHandle::Free(SharedHandle* handle) noexcept
{
    HandlePool().Free(handle);
}

void SharedHandle::AddWeak(SharedHandle* handle) noexcept
{
    AtomicIncrement(handle->weak);
}

void SharedHandle::ReleaseWeak(SharedHandle* handle) noexcept
{
    if (AtomicDecrement(handle->weak) == 0)
        Free(handle);
}

} // namespace tesk::mem
