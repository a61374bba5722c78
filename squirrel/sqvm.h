// The virtual machine: one thread of execution with its stack, call frames and error state.
#pragma once
#include "sqobject.h"
#include "sqclosure.h"
#include "sqclass.h"
#include "sqstate.h"
#include <vector>

// Value a native function returns to suspend its thread.
#define SQ_SUSPEND_FLAG -666
// Deepest chain of script calls before a script is stopped with "stack overflow": deep enough
// for a walk down a list or tree of hundreds of thousands of nodes, while runaway recursion
// stops at a bounded size (frames and their stack slots take some 80 MB there).
static const SQInteger kMaxCallDepth = 500000;
// Deepest nesting of native-to-script re-entry (metamethods, sort comparators, sq_call).
static const SQInteger kMaxNativeNesting = 100;
// Nesting of the same kind summed over all the threads of a VM: threads calling threads.
static const SQInteger kMaxSharedNesting = 200;
// Frames beyond kMaxCallDepth that a native error handler (and what it calls) may use.
static const SQInteger kErrorHandlerFrames = 8;

struct SQCallInfo {
  const SQInstr *_ip = nullptr;
  SQObjectPtr _closure;
  SQInteger _stackbase = 0;  // absolute index of `this`
  SQInteger _target = 0;     // absolute index that receives the result
  SQInteger _nargs = 0;      // arguments received, `this` included
  SQGenerator *_generator = nullptr;
  const SQInstr *_exitip = nullptr;  // a generator run by foreach: where its caller goes when it returns
  bool _ctor = false;  // a constructor run by a call of its class: its result is dropped
  bool _root = false;        // returning from this frame leaves Execute
  bool _native = false;
  int32_t _ncalls = 1;  // calls the frame stands for: a tail call takes over its caller's frame
};

// The call frames of a thread. Frames live in fixed chunks that never move, so a reference to a
// frame stays valid while frames are pushed above it; chunks are kept for reuse until the thread
// dies, so a call costs no allocation once the stack has been that deep.
class SQFrameStack {
 public:
  // The chunks count against the state's memory bound.
  explicit SQFrameStack(SQSharedState *ss) : _ss(ss) {}
  SQFrameStack(const SQFrameStack &) = delete;
  SQFrameStack &operator=(const SQFrameStack &) = delete;
  ~SQFrameStack() {
    clear();
    for (SQCallInfo *c : _chunks) delete[] c;
    _ss->GiveMemory(_chunks.size() * kChunkBytes);
  }
  size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  SQCallInfo &back() { return *_back; }
  const SQCallInfo &back() const { return *_back; }
  SQCallInfo &operator[](size_t i) { return _chunks[i / kChunk][i % kChunk]; }
  // A new frame on top, every field at its default.
  [[gnu::always_inline]] SQCallInfo &emplace_back() {
    size_t i = _size;
    SQCallInfo *p = (i % kChunk) ? _back + 1 : ChunkStart(i / kChunk);
    _back = p;
    _size = i + 1;
    p->_ip = nullptr;
    p->_stackbase = 0;
    p->_target = 0;
    p->_nargs = 0;
    p->_generator = nullptr;
    p->_exitip = nullptr;
    p->_ctor = false;
    p->_root = false;
    p->_native = false;
    p->_ncalls = 1;
    return *p;
  }
  void push_back(SQCallInfo &&ci) {
    SQCallInfo &f = emplace_back();
    f = std::move(ci);
  }
  [[gnu::always_inline]] void pop_back() {
    _back->_closure.Null();
    size_t n = --_size;
    if (n % kChunk) _back--;
    else _back = n ? _chunks[n / kChunk - 1] + (kChunk - 1) : nullptr;
  }
  void clear() {
    while (_size) pop_back();
  }
  // Gives back the chunks above the frames in use, keeping at least keepchunks of them.
  void Trim(size_t keepchunks) {
    size_t need = (_size + kChunk - 1) / kChunk;
    if (need < keepchunks) need = keepchunks;
    while (_chunks.size() > need) {
      delete[] _chunks.back();
      _chunks.pop_back();
      _ss->GiveMemory(kChunkBytes);
    }
  }

 private:
  static constexpr size_t kChunk = 64;
  static constexpr size_t kChunkBytes = kChunk * sizeof(SQCallInfo);
  SQCallInfo *ChunkStart(size_t chunk) {
    if (chunk == _chunks.size()) {
      _chunks.reserve(_chunks.size() + 1);  // so that the push cannot fail after the new block
      _ss->TakeMemory(kChunkBytes);
      try {
        _chunks.push_back(new SQCallInfo[kChunk]);
      } catch (...) {
        _ss->GiveMemory(kChunkBytes);
        throw;
      }
    }
    return _chunks[chunk];
  }
  SQSharedState *_ss;
  std::vector<SQCallInfo *> _chunks;
  SQCallInfo *_back = nullptr;
  size_t _size = 0;
};

// Internal unwinding token: the error value is in SQVM::_lasterror.
struct SQScriptError {};

