// State shared by a VM and all its threads: strings, registry, constants, delegates, GC chain.
#pragma once
#include "sqobject.h"
#include "sqstring.h"
#include "sqclass.h"
#include "sqpool.h"
#include <atomic>
#include <unordered_map>
#include <vector>

struct SQSharedState {
  // First member, so it outlives everything the state frees while it closes.
  SQPool _pool;
  SQSharedState();
  ~SQSharedState();
  void Init(SQVM *rootvm);
  SQString *NewString(const SQChar *s, SQInteger len = -1) { return SQString::Create(this, s, len); }
  // Metamethod index of a name, or -1.
  SQInteger GetMetaMethodIdxByName(const SQObject &name) const;
  SQChar *GetScratchPad(SQInteger size);

  SQStringTable *_stringtable;
  SQCollectable *_gc_chain = nullptr;
  SQObjectPtr _registry;
  SQObjectPtr _consts;
  SQObjectPtr _metamethodnames[MT_LAST];
  SQObjectPtr _metamethodsmap;
  SQObjectPtr _constructorstr;
  SQObjectPtr _table_default_delegate;
  SQObjectPtr _array_default_delegate;
  SQObjectPtr _string_default_delegate;
  SQObjectPtr _number_default_delegate;
  SQObjectPtr _closure_default_delegate;
  SQObjectPtr _generator_default_delegate;
  SQObjectPtr _thread_default_delegate;
  SQObjectPtr _class_default_delegate;
  SQObjectPtr _instance_default_delegate;
  SQObjectPtr _weakref_default_delegate;
  // References taken from C with sq_addref: object -> count. They are GC roots.
  std::unordered_map<SQRefCounted *, std::pair<SQObjectPtr, SQUnsignedInteger>> _refs;
  SQVM *_root_vm = nullptr;
  // Last layout number given to a class (see SQClass::_layout).
  uint64_t _lastclasslayout = 0;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  SQPRINTFUNCTION _printfunc = nullptr;
  SQPRINTFUNCTION _errorfunc = nullptr;
  SQUserPointer _foreignptr = nullptr;
  SQRELEASEHOOK _releasehook = nullptr;
  bool _debuginfo = false;
  bool _notifyallexceptions = false;
  bool _closing = false;
  std::vector<SQChar> _scratchpad;

  // The budget of the running call. Every script call and every backward jump of every
  // thread of this state takes one tick from _ticks; when it runs out, SQVM::BudgetExpired
  // looks at the cancel flag and the budget and either starts the next slice or stops the
  // call. Without a budget the slices never end, so unused it costs one decrement per tick.
  static constexpr SQInteger kBudgetSlice = 1 << 16;
  SQInteger _ticks = kBudgetSlice;
  SQInteger _nesting = 0;  // native calls and nested VM loops running, over all threads
  SQInteger _budgetleft = -1;  // ticks beyond the current slice; -1: no budget
  bool _budgetstopped = false;  // spent or cancelled: every further tick raises again
  std::atomic<bool> _cancel{false};  // set from any thread: stops whatever runs
};

// Storage of the state's objects (its pool).
inline void *SQStateAlloc(SQSharedState *ss, size_t n) { return ss->_pool.Alloc(n); }
inline void SQStateFree(SQSharedState *ss, void *p, size_t n) { ss->_pool.Free(p, n); }
template <class T>
T *SQNewObject(SQSharedState *ss) {
  return new (SQStateAlloc(ss, sizeof(T))) T();
}
// Unlinks a collectable from its state's chain, destroys it and returns its storage.
template <class T>
void SQDeleteCollectable(T *o) {
  SQSharedState *ss = o->_sharedstate;
  o->RemoveFromChain();
  o->~T();
  SQStateFree(ss, o, sizeof(T));
}

// Element storage from a state's pool (the values of arrays).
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
using SQValueVector = std::vector<SQObjectPtr, SQStateAllocator<SQObjectPtr>>;

SQTable *CreateDefaultDelegate(SQSharedState *ss, const SQRegFunction *funcs);
extern const SQRegFunction g_table_delegate_funcs[];
extern const SQRegFunction g_array_delegate_funcs[];
extern const SQRegFunction g_string_delegate_funcs[];
extern const SQRegFunction g_number_delegate_funcs[];
extern const SQRegFunction g_closure_delegate_funcs[];
extern const SQRegFunction g_generator_delegate_funcs[];
extern const SQRegFunction g_thread_delegate_funcs[];
extern const SQRegFunction g_class_delegate_funcs[];
extern const SQRegFunction g_instance_delegate_funcs[];
extern const SQRegFunction g_weakref_delegate_funcs[];
void RegisterBaseLib(SQVM *v);
