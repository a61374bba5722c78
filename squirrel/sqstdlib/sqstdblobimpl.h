// The growable byte buffer behind the blob class.
#ifndef SQSTDBLOBIMPL_H
#define SQSTDBLOBIMPL_H

#include <memory>
#include <new>
#include <vector>

#include "sqstdstream.h"

// The blob's bytes count against the memory bound of the VM state that made it; past the
// bound growing throws std::bad_alloc.
template <class T>
struct SQBlobAllocator {
    using value_type = T;
    HSQMEMORYACCOUNT account = nullptr;
    SQBlobAllocator() = default;
    explicit SQBlobAllocator(HSQMEMORYACCOUNT a) : account(a) {}
    template <class U>
    SQBlobAllocator(const SQBlobAllocator<U> &o) : account(o.account) {}
    T *allocate(size_t n) {
        if (account && !sq_takememory(account, n * sizeof(T))) throw std::bad_alloc();
        try {
            return std::allocator<T>().allocate(n);
        } catch (...) {
            if (account) sq_givememory(account, n * sizeof(T));
            throw;
        }
    }
    void deallocate(T *p, size_t n) {
        std::allocator<T>().deallocate(p, n);
        if (account) sq_givememory(account, n * sizeof(T));
    }
    bool operator==(const SQBlobAllocator &o) const { return account == o.account; }
    bool operator!=(const SQBlobAllocator &o) const { return account != o.account; }
};

// Writes past the end grow the buffer; reads stop at the end. Growing may throw
// std::bad_alloc, which the script bindings turn into script errors.
class SQBlob : public SQStream {
public:
    // No script needs a buffer this large; a bigger request is refused before allocating.
    static constexpr SQInteger kMaxSize = SQInteger{1} << 31;

    SQBlob(SQInteger size, HSQMEMORYACCOUNT account)
        : data_(static_cast<size_t>(size), 0, SQBlobAllocator<unsigned char>(account)) {}

    SQInteger Read(void *buffer, SQInteger size) override;
    SQInteger Write(void *buffer, SQInteger size) override;
    SQInteger Flush() override { return 0; }
    SQInteger Tell() override { return pos_; }
    SQInteger Len() override { return static_cast<SQInteger>(data_.size()); }
    SQInteger Seek(SQInteger offset, SQInteger origin) override;
    bool IsValid() override { return true; }
    bool EOS() override { return pos_ >= Len(); }

    void Resize(SQInteger size);
    // Empties the blob into size zero bytes, read and written from the start.
    void Renew(SQInteger size) {
        data_.assign(static_cast<size_t>(size), 0);
        pos_ = 0;
    }
    // Never null, so that callers can tell an empty blob from a failure.
    unsigned char *Data() { return data_.empty() ? &empty_ : data_.data(); }

private:
    std::vector<unsigned char, SQBlobAllocator<unsigned char>> data_;
    unsigned char empty_ = 0;
    SQInteger pos_ = 0;
};

#endif