struct SQVM : SQCollectable {
  SQVM(SQSharedState *ss);
  ~SQVM();
  void Init(SQVM *friendvm, SQInteger stacksize);

  // Calls closure with nargs arguments on top of the stack (this first); the callee itself is
  // below them. Pops the arguments; the callee stays. Result in outres.
  bool Call(const SQObjectPtr &closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr &outres,
            bool raiseerror);
  // Resumes a suspended thread; the wakeup value is on top of the stack.
  bool WakeUp(bool resumedret, SQObjectPtr &outres, bool raiseerror);

  // Value access with delegation and metamethods. raw skips both.
  bool Get(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest, bool raw, bool rootfallback);
  bool Set(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool rootfallback);
  bool NewSlot(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool isstatic);
  // A member declared in a class body (or through newmember): the class's _newmember decides
  // where it goes, else it becomes a slot with its attributes.
  bool NewMember(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
                 const SQObjectPtr &attrs, bool isstatic);
  bool DeleteSlot(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &res);
  bool Clone(const SQObjectPtr &self, SQObjectPtr &target);
  bool ToString(const SQObjectPtr &o, SQObjectPtr &res);
  bool TypeOf(const SQObjectPtr &o, SQObjectPtr &res);
  bool Compare(const SQObjectPtr &a, const SQObjectPtr &b, SQInteger &res);
  bool IsEqual(const SQObjectPtr &a, const SQObjectPtr &b);
  bool Arith(SQInteger op, const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &res);
  bool Neg(const SQObjectPtr &a, SQObjectPtr &res);
  // Iteration step shared by foreach and sq_next: -1 at the end.
  bool NextSlot(const SQObjectPtr &o, const SQObjectPtr &iter, SQObjectPtr &key, SQObjectPtr &val,
                SQObjectPtr &nextiter, bool &done);
  bool GetDelegated(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest);
  SQTable *DefaultDelegate(const SQObjectPtr &o);
  const SQObject &CurrentRoot() const;
  bool CallMetaMethod(const SQObjectPtr &closure, SQInteger nargs, SQObjectPtr &out);
  bool GetMetaMethod(const SQObjectPtr &o, SQMetaMethod mm, SQObjectPtr &closure);
  bool CreateClassInstance(SQClass *c, SQObjectPtr &inst, SQObjectPtr &constructor);
  bool StringCat(const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &res);
  // a += b where a is a long string held by a alone and b a string or scalar: the text grows
  // in place (done); otherwise done is false and nothing changed.
  bool StringAppend(SQObjectPtr &a, const SQObjectPtr &b, bool &done);

  // Errors: set _lasterror and return false (the Raise* helpers throw inside Execute).
  bool SetError(const SQChar *fmt, ...);
  [[noreturn]] void Throw();
  // The current slice of the budget has run out: true (with the error set) when the call must
  // stop, false when it goes on with a new slice.
  bool BudgetExpired();
  // Where time may have passed without ticks (a native's return, a charge): true, with the
  // error set, when the running call must stop now (cancelled, or past its deadline). Costs two
  // loads unless the scripts are cancelled or the clock's beat has moved since the last look.
  // Out of line: the interpreter loop's file keeps its inlining as it was.
  bool ClockStopsCall();
  // At a native's return (it returned a value or suspends): true, with the error set, when the
  // running call must stop there. A stop the native met in a charge of its own or in a script it
  // called is told as it returns, even when it went on (wasstopped: the call was stopped before
  // the native ran, whose report it serves); the budget's slice run out by charges that look at
  // nothing, and the cancel and the deadline, are looked at as at a tick. Out of line, as above.
  bool NativeReturnStops(bool wasstopped);
  // Charges a native's work (see SQSharedState::Charge): false, with the error set, when the
  // call must stop (the budget spent, the deadline passed or the scripts cancelled).
  bool ChargeWork(SQInteger ticks);
  bool ChargeBytes(SQInteger bytes) { return ChargeWork(bytes / SQ_WORK_BYTES_PER_TICK); }
  bool ChargeBulkBytes(SQInteger bytes) { return ChargeWork(bytes / SQ_WORK_BULK_BYTES_PER_TICK); }
  bool ChargeElements(SQInteger n) { return ChargeWork(n / SQ_WORK_ELEMENTS_PER_TICK); }
  void ErrorIndexNotFound(const SQObjectPtr &key);
  // The cancel flag, the interrupt hook (once a beat) and the deadline: true when the running
  // call must stop (marked stopped, no error set yet).
  bool ClockStops();
  // ClockStops for a call not yet stopped, the error set when it stops.
  bool LookAtClock();
  void SetStopError();
  void CallErrorHandler(const SQObjectPtr &error);
  // Reports a call ('c'), return ('r') or new line ('l') of the running script function.
  void CallDebugHook(SQInteger type, SQInteger forcedline = 0);
  // The return events of the frame on top, one for each call it stands for.
  void CallReturnHooks() {
    for (int32_t i = _callstack.back()._ncalls; i > 0; i--) CallDebugHook('r');
  }
  // Reports an event of the function p at the given line.
  void CallDebugHookFor(SQInteger type, SQFunctionProto *p, SQInteger line);
  // A hook is set and is not running now (a hook is not reported to itself).
  bool DebugHookActive() const { return _debughookactive; }
  void UpdateDebugHookActive() {
    _debughookactive = (_nativedebughook || sq_type(_debughook) != OT_NULL) && !_indebughook;
  }

