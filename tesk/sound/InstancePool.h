// tesk::sound::InstancePool: the fixed pool of instance records a device hands out.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "tesk/core/FixedPool.h"

namespace tesk::sound {

// Records are big enough for any instance class of the back end; no heap allocation per play.
class InstancePool {
public:
    // Instance records per device: with all in use no new instance is made.
    static constexpr uint32_t kRecords = 256;

    explicit InstancePool(size_t recordSize)
        : mRecordSize(RoundUp(recordSize)),
          mStorage(new std::max_align_t[mRecordSize * kRecords / sizeof(std::max_align_t)]),
          mPool(uint32_t(mRecordSize), kRecords, mStorage.get())
    {
    }

    void* Alloc() { return mPool.Alloc(); }
    void Free(void* record) { mPool.Free(record); }
    int32_t FreeCount() const { return mPool.FreeCount(); }

    // Builds T in a record; null when the pool is empty or T cannot be made.
    template <class T, class... Args>
    T* Make(Args&&... args)
    {
        return MakeIn<T>(Alloc(), std::forward<Args>(args)...);
    }

    // Builds T in a record taken earlier; the record goes back when T cannot be made.
    template <class T, class... Args>
    T* MakeIn(void* record, Args&&... args)
    {
        if (!record)
            return nullptr;
        try {
            return new (record) T(std::forward<Args>(args)...);
        } catch (const std::bad_alloc&) {
            Free(record);  // no shared handle block was left
            return nullptr;
        }
    }

    // Destroys an instance in place and gives its record back.
    template <class T>
    void Destroy(T* object)
    {
        object->~T();
        Free(object);
    }

private:
    static size_t RoundUp(size_t size)
    {
        const size_t align = sizeof(std::max_align_t);
        return (size + align - 1) / align * align;
    }

    size_t mRecordSize;
    std::unique_ptr<std::max_align_t[]> mStorage;
    tesk::mem::FixedPool mPool;
};

} // namespace tesk::sound
