// State shared by a VM and all its threads: strings, registry, constants, delegates, GC chain.
#pragma once
#include "sqobject.h"
#include "sqalloc.h"
#include "sqstring.h"
#include "sqclass.h"
#include "sqpool.h"
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The steady clock in nanoseconds, for the deadline of a call.
inline int64_t SQSteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The beat of the process's clock: a counter that one thread of the process moves on every
// kSQClockBeatMs milliseconds, from the first deadline or interrupt hook set on. Where time may
// pass without ticks (at every native's return, at every charge), the VM compares it with the
// beat it last saw, which costs one load, and looks at the clock only when it has moved.
constexpr int kSQClockBeatMs = 10;
extern std::atomic<uint32_t> g_sqclockbeat;
// Starts the beat (once per process); false when no thread could be made for it.
bool SQStartClockBeat();
bool SQClockBeatRunning();
struct SQSharedState;
// A state whose calls have a deadline, a hook or a cancel is beaten: at every beat the beat's
// thread takes a debt from its ticks (SQTicks::Beat), so that the VM's next tick, at the next
// call or backward jump of whatever it runs, looks at the clock. Registered until it closes.
void SQBeatState(SQSharedState *ss);
void SQUnbeatState(SQSharedState *ss);

// The ticks of a state's running call. Only the thread that runs the state's scripts counts
// them down, with a plain load and store (as cheap as an ordinary integer); the clock's beat and
// a cancel, from other threads, take kBeatDebt from them at once, which makes the count
// negative and so sends the next tick to SQVM::BudgetExpired, which pays the debt back
// (TakeBeats) and looks at the clock. A beat that falls between the runner's load and its
// store is lost, and the next one, 10 ms later, comes as usual.
class SQTicks {
 public:
  static constexpr SQInteger kBeatDebt = (SQInteger)1 << 50;
  // The most one charge takes: far beyond any real work, far below the debt of a beat.
  static constexpr SQInteger kMaxCharge = (SQInteger)1 << 40;
  explicit SQTicks(SQInteger n) : _v(n) {}
  operator SQInteger() const { return _v.load(std::memory_order_relaxed); }
  SQTicks &operator=(SQInteger n) {
    _v.store(n, std::memory_order_relaxed);
    return *this;
  }
  SQInteger operator--() {
    SQInteger n = _v.load(std::memory_order_relaxed) - 1;
    _v.store(n, std::memory_order_relaxed);
    return n;
  }
  // n at most kMaxCharge (the host's charges are cut to it as they come in).
  SQTicks &operator-=(SQInteger n) {
    _v.store(_v.load(std::memory_order_relaxed) - n, std::memory_order_relaxed);
    return *this;
  }
  // From any thread: the next tick looks at the clock. A debt not yet paid is not taken again,
  // so that the ticks of a state that runs nothing for long do not run over.
  void Beat() {
    if (_v.load(std::memory_order_relaxed) >= -kBeatDebt / 2) _v.fetch_sub(kBeatDebt, std::memory_order_relaxed);
  }
  // By the runner: pays back the debts of the beats since the last look and gives the ticks
  // left; true in beaten when there was one.
  SQInteger TakeBeats(bool &beaten) {
    SQInteger n = _v.load(std::memory_order_relaxed);
    beaten = n < -kBeatDebt / 2;
    if (beaten) {
      while (n < -kBeatDebt / 2) n += kBeatDebt;
      _v.store(n, std::memory_order_relaxed);
    }
    return n;
  }

