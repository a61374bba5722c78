// Storage of the small objects of one VM state (tables and their nodes, arrays, instances,
// closures, cells, short strings): free lists by 16-byte size class, carved from 64 KiB chunks.
// A freed block serves the next object of its class; chunks go back to the system when the
// state closes. Sanitizer builds give every object its own allocation by default, so that use
// after free stays visible and the sizes given back are checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SQ_POOL_DEFAULT false
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ_POOL_DEFAULT false
#endif
#endif
#ifndef SQ_POOL_DEFAULT
#define SQ_POOL_DEFAULT true
#endif

class SQPool {
 public:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kMaxBlock = 512;
  static constexpr size_t kChunk = 64 * 1024;

  // pooled false: every block is its own allocation.
  explicit SQPool(bool pooled = SQ_POOL_DEFAULT) : _pooled(pooled) {}
  SQPool(const SQPool &) = delete;
  SQPool &operator=(const SQPool &) = delete;
  ~SQPool() {
    for (void *c : _chunks) std::free(c);
  }

  void *Alloc(size_t n) {
    if (_pooled && n <= kMaxBlock) {
      size_t c = (n + kGranule - 1) / kGranule;
      if (FreeBlock *b = _free[c]) {
        _free[c] = b->next;
        // The next block of the class is likely cold: start loading it now.
        if (b->next) __builtin_prefetch(b->next, 1);
        return b;
      }
      return Carve(c * kGranule);
    }
    return ::operator new(n);
  }

  // n must be the size the block was asked for with.
  void Free(void *p, size_t n) {
    if (_pooled && n <= kMaxBlock) {
      size_t c = (n + kGranule - 1) / kGranule;
      FreeBlock *b = static_cast<FreeBlock *>(p);
      b->next = _free[c];
      _free[c] = b;
      return;
    }
#if defined(__cpp_sized_deallocation)
    // Sized, so that a sanitizer build checks every size given here against the allocation.
    ::operator delete(p, n);
#else
    ::operator delete(p);
#endif
  }

 private:
  struct FreeBlock {
    FreeBlock *next;
  };

  void *Carve(size_t bytes) {
    if ((size_t)(_end - _cur) < bytes) {
      // The rest of the old chunk, smaller than the block, stays unused.
      _chunks.reserve(_chunks.size() + 1);
      char *c = static_cast<char *>(std::aligned_alloc(kGranule, kChunk));
      if (!c) throw std::bad_alloc();
      _chunks.push_back(c);
      _cur = c;
      _end = c + kChunk;
    }
    void *p = _cur;
    _cur += bytes;
    return p;
  }

  bool _pooled;
  FreeBlock *_free[kMaxBlock / kGranule + 1] = {};
  std::vector<void *> _chunks;
  char *_cur = nullptr;
  char *_end = nullptr;
};
