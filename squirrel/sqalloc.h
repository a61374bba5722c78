// Storage counted against a state's memory bound, for containers that objects of the state
// hold besides themselves. The state's functions are defined in sqstate.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

struct SQSharedState;
inline void *SQStateAlloc(SQSharedState *ss, size_t n);
inline void SQStateFree(SQSharedState *ss, void *p, size_t n);

// Element storage from a state's pool (the values of arrays, the stack of a thread).
template <class T>
struct SQStateAllocator {
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  SQSharedState *_ss;
  explicit SQStateAllocator(SQSharedState *ss) : _ss(ss) {}
  template <class U>
  SQStateAllocator(const SQStateAllocator<U> &o) : _ss(o._ss) {}
  T *allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T *>(SQStateAlloc(_ss, n * sizeof(T)));
  }
  void deallocate(T *p, size_t n) { SQStateFree(_ss, p, n * sizeof(T)); }
  bool operator==(const SQStateAllocator &o) const { return _ss == o._ss; }
};

// What an object of the state holds besides itself (a closure's outer values and default
// parameters, a generator's traps, a class's members), counted against the bound.
template <class T>
using SQCountedVector = std::vector<T, SQStateAllocator<T>>;