 private:
  std::atomic<SQInteger> _v;
};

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
  // looks at the cancel flag, the deadline and the budget and either starts the next slice or
  // stops the call. Without a budget the slices never end, so unused it costs one decrement per
  // tick. The clock's beat and a cancel run the ticks out at once (SQTicks::Beat), so the
  // cancel, the deadline and the hook are looked at within a beat at the next call or backward
  // jump however long each instruction takes. Time that passes without ticks (a native that
  // waits) is seen at every native's return and every charge (SQVM::ClockStopsCall).
  static constexpr SQInteger kBudgetSlice = 1 << 16;
  SQTicks _ticks{kBudgetSlice};
  SQInteger _nesting = 0;  // native calls and nested VM loops running, over all threads
  SQInteger _budgetleft = -1;  // ticks beyond the current slice; -1: no budget
  bool _budgetstopped = false;  // spent or cancelled: every further tick raises again
  SQInteger _budgetpast = 0;  // how far past the budget the charges were when it stopped the call
  std::atomic<bool> _cancel{false};  // set from any thread: stops whatever runs
  // The work of natives and of the interpreter's own operations is charged to the same ticks:
  // one tick for every kBytesPerTick bytes made (taken from the memory account), and explicit
  // charges for the elements and bytes they visit, move or compare (SQVM::ChargeWork). A charge
  // only takes ticks; the stop comes at the next check (the next tick, or the charging
  // native's own check through SQVM::ChargeWork).
  static constexpr SQInteger kBytesPerTick = SQ_WORK_BYTES_PER_TICK;
  void ChargeBytes(size_t n) {
    n /= kBytesPerTick;
    _ticks -= n < (size_t)SQTicks::kMaxCharge ? (SQInteger)n : SQTicks::kMaxCharge;
  }
  // Bytes moved in one block (memcpy, memmove).
  void ChargeBulkBytes(size_t n) {
    n /= SQ_WORK_BULK_BYTES_PER_TICK;
    _ticks -= n < (size_t)SQTicks::kMaxCharge ? (SQInteger)n : SQTicks::kMaxCharge;
  }
  // Values copied or moved without a call (a container cloned), SQ_WORK_MOVED_ELEMENTS_PER_TICK
  // of them a tick.
  void ChargeMovedValues(size_t n) {
    n /= SQ_WORK_MOVED_ELEMENTS_PER_TICK;
    _ticks -= n < (size_t)SQTicks::kMaxCharge ? (SQInteger)n : SQTicks::kMaxCharge;
  }
  // The wall-clock deadline of the running call, looked at at the end of every slice and at
  // the first native's return or charge of every beat: steady-clock nanoseconds, 0 for none.
  // A backstop for work that is slower than its charge.
  int64_t _deadline = 0;
  bool _deadlinepassed = false;
  // Asked once a beat by the thread that runs a script (at a slice's end, a native's return or
  // a charge): true stops whatever runs, as a cancel does.
  SQBool (*_interrupthook)(HSQUIRRELVM) = nullptr;

  // The memory bound: bytes held by the state's objects, arrays and strings. While a script
  // runs (_nesting > 0), a request past the bound throws std::bad_alloc, which the VM turns
  // into the script error "not enough memory". The host's own calls and the reporting of
  // that error are not bound (_memlifted), so the host never sees the exception.
  size_t _memused = 0;
  size_t _memlimit = 0;  // 0: no bound
  int _memlifted = 0;
  void TakeMemory(size_t n) {
    TakeMemoryUncharged(n);
    if (_prepaid == 0) ChargeBytes(n);
  }
  // Counted against the bound, not charged: room that is charged as it is filled.
  void TakeMemoryUncharged(size_t n) {
    if (_memlimit && _nesting > 0 && !_memlifted && (n > _memlimit || _memused > _memlimit - n))
      throw std::bad_alloc();
    _memused += n;
  }
  // The block of a long string is made in one piece (malloc and memcpy): it is counted
  // against the bound and charged at the block rate, SQ_WORK_BULK_BYTES_PER_TICK bytes a tick.
  // Where the system gives it in pages it has not handed out before, they are charged as the
  // thread takes them (below).
  void TakeBlockMemory(size_t n) {
    TakeMemoryUncharged(n);
    ChargeBulkBytes(n);
  }
  void GiveMemory(size_t n) { _memused -= n < _memused ? n : _memused; }

  // Host files that the io library's file objects hold open (past the limit, none more).
  SQInteger _openfiles = 0;
  SQInteger _openfilelimit = 0;  // 0: no limit

  // The beat the clock was last looked at in (none yet: the first look asks the hook). Last,
  // so that the members the interpreter loop uses keep their places.
  uint32_t _clockbeat = ~0u;
  // In the beat's list (SQBeatState): set and read by the thread that owns the state.
  bool _beaten = false;

  // The pages the system hands out afresh (minor page faults, which it fills with zeros) cost
  // the work of whatever touches them first, many times a warm page's: a budgeted call is
  // charged SQ_WORK_TICKS_PER_FRESH_PAGE for each one its thread takes, as the thread's own
  // count tells them, from the moment its budget is set: at the end of every slice and when
  // the host asks for the budget left. Nothing is guessed: pages the allocator hands out again
  // cost nothing. (A call run on another thread than the one that set its budget starts its
  // count there.)
  void MarkFreshPages();
  void ChargeFreshPages();
  int64_t _freshpages = 0;  // charged since the budget was set
  // The ticks the call had taken beyond its budget when the budget stopped it.
  SQInteger _overdrawn = 0;
  long _faultmark = 0;
  long _faultthread = 0;
  // While above 0, the memory taken is counted against the bound but not charged: its making
  // was charged a part at a time before it was taken (SQPrepaid).
  int _prepaid = 0;
};

