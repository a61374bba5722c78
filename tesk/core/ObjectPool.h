// tesk::mem::ObjectPool: a named pool of fixed-size blocks carved from chained chunks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesk::mem {

// Blocks are handed out from a free list, else carved from the newest chunk, else from a
// new chunk; they go back to the heap only with the whole pool. All pools hang in one
// global list. Takes no lock: owners lock where several threads reach a pool.
class ObjectPool {
public:
    // Blocks are aligned for any type: block sizes are rounded up to this.
    static constexpr size_t kBlockAlign = alignof(std::max_align_t);

    // name must outlive the pool (the pools are named by literals).
    ObjectPool(size_t blockSize, size_t blocksPerChunk, const char* name);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    // Frees the pool's chunks and unlinks it from the global list.
    ~ObjectPool();

    void* Alloc();
    void Free(void* block) noexcept;

    // Frees the chunks of every pool that has no block in use; called once at shutdown.
    // A pool with live blocks keeps its chunks, so those blocks stay valid. A released
    // pool starts afresh if it is used again.
    static void ReleaseAllPools() noexcept;

    // The first pool of the global list (the newest), and the one after this.
    static ObjectPool* FirstPool() noexcept;
    ObjectPool* NextPool() const noexcept { return mNext; }
    static ObjectPool* Find(const char* name) noexcept;

    size_t Used() const noexcept { return mUsed; }
    size_t BlockSize() const noexcept { return mBlockSize; }
    size_t ChunkBytes() const noexcept { return mChunkBytes; }
    const char* Name() const noexcept { return mName; }

private:
    void* NewChunk();
    void ReleaseChunks() noexcept;

    ObjectPool* mNext;
    void* mFreeHead = nullptr;
    size_t mUsed = 0;
    size_t mBlockSize;
    size_t mChunkBytes;
    size_t mOffset;
    unsigned char* mChunks = nullptr;
    const char* mName;
};

} // namespace tesk::mem
