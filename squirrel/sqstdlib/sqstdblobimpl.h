// The growable byte buffer behind the blob class.
#ifndef SQSTDBLOBIMPL_H
#define SQSTDBLOBIMPL_H

#include <memory>
#include <new>
#include <vector>

#include "sqstdaccount.h"
#include "sqstdstream.h"

// The blob's bytes count against the memory bound of the VM state that made it; past the
// bound growing throws std::bad_alloc.
template <class T>
using SQBlobAllocator = SQAccountAllocator<T>;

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