// Lifts the memory bound while it lives (the reporting of a memory error).
struct SQMemoryLift {
  explicit SQMemoryLift(SQSharedState *ss) : _ss(ss) { _ss->_memlifted++; }
  ~SQMemoryLift() { _ss->_memlifted--; }
  SQMemoryLift(const SQMemoryLift &) = delete;
  SQMemoryLift &operator=(const SQMemoryLift &) = delete;
  SQSharedState *_ss;
};

// While it lives, the memory the state takes is counted but not charged: the caller charged its
// making a part at a time before (SQVM::ChargeMadeInParts).
struct SQPrepaid {
  explicit SQPrepaid(SQSharedState *ss) : _ss(ss) { _ss->_prepaid++; }
  ~SQPrepaid() { _ss->_prepaid--; }
  SQPrepaid(const SQPrepaid &) = delete;
  SQPrepaid &operator=(const SQPrepaid &) = delete;
  SQSharedState *_ss;
};

// Storage of the state's objects (its pool), counted against the memory bound.
inline void *SQStateAlloc(SQSharedState *ss, size_t n) {
  ss->TakeMemory(n);
  try {
    return ss->_pool.Alloc(n);
  } catch (...) {
    ss->GiveMemory(n);
    throw;
  }
}
inline void SQStateFree(SQSharedState *ss, void *p, size_t n) {
  ss->GiveMemory(n);
  ss->_pool.Free(p, n);
}
// Objects whose members hold counted storage take the state at construction.
template <class T>
T *SQNewObject(SQSharedState *ss) {
  void *mem = SQStateAlloc(ss, sizeof(T));
  if constexpr (std::is_constructible_v<T, SQSharedState *>) return new (mem) T(ss);
  else return new (mem) T();
}
// Unlinks a collectable from its state's chain, destroys it and returns its storage.
template <class T>
void SQDeleteCollectable(T *o) {
  SQSharedState *ss = o->_sharedstate;
  o->RemoveFromChain();
  o->~T();
  SQStateFree(ss, o, sizeof(T));
}

// Stack slots of a thread or a suspended generator, counted against the memory bound.
using SQStackSlots = SQCountedVector<SQObjectPtr>;

// The values of an array. Small buffers come from the state's pool; large ones from the system
// heap, where growing moves the buffer with realloc (values are plain bits plus a reference, so
// they may move bytewise), which keeps long appends from touching fresh pages at every doubling.
// A buffer of kCopiedBytes or more, which the system's allocator maps by itself, is copied into
// its new buffer instead: realloc would have the system move its pages to the new place, which
// on a machine whose page tables are virtualised costs as much as pages taken afresh at their
// next touch, though the thread's count of fresh pages does not see them; copied, the pages the
// new buffer takes for the first time are counted and charged as they come.
class SQValueVector {
 public:
  using value_type = SQObjectPtr;
  using iterator = SQObjectPtr *;
  using const_iterator = const SQObjectPtr *;
  using size_type = size_t;

