// Storage of the libraries counted against the memory bound of a VM state (blobs, compiled
// regular expressions, the temporary buffers of natives): past the bound, allocating throws
// std::bad_alloc, which a native call turns into the script error "not enough memory".
#ifndef SQSTDACCOUNT_H
#define SQSTDACCOUNT_H

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <squirrel.h>

// Without an account nothing is counted.
template <class T>
struct SQAccountAllocator {
    using value_type = T;
    HSQMEMORYACCOUNT account = nullptr;
    // True: the storage is charged as a block made in one piece (a vector's zeroed or copied
    // room); false: it is counted, not charged (its owner charges what it writes).
    bool charged = true;
    SQAccountAllocator() = default;
    explicit SQAccountAllocator(HSQMEMORYACCOUNT a, bool c = true) : account(a), charged(c) {}
    template <class U>
    SQAccountAllocator(const SQAccountAllocator<U> &o) : account(o.account), charged(o.charged) {}
    T *allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        if (account && !(charged ? sq_takeblockmemory(account, n * sizeof(T)) : sq_takememoryuncharged(account, n * sizeof(T))))
            throw std::bad_alloc();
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
    bool operator==(const SQAccountAllocator &o) const { return account == o.account && charged == o.charged; }
    bool operator!=(const SQAccountAllocator &o) const { return !(*this == o); }
};

namespace sqstd {

// A native's working text, counted while it lives; the native charges what it writes into it
// as it writes it (sqwork::Meter).
using CountedString = std::basic_string<char, std::char_traits<char>, SQAccountAllocator<char>>;

inline CountedString NewCountedString(HSQUIRRELVM v) {
    return CountedString(SQAccountAllocator<char>(sq_getmemoryaccount(v), false));
}

}  // namespace sqstd

#endif
