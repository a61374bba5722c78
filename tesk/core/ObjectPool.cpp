// tesk::mem::ObjectPool: chunked block pools and the global list of pools.
#include "tesk/core/ObjectPool.h"

#include <cstring>
#include <new>

namespace tesk::mem {

namespace {

// Newest pool first; constant-initialised, so pools built by static initialisers link in
// whatever the order of initialisation.
constinit ObjectPool* gPools = nullptr;

// Each chunk starts with a pointer to the previous chunk, padded so blocks stay aligned.
constexpr size_t kChunkHeader = ObjectPool::kBlockAlign;
static_assert(kChunkHeader >= sizeof(void*));

size_t RoundedBlockSize(size_t blockSize)
{
    if (blockSize < sizeof(void*))
        blockSize = sizeof(void*);
    return (blockSize + ObjectPool::kBlockAlign - 1) / ObjectPool::kBlockAlign * ObjectPool::kBlockAlign;
}

unsigned char*& PreviousChunk(unsigned char* chunk)
{
    return *reinterpret_cast<unsigned char**>(chunk);
}

} // namespace

ObjectPool::ObjectPool(size_t blockSize, size_t blocksPerChunk, const char* name)
    : mNext(gPools),
      mBlockSize(RoundedBlockSize(blockSize)),
      mChunkBytes(mBlockSize * (blocksPerChunk != 0 ? blocksPerChunk : 1)),
      mOffset(mChunkBytes),
      mName(name)
{
    gPools = this;
}

ObjectPool::~ObjectPool()
{
    ReleaseChunks();
    for (ObjectPool** link = &gPools; *link != nullptr; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
}

void* ObjectPool::Alloc()
{
    ++mUsed;
    if (mFreeHead != nullptr) {
        void* block = mFreeHead;
        std::memcpy(&mFreeHead, block, sizeof(void*));
        return block;
    }
    if (mOffset + mBlockSize <= mChunkBytes) {
        void* block = mChunks + kChunkHeader + mOffset;
        mOffset += mBlockSize;
        return block;
    }
    return NewChunk();
}

void* ObjectPool::NewChunk()
{
    unsigned char* chunk;
    try {
        chunk = static_cast<unsigned char*>(::operator new(kChunkHeader + mChunkBytes));
    } catch (...) {
        --mUsed;
        throw;
    }
    PreviousChunk(chunk) = mChunks;
    mChunks = chunk;
    mOffset = mBlockSize;
    return chunk + kChunkHeader;
}

void ObjectPool::Free(void* block) noexcept
{
    std::memcpy(block, &mFreeHead, sizeof(void*));
    mFreeHead = block;
    --mUsed;
}

void ObjectPool::ReleaseChunks() noexcept
{
    while (mChunks != nullptr) {
        unsigned char* previous = PreviousChunk(mChunks);
        ::operator delete(mChunks);
        mChunks = previous;
    }
    mFreeHead = nullptr;
    mUsed = 0;
    mOffset = mChunkBytes;
}

void ObjectPool::ReleaseAllPools() noexcept
{
    // A pool that still hands out a block keeps its chunks: its owner (a listener that
    // outlives shutdown, say) unlinks or frees the block later.
    for (ObjectPool* pool = gPools; pool != nullptr; pool = pool->mNext)
        if (pool->mUsed == 0)
            pool->ReleaseChunks();
}

ObjectPool* ObjectPool::FirstPool() noexcept
{
    return gPools;
}

ObjectPool* ObjectPool::Find(const char* name) noexcept
{
    for (ObjectPool* pool = gPools; pool != nullptr; pool = pool->mNext) {
        if (std::strcmp(pool->mName, name) == 0)
            return pool;
    }
    return nullptr;
}

} // namespace tesk::mem