  explicit SQValueVector(const SQStateAllocator<SQObjectPtr> &a) : _ss(a._ss) {}
  SQValueVector(const SQValueVector &o) : _ss(o._ss) { CopyFrom(o); }
  SQValueVector &operator=(const SQValueVector &o) {
    if (this != &o) {
      SQValueVector tmp(o);
      swap(tmp);
    }
    return *this;
  }
  ~SQValueVector() {
    DestroyRange(0, _size);
    Deallocate(_data, _cap);
  }

  SQStateAllocator<SQObjectPtr> get_allocator() const { return SQStateAllocator<SQObjectPtr>(_ss); }
  size_t size() const { return _size; }
  size_t capacity() const { return _cap; }
  bool empty() const { return _size == 0; }
  SQObjectPtr *data() { return _data; }
  iterator begin() { return _data; }
  iterator end() { return _data + _size; }
  const_iterator begin() const { return _data; }
  const_iterator end() const { return _data + _size; }
  SQObjectPtr &operator[](size_t i) { return _data[i]; }
  const SQObjectPtr &operator[](size_t i) const { return _data[i]; }
  SQObjectPtr &back() { return _data[_size - 1]; }
  const SQObjectPtr &back() const { return _data[_size - 1]; }

  void reserve(size_t n) {
    if (n > _cap) Reallocate(n);
  }
  // Room that the caller charges as it fills it: the values there are moved in one block
  // (charged), the room is counted against the bound, not charged.
  void ReserveRoom(size_t n) {
    if (n <= _cap) return;
    _ss->ChargeBulkBytes(_size * sizeof(SQObjectPtr));
    Reallocate(n, false);
  }
  void push_back(const SQObjectPtr &v) {
    if (_size == _cap) {
      // v may live in this very buffer: copy it before the buffer moves.
      SQObjectPtr keep(v);
      Grow();
      new (_data + _size) SQObjectPtr(std::move(keep));
    } else {
      new (_data + _size) SQObjectPtr(v);
    }
    _size++;
  }
  void pop_back() {
    _size--;
    // Shrink first, then release: a release hook may look at the array again.
    SQObjectPtr gone(std::move(_data[_size]));
    _data[_size].~SQObjectPtr();
  }
  void resize(size_t n) {
    if (n > _cap) Reallocate(n);
    while (_size < n) new (_data + _size++) SQObjectPtr();
    if (n < _size) {
      // The values cut off move out first and are released once the array is whole again (a
      // release hook may use it).
      SQValueVector gone(get_allocator());
      gone.Reallocate(_size - n, false);
      std::memcpy((void *)gone._data, (const void *)(_data + n), (_size - n) * sizeof(SQObjectPtr));
      gone._size = _size - n;
      _size = n;
    }
  }
  void clear() { resize(0); }
  iterator insert(iterator pos, const SQObjectPtr &v) {
    size_t at = (size_t)(pos - _data);
    SQObjectPtr keep(v);
    if (_size == _cap) Grow();
    if (at < _size) std::memmove((void *)(_data + at + 1), (const void *)(_data + at), (_size - at) * sizeof(SQObjectPtr));
    new (_data + at) SQObjectPtr(std::move(keep));
    _size++;
    return _data + at;
  }
  iterator erase(iterator pos) {
    size_t at = (size_t)(pos - _data);
    SQObjectPtr gone(std::move(_data[at]));
    _data[at].~SQObjectPtr();
    std::memmove((void *)(_data + at), (const void *)(_data + at + 1), (_size - at - 1) * sizeof(SQObjectPtr));
    _size--;
    return _data + at;
  }
  void swap(SQValueVector &o) {
    std::swap(_ss, o._ss);
    std::swap(_data, o._data);
    std::swap(_size, o._size);
    std::swap(_cap, o._cap);
  }

 private:
  static constexpr size_t kPooledBytes = SQPool::kMaxBlock;
  static constexpr size_t kCopiedBytes = size_t(32) << 20;