  // The interpreter loop pushes on almost every instruction: these stay inline.
  [[gnu::always_inline]] void Push(const SQObjectPtr &o) {
    if (_top >= (SQInteger)_stack.size()) GrowStack(_top + 1);
    _stack[_top++] = o;
  }
  // Pushes a copy of o, which may itself live in this stack (it is read before the stack grows).
  [[gnu::always_inline]] void PushCopy(const SQObject &o) {
    if (__builtin_expect(_top >= (SQInteger)_stack.size(), 0)) {
      Push(SQObjectPtr(o));
      return;
    }
    SQObjectPtr &slot = _stack[_top++];
    SQObject old = slot;
    slot._type = o._type;
    slot._unVal = o._unVal;
    sq_addref_raw(slot);
    sq_release_raw(old);
  }
  [[gnu::always_inline]] void PushInt(SQInteger n) {
    if (_top >= (SQInteger)_stack.size()) GrowStack(_top + 1);
    SQObjectPtr &slot = _stack[_top++];
    SQObject old = slot;
    slot._type = OT_INTEGER;
    slot._unVal.raw = 0;
    slot._unVal.nInteger = n;
    sq_release_raw(old);
  }
  [[gnu::always_inline]] void Pop() { _stack[--_top].Null(); }
  void Pop(SQInteger n) { for (SQInteger i = 0; i < n; i++) Pop(); }
  SQObjectPtr &Top() { return _stack[_top - 1]; }
  SQObjectPtr &GetUp(SQInteger n) { return _stack[_top + n]; }
  SQObjectPtr &GetAt(SQInteger n) { return _stack[n]; }
  bool EnsureStack(SQInteger size);
  // EnsureStack for room a native is about to fill (acall's arguments): the slots a growth makes
  // are charged a part at a time before they are, so that a budget smaller than them stops the
  // call before the stack grows (false, the error set).
  bool EnsureStackCharged(SQInteger size);
  // Charges `bytes` of memory about to be made a part at a time (false once the call must
  // stop); the caller then makes it under an SQPrepaid, which does not charge it again.
  bool ChargeMadeInParts(size_t bytes);
  void GrowStack(SQInteger size);
  // With no frame running: gives back the stack's slots far above its top and the frames
  // beyond what the next calls likely need.
  void TrimStack();
  void CloseOuters(SQInteger fromidx);
  SQOuter *FindOuter(SQInteger stackidx);

  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_THREAD; }

  SQStackSlots _stack;
  SQInteger _top = 0;
  SQInteger _stackbase = 0;  // base of the frame the API sees (index 1 = this slot)
  SQFrameStack _callstack;
  SQCountedVector<SQExceptionTrap> _etraps;
  SQOuter *_openouters = nullptr;
  SQObjectPtr _roottable;
  SQObjectPtr _lasterror;
  SQObjectPtr _errorhandler;
  SQObjectPtr _debughook;
  SQDEBUGHOOK _nativedebughook = nullptr;
  SQSharedState *_ss;
  SQUserPointer _foreignptr = nullptr;
  SQRELEASEHOOK _releasehook = nullptr;
  SQInteger _nnativecalls = 0;    // Execute nesting depth
  SQInteger _suspended = 0;       // suspended by a native: waiting for wakeup
  SQInteger _suspended_target = -1;
  SQObjectType _handedtype = OT_NULL;  // type of the value handed out at the last suspension
  bool _suspended_root = false;
  bool _errorreported = false;
  // The running native threw its error object on purpose (even a null one).
  bool _errorthrown = false;
  bool _indebughook = false;
  bool _inerrorhandler = false;
  bool _debughookactive = false;
  bool _pendingthrow = false;  // a wakeup that raises _lasterror where the thread was suspended
  bool _nativeoutofmemory = false;  // the last native call failed for want of memory
  SQInteger _lastdebugline = -1;
  bool _running = false;

 private:
  friend struct SQExec;
  bool ArithOnTop(uint8_t op, bool reversed);
  bool Execute(const SQObjectPtr &closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr &outres,
               bool raiseerror, bool resume);
  bool CallNative(SQNativeClosure *nc, SQInteger nargs, SQInteger newbase, SQObjectPtr &retval,
                  bool &suspend);
};

SQObjectPtr MakeString(SQVM *v, const SQChar *s, SQInteger len = -1);

inline SQObjectPtr &SQOuter::Value() {
  if (_gen) return _gen->_stack[_stackidx];
  return _stackidx >= 0 ? _vm->_stack[_stackidx] : _value;
}