  void Grow() { Reallocate(_cap ? _cap * 2 : 4); }
  // Charged: the room made and the values copied are charged as bytes made and copied (not for
  // the values a shrink holds on their way out, whose release the caller charges).
  void Reallocate(size_t n, bool charged = true) {
    if (n > SIZE_MAX / sizeof(SQObjectPtr)) throw std::bad_alloc();
    size_t bytes = n * sizeof(SQObjectPtr), oldbytes = _cap * sizeof(SQObjectPtr);
    SQObjectPtr *fresh;
    if (oldbytes > kPooledBytes && oldbytes < kCopiedBytes) {
      // realloc moves a large buffer by its pages (without copying the values) or copies them
      // in one block, charged as such; the room it adds is touched only as values are written
      // there, each by an instruction or a native that charges it: counted, not charged.
      if (charged) _ss->ChargeBulkBytes(_size * sizeof(SQObjectPtr));
      if (bytes > oldbytes) _ss->TakeMemoryUncharged(bytes - oldbytes);
      fresh = static_cast<SQObjectPtr *>(std::realloc((void *)_data, bytes));
      if (!fresh) {
        if (bytes > oldbytes) _ss->GiveMemory(bytes - oldbytes);
        throw std::bad_alloc();
      }
      if (bytes < oldbytes) _ss->GiveMemory(oldbytes - bytes);
    } else if (oldbytes >= kCopiedBytes) {
      // The values copied in one block, charged as such; the room, as above.
      if (charged) _ss->ChargeBulkBytes(_size * sizeof(SQObjectPtr));
      _ss->TakeMemoryUncharged(bytes);
      fresh = static_cast<SQObjectPtr *>(std::malloc(bytes));
      if (!fresh) {
        _ss->GiveMemory(bytes);
        throw std::bad_alloc();
      }
      if (_size) std::memcpy((void *)fresh, (const void *)_data, _size * sizeof(SQObjectPtr));
      _ss->GiveMemory(oldbytes);
      std::free(_data);
    } else {
      // The values move to the new buffer: copied bytes, charged besides those made.
      if (charged) _ss->ChargeBytes(_size * sizeof(SQObjectPtr));
      if (bytes > kPooledBytes) {
        if (charged) _ss->TakeMemory(bytes);
        else _ss->TakeMemoryUncharged(bytes);
        fresh = static_cast<SQObjectPtr *>(std::malloc(bytes));
        if (!fresh) {
          _ss->GiveMemory(bytes);
          throw std::bad_alloc();
        }
      } else {
        fresh = static_cast<SQObjectPtr *>(SQStateAlloc(_ss, bytes));
      }
      if (_size) std::memcpy((void *)fresh, (const void *)_data, _size * sizeof(SQObjectPtr));
      if (_data) SQStateFree(_ss, _data, oldbytes);
    }
    _data = fresh;
    _cap = n;
  }
  void Deallocate(SQObjectPtr *p, size_t cap) {
    if (!p) return;
    size_t bytes = cap * sizeof(SQObjectPtr);
    if (bytes > kPooledBytes) {
      _ss->GiveMemory(bytes);
      std::free(p);
    } else {
      SQStateFree(_ss, p, bytes);
    }
  }
  void DestroyRange(size_t from, size_t to) {
    for (size_t i = from; i < to; i++) _data[i].~SQObjectPtr();
  }
  // The copy's room is counted, not charged: its values are copied one by one, each a value
  // moved (its reference taken), which is what they cost.
  void CopyFrom(const SQValueVector &o) {
    if (!o._size) return;
    {
      SQPrepaid counted(_ss);
      Reallocate(o._size);
    }
    _ss->ChargeMovedValues(o._size);
    for (size_t i = 0; i < o._size; i++) new (_data + i) SQObjectPtr(o._data[i]);
    _size = o._size;
  }

  SQSharedState *_ss;
  SQObjectPtr *_data = nullptr;
  size_t _size = 0, _cap = 0;
};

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
