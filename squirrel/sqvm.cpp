// The interpreter loop: call frames, bytecode dispatch, exceptions, generators and thread suspension.
#include "sqvm.h"
#include "sqarray.h"
#include "squserdata.h"
#include "sqworkmeter.h"
#include <cstdio>
#include <cstdint>
#include <pthread.h>

// Slots every native call may use beyond its arguments without reserving.
static const SQInteger kNativeStackReserve = 20;
// Largest stack a thread may grow to (in slots, 256 MB) before a script is stopped with
// "stack overflow".
static const SQInteger kMaxStackSlots = 1 << 24;
// A thread back at its host with a stack grown larger than this (in slots, 256 KB) and far
// larger than it holds gives the rest back (a deep recursion's stack counts against the
// memory bound for as long as it is kept).
static const SQInteger kTrimStackSlots = 1 << 14;
// Chunks of call frames a thread back at its host keeps for its next calls (1024 frames).
static const size_t kKeptFrameChunks = 16;
// Room of the C stack that nested runs of the interpreter leave untouched: native functions
// and metamethods that call back into scripts recurse in C, and a deep enough chain of them
// stops with a script error before the thread's stack runs out.
static const uintptr_t kCStackReserve = 256 * 1024;

// The lowest address of the running thread's C stack that a new run of the interpreter may
// start below; 0 when the system does not say.
static uintptr_t CStackFloor() {
  static thread_local uintptr_t floor = ~(uintptr_t)0;
  if (floor == ~(uintptr_t)0) {
    floor = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void *addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > 2 * kCStackReserve)
        floor = (uintptr_t)addr + kCStackReserve;
      pthread_attr_destroy(&attr);
    }
  }
  return floor;
}

// A thread counts against the memory bound: itself, its stack, its frames and its traps.
SQVM::SQVM(SQSharedState *ss)
    : _stack(SQStateAllocator<SQObjectPtr>(ss)), _callstack(ss), _etraps(SQStateAllocator<SQExceptionTrap>(ss)), _ss(ss) {
  _ss->TakeMemory(sizeof(SQVM));
}

void SQVM::Init(SQVM *friendvm, SQInteger stacksize) {
  if (stacksize < 64) stacksize = 64;
  // The slots are set to null in one pass, each a value set without a call: counted, charged as
  // such rather than as bytes made.
  {
    SQPrepaid counted(_ss);
    _stack.resize(stacksize);
  }
  _ss->ChargeMovedValues((size_t)stacksize);
  _top = 0;
  _stackbase = 0;
  _roottable = friendvm ? friendvm->_roottable : SQObjectPtr(SQTable::Create(_ss, 0));
  if (friendvm) {
    _errorhandler = friendvm->_errorhandler;
    _debughook = friendvm->_debughook;
    _nativedebughook = friendvm->_nativedebughook;
    UpdateDebugHookActive();
  }
  AddToChain(_ss);
}

SQVM::~SQVM() {
  Finalize();
  _ss->GiveMemory(sizeof(SQVM));
}

void SQVM::Release() {
  RemoveFromChain();
  delete this;
}

void SQVM::Mark(SQCollectable **worklist) {
  // Values a function left above the top are still held until their slot is used again.
  for (size_t i = 0; i < _stack.size(); i++) GCMarkValue(_stack[i], worklist);
  for (size_t i = 0; i < _callstack.size(); i++) GCMarkValue(_callstack[i]._closure, worklist);
  GCMarkValue(_roottable, worklist);
  GCMarkValue(_lasterror, worklist);
  GCMarkValue(_errorhandler, worklist);
  GCMarkValue(_debughook, worklist);
  // Open captured variables are held by the list of open ones but reached only through the
  // closures that use them.
}

void SQVM::Finalize() {
  CloseOuters(0);
  _callstack.clear();
  _etraps.clear();
  SQStackSlots old(_stack.get_allocator());
  old.swap(_stack);
  _top = 0;
  _roottable.Null();
  _lasterror.Null();
  _errorhandler.Null();
  _debughook.Null();
}

void SQVM::GrowStack(SQInteger size) {
  SQInteger n = (SQInteger)_stack.size();
  while (n < size) n *= 2;
  _stack.resize(n);
}

void SQVM::TrimStack() {
  _callstack.Trim(kKeptFrameChunks);
  SQInteger keep = 2 * (_top + kNativeStackReserve);
  if ((SQInteger)_stack.size() <= kTrimStackSlots || (SQInteger)_stack.size() <= 2 * keep) return;
  if (keep < kTrimStackSlots) keep = kTrimStackSlots;
  // Giving memory back may take a moment more of it.
  SQMemoryLift lift(_ss);
  SQStackSlots kept(std::make_move_iterator(_stack.begin()), std::make_move_iterator(_stack.begin() + keep),
                    _stack.get_allocator());
  kept.swap(_stack);
}

bool SQVM::EnsureStack(SQInteger size) {
  if (size > kMaxStackSlots) return SetError("stack overflow");
  if (size > (SQInteger)_stack.size()) GrowStack(size);
  return true;
}

bool SQVM::EnsureStackCharged(SQInteger size) {
  if (size <= (SQInteger)_stack.size()) return true;
  if (size > kMaxStackSlots) return SetError("stack overflow");
  SQInteger n = (SQInteger)_stack.size();
  while (n < size) n *= 2;
  if (!ChargeMadeInParts((size_t)n * sizeof(SQObjectPtr))) return false;
  SQPrepaid prepaid(_ss);
  GrowStack(size);
  return true;
}

bool SQVM::ChargeMadeInParts(size_t bytes) {
  return sqwork::InParts(this, bytes, SQ_WORK_BYTES_PER_TICK, [](size_t, size_t) { return true; });
}

void SQGenerator::CloseOuters() {
  for (auto &o : _outers) {
    SQOuter *out = _outer(o);
    out->_value = out->_stackidx < (SQInteger)_stack.size() ? _stack[out->_stackidx] : SQObjectPtr();
    out->_gen = nullptr;
    out->_stackidx = -1;
  }
  _outers.clear();
}

void SQOuter::Release() {
  if (_stackidx >= 0 && _vm && !_gen) {
    SQOuter **pp = &_vm->_openouters;
    while (*pp && *pp != this) pp = &(*pp)->_nextopen;
    if (*pp) *pp = _nextopen;
  }
  SQDeleteCollectable(this);
}

void SQOuter::Mark(SQCollectable **worklist) { GCMarkValue(_value, worklist); }

// The open outers of a thread are kept by stack slot, highest first: a returning frame closes
// the ones at the front of the list and stops at the first that lies below its base.
static void LinkOpenOuter(SQOuter **head, SQOuter *o) {
  SQOuter **pp = head;
  while (*pp && (*pp)->_stackidx > o->_stackidx) pp = &(*pp)->_nextopen;
  o->_nextopen = *pp;
  *pp = o;
}

SQOuter *SQVM::FindOuter(SQInteger stackidx) {
  SQOuter **pp = &_openouters;
  while (*pp && (*pp)->_stackidx > stackidx) pp = &(*pp)->_nextopen;
  if (*pp && (*pp)->_stackidx == stackidx) return *pp;
  SQOuter *o = SQOuter::Create(_ss);
  o->_vm = this;
  o->_stackidx = stackidx;
  o->_nextopen = *pp;
  *pp = o;
  o->_uiRef++;  // the list's reference, given up when the variable is closed
  return o;
}

void SQVM::CloseOuters(SQInteger fromidx) {
  while (_openouters && _openouters->_stackidx >= fromidx) {
    SQOuter *o = _openouters;
    o->_value = _stack[o->_stackidx];
    o->_stackidx = -1;
    _openouters = o->_nextopen;
    o->_nextopen = nullptr;
    if (--o->_uiRef == 0) SQReleaseObject(o);
  }
}

void SQVM::CallErrorHandler(const SQObjectPtr &error) {
  if (sq_type(_errorhandler) == OT_NULL) return;
  SQObjectPtr handler = _errorhandler;
  SQObjectPtr saved = _lasterror;
  Push(handler);
  Push(_roottable);
  Push(error);
  SQObjectPtr out;
  _errorreported = true;
  // A native handler runs even when the error is that the call stack is full.
  bool wasinhandler = _inerrorhandler;
  _inerrorhandler = true;
  Call(handler, 2, _top - 2, out, false);
  _inerrorhandler = wasinhandler;
  Pop();
  _lasterror = saved;
  _errorreported = true;
}

void SQVM::CallDebugHook(SQInteger type, SQInteger forcedline) {
  if (_indebughook || _callstack.empty()) return;
  SQCallInfo &ci = _callstack.back();
  if (sq_type(ci._closure) != OT_CLOSURE) return;
  SQFunctionProto *p = _closure(ci._closure)->Proto();
  // A line event names its line; calls and returns give the line of the statement at the
  // point where execution goes on.
  CallDebugHookFor(type, p, forcedline ? forcedline : p->GetLine(ci._ip - p->_instructions.data()));
}

void SQVM::CallDebugHookFor(SQInteger type, SQFunctionProto *p, SQInteger line) {
  if (_indebughook) return;
  const SQChar *src = sq_type(p->_sourcename) == OT_STRING ? _string(p->_sourcename)->_val : nullptr;
  const SQChar *name = sq_type(p->_name) == OT_STRING ? _string(p->_name)->_val : nullptr;
  _indebughook = true;
  UpdateDebugHookActive();
  if (_nativedebughook) {
    _nativedebughook(this, type, src, line, name);
  } else {
    SQObjectPtr hook = _debughook, saved = _lasterror, out;
    SQInteger base = _top + 1;
    Push(hook);
    Push(_roottable);
    Push(SQObjectPtr(type));
    Push(p->_sourcename);
    Push(SQObjectPtr(line));
    Push(p->_name);
    Call(hook, 5, base, out, false);
    Pop();
    _lasterror = saved;
  }
  _indebughook = false;
  UpdateDebugHookActive();
}

static SQInteger TypeMaskOf(const SQObject &o) { return sq_type(o) & _RT_MASK; }

static void DescribeMask(SQInteger mask, char *buf, size_t size) {
  static const SQObjectType kTypes[] = {OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_TABLE,
                                        OT_ARRAY, OT_USERDATA, OT_CLOSURE, OT_NATIVECLOSURE,
                                        OT_GENERATOR, OT_USERPOINTER, OT_THREAD, OT_FUNCPROTO, OT_CLASS,
                                        OT_INSTANCE, OT_WEAKREF};
  buf[0] = 0;
  for (SQObjectType t : kTypes) {
    if (!(mask & (t & _RT_MASK))) continue;
    if (buf[0]) strncat(buf, "|", size - strlen(buf) - 1);
    strncat(buf, GetTypeName(t), size - strlen(buf) - 1);
  }
}

// Counts a native call (or a nested VM loop) while it runs, on the thread and over all threads.
struct SQNestingGuard {
  explicit SQNestingGuard(SQVM *v) : _v(v) {
    _v->_nnativecalls++;
    _v->_ss->_nesting++;
  }
  ~SQNestingGuard() {
    _v->_nnativecalls--;
    _v->_ss->_nesting--;
  }
  SQVM *_v;
};

bool SQVM::CallNative(SQNativeClosure *nc, SQInteger nargs, SQInteger newbase, SQObjectPtr &retval, bool &suspend) {
  suspend = false;
  if (_nnativecalls + 1 > kMaxNativeNesting || _ss->_nesting + 1 > kMaxSharedNesting)
    return SetError("Native stack overflow");
  SQInteger check = nc->_nparamscheck;
  if ((check > 0 && check != nargs) || (check < 0 && nargs < -check)) {
    return SetError("wrong number of parameters");
  }
  SQInteger ntc = (SQInteger)nc->_typecheck.size();
  for (SQInteger i = 0; i < ntc && i < nargs; i++) {
    SQInteger mask = nc->_typecheck[i];
    if (mask != -1 && !(TypeMaskOf(_stack[newbase + i]) & mask)) {
      char expected[256];
      DescribeMask(mask, expected, sizeof(expected));
      return SetError("parameter %d has an invalid type '%s' ; expected: '%s'", (int)i,
                      GetTypeName(_stack[newbase + i]), expected);
    }
  }
  if ((SQInteger)_callstack.size() >= kMaxCallDepth + (_inerrorhandler ? kErrorHandlerFrames : 0))
    return SetError("stack overflow");
  SQInteger nouters = (SQInteger)nc->_outervalues.size();
  if (!EnsureStack(newbase + nargs + nouters + kNativeStackReserve)) return false;
  for (SQInteger i = 0; i < nouters; i++) Push(nc->_outervalues[i]);
  // A bound environment is held weakly: once it is gone, `this` is null.
  if (sq_type(nc->_env) == OT_WEAKREF) _stack[newbase] = _weakref(nc->_env)->_obj;
  // The frame holds the closure alive while its function runs.
  SQCallInfo &ci = _callstack.emplace_back();
  ci._native = true;
  ci._closure = SQObjectPtr(nc);
  ci._stackbase = newbase;
  ci._nargs = nargs;
  SQInteger oldbase = _stackbase;
  _stackbase = newbase;
  // A failure of this native is a new error even when an older one was already reported.
  _errorreported = false;
  _errorthrown = false;
  const size_t depth = _callstack.size();
  SQInteger ret = 0;
  _nativeoutofmemory = false;
  // The call's own cost only takes ticks, and only from a call that runs on: the stop comes at
  // the next check (the native's own charge, or its return), and the natives that run while a
  // stopped call is reported go on.
  const bool wasstopped = _ss->_budgetstopped;
  if (!wasstopped) _ss->_ticks -= SQ_WORK_TICKS_PER_NATIVE_CALL;
  {
    SQNestingGuard nesting(this);
    try {
      ret = nc->_function(this);
    } catch (const std::bad_alloc &) {
      // The native ran out of memory (the state's bound or the system's): what it built was
      // unwound with it, and frames it left above its own go now. Its caller gets the error.
      _nativeoutofmemory = true;
    }
  }
  if (_nativeoutofmemory) {
    SQMemoryLift lift(_ss);
    while (_callstack.size() > depth) {
      CloseOuters(_callstack.back()._stackbase);
      _callstack.pop_back();
    }
  }
  _stackbase = oldbase;
  _callstack.pop_back();
  if (_nativeoutofmemory) {
    SQMemoryLift lift(_ss);
    return SetError("not enough memory");
  }
  // No native runs on past a stop: one its charges met (though it went on and returned), the
  // budget its charges spent without a look, a cancel or a deadline passed while it took long
  // without a tick (it waits on the disk, or charges too little) are all told as it returns, at
  // the script's line that called it.
  if ((ret >= 0 || ret == SQ_SUSPEND_FLAG) && NativeReturnStops(wasstopped)) return false;
  if (ret == SQ_SUSPEND_FLAG) {
    suspend = true;
    // The value handed out is the native's top: its last argument, or its `this` without one.
    retval = _top - 1 >= newbase ? _stack[_top - 1] : _null_;
    return true;
  }
  if (ret < 0) {
    // A null thrown on purpose stays null: a _get that throws it means "no such member".
    if (sq_type(_lasterror) == OT_NULL && !_errorreported && !_errorthrown) SetError("unknown error");
    return false;
  }
  if (ret > 0 && _top > newbase) retval = _stack[_top - 1];
  else retval.Null();
  return true;
}

// The built-in methods that the interpreter loop runs without a native frame: called with
// their exact argument count on a receiver their type check accepts, and without a bound
// environment, they do what their natives do (append gives the array back, len the size).
// False leaves the call to CallNative, which also raises every error.
static inline bool RunIntrinsic(SQVM *v, SQNativeClosure *nc, SQInteger base, SQInteger nargs, SQObjectPtr &ret) {
  if (nargs != nc->_nparamscheck || sq_type(nc->_env) != OT_NULL || nc->_typecheck.empty()) return false;
  const SQObjectPtr &self = v->_stack[base];
  if (!(TypeMaskOf(self) & nc->_typecheck[0])) return false;
  switch (nc->_intrinsic) {
    case SQI_APPEND:
      if (sq_type(self) != OT_ARRAY) return false;
      _array(self)->Append(v->_stack[base + 1]);
      ret = self;
      return true;
    case SQI_LEN:
      switch (sq_type(self)) {
        case OT_ARRAY: ret = SQObjectPtr(_array(self)->Size()); return true;
        case OT_STRING: ret = SQObjectPtr(_string(self)->_len); return true;
        case OT_TABLE: ret = SQObjectPtr(_table(self)->CountUsed()); return true;
        default: return false;
      }
    default: return false;
  }
}

// Frames of script closures: parameters, defaults, varargs, bound environment, generators.
enum StartResult { START_ERROR, START_FRAME, START_IMMEDIATE };

static StartResult StartScriptCall(SQVM *v, SQClosure *c, SQInteger base, SQInteger nargs, SQInteger target,
                                   bool root, SQObjectPtr &immediate) {
  SQFunctionProto *p = c->Proto();
  SQInteger np = p->_nparams;
  if (--v->_ss->_ticks < 0 && v->BudgetExpired()) return START_ERROR;
  if ((SQInteger)v->_callstack.size() >= kMaxCallDepth) {
    v->SetError("stack overflow");
    return START_ERROR;
  }
  SQInteger need = base + p->_stacksize + np + 4 + nargs;
  if (need > (SQInteger)v->_stack.size() && !v->EnsureStack(need)) return START_ERROR;
  if (nargs < np) {
    SQInteger ndef = (SQInteger)c->_defaultparams.size();
    if (np - nargs > ndef) {
      v->SetError(p->_varparams ? "wrong number of parameters (%d passed, at least %d required)"
                                : "wrong number of parameters (%d passed, %d required)",
                  (int)nargs, (int)np);
      return START_ERROR;
    }
    for (SQInteger i = nargs; i < np; i++) v->_stack[base + i] = c->_defaultparams[i - (np - ndef)];
    nargs = np;
  }
  if (p->_varparams) {
    SQInteger nv = nargs - np;
    SQArray *arr = SQArray::Create(v->_ss, nv);
    for (SQInteger i = 0; i < nv; i++) {
      arr->_values[i] = v->_stack[base + np + i];
      v->_stack[base + np + i].Null();
    }
    v->_stack[base + np] = SQObjectPtr(arr);
    v->_top = base + np + 1;
  } else if (nargs > np) {
    v->SetError("wrong number of parameters (%d passed, %d required)", (int)nargs, (int)np);
    return START_ERROR;
  } else {
    v->_top = base + np;
  }
  // A bound environment is held weakly: once it is gone, `this` is null.
  if (sq_type(c->_env) == OT_WEAKREF) v->_stack[base] = _weakref(c->_env)->_obj;
  if (p->_bgenerator) {
    SQGenerator *g = SQGenerator::Create(v->_ss, c);
    SQObjectPtr hold(g);  // released should its frame run out of memory
    g->_stack.assign(v->_stack.begin() + base, v->_stack.begin() + v->_top);
    g->HoldThisWeakly();
    g->_ip = p->_instructions.data();
    immediate = hold;
    // Making the generator is a call of its function that returns at once.
    if (v->DebugHookActive()) {
      v->CallDebugHookFor('c', p, p->GetLine(0));
      v->CallDebugHookFor('r', p, p->GetLine(0));
    }
    return START_IMMEDIATE;
  }
  SQCallInfo &ci = v->_callstack.emplace_back();
  ci._ip = p->_instructions.data();
  ci._closure._type = OT_CLOSURE;
  ci._closure._unVal.pClosure = c;
  c->_uiRef++;
  ci._stackbase = base;
  ci._target = target;
  ci._nargs = nargs;
  ci._root = root;
  return START_FRAME;
}

// A generator made by a call from a script function: its `this` stays alive until the first
// resume, as the caller's slot that held it for the call would keep it (so a generator made from
// a method of an object that nothing else holds, `Bag().each()`, can still read its members
// when it starts). From its first yield on, the generator holds `this` weakly.
static inline void KeepCallerThis(SQVM *v, const SQObjectPtr &made, SQInteger thisidx) {
  if (sq_type(made) == OT_GENERATOR && is_refcounted(v->_stack[thisidx]))
    _generator(made)->_callerthis = v->_stack[thisidx];
}

// Whether a tail call may take over its caller's frame: the callee is no generator and takes
// this many arguments (when it does not, the error is reported from the caller's frame).
static bool TailCallable(SQClosure *c, SQInteger nargs) {
  const SQFunctionProto *p = c->Proto();
  if (p->_bgenerator) return false;
  const SQInteger np = p->_nparams, ndef = (SQInteger)c->_defaultparams.size();
  if (nargs < np) return np - nargs <= ndef;
  return nargs == np || p->_varparams;
}

// Three-way order of two integers (-1, 0, 1), as the comparison instructions use it.
static inline SQInteger IntOrder(SQInteger x, SQInteger y) { return x < y ? -1 : (x > y ? 1 : 0); }

// Whether a three-way order satisfies the comparison named by a CMP_ operand.
static inline bool OrderMatches(SQInteger op, SQInteger r) {
  switch (op) {
    case CMP_LT: return r < 0;
    case CMP_LE: return r <= 0;
    case CMP_GT: return r > 0;
    default: return r >= 0;
  }
}

// Releases what calls left above the top in the slots [v->_top, end) of a frame that ends,
// except those below keep.
static void ClearStale(SQVM *v, SQInteger end, SQInteger keep = 0) {
  if (end > (SQInteger)v->_stack.size()) end = (SQInteger)v->_stack.size();
  SQInteger from = v->_top > keep ? v->_top : keep;
  for (SQInteger i = end - 1; i >= from; i--) {
    if (sq_type(v->_stack[i]) == OT_NULL) continue;
    SQObjectPtr gone(std::move(v->_stack[i]));
  }
}

// Where the slots of the function that called the frame on top end, when that function is a
// script function of this loop's: a returning function's values that lie below it stay there
// until the caller uses the slot again, as they stay in the caller's registers under 3.2.
// A generator's frame is not inside its caller's slots; nothing of it stays.
static SQInteger CallerSlotsEnd(SQVM *v) {
  size_t n = v->_callstack.size();
  if (n < 2 || v->_callstack.back()._generator || v->_callstack.back()._root) return 0;
  SQCallInfo &c = v->_callstack[n - 2];
  if (c._native || sq_type(c._closure) != OT_CLOSURE) return 0;
  return c._stackbase + _closure(c._closure)->Proto()->_stacksize - 2;
}

static inline void SetTop(SQVM *v, SQInteger newtop) {
  SQObjectPtr *slots = v->_stack.data();
  SQInteger top = v->_top;
  while (top > newtop) {
    SQObjectPtr &o = slots[--top];
    if (is_refcounted(o)) {
      // Releasing may run a release hook that uses the stack: keep _top in step.
      v->_top = top;
      o.Null();
      top = v->_top;
      slots = v->_stack.data();
    } else {
      o._type = OT_NULL;
      o._unVal.raw = 0;
    }
  }
  v->_top = newtop;
}

// Lowers the top to newtop; the values in the slots below keep stay where they are.
static inline void SetTopKeeping(SQVM *v, SQInteger newtop, SQInteger keep) {
  if (keep > v->_top) keep = v->_top;
  if (keep > newtop) {
    SetTop(v, keep);
    v->_top = newtop;
  } else {
    SetTop(v, newtop);
  }
}

bool SQVM::CreateClassInstance(SQClass *c, SQObjectPtr &inst, SQObjectPtr &constructor) {
  inst = SQObjectPtr(c->CreateInstance());
  constructor = c->_constructor;
  return true;
}

bool SQVM::Call(const SQObjectPtr &closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr &outres,
                bool raiseerror) {
  switch (sq_type(closure)) {
    case OT_CLOSURE: {
      bool ok = Execute(closure, nargs, stackbase, outres, raiseerror, false);
      if (_callstack.empty()) TrimStack();
      return ok;
    }
    case OT_NATIVECLOSURE: {
      bool suspend;
      SQObjectPtr keep = closure;
      bool ok = CallNative(_nativeclosure(closure), nargs, stackbase, outres, suspend);
      if (suspend && _nnativecalls > 0) {
        // Called by a native that a script called: the script's frames cannot be kept.
        suspend = ok = false;
        SetError("cannot suspend through native calls/metamethods");
      }
      if (suspend) {
        // A native called straight from the host suspended: the host sees a suspended VM.
        _suspended = 1;
        _suspended_target = -1;
        SetTop(this, stackbase);
        return true;
      }
      // A failing native is reported by the script frame it fails into, not here; but one the
      // host called itself that ran out of memory has no such frame.
      const bool outofmemory = !ok && _nativeoutofmemory;
      SetTop(this, stackbase);
      if (outofmemory && raiseerror && _nnativecalls == 0 && !_errorreported) {
        SQMemoryLift lift(_ss);
        CallErrorHandler(_lasterror);
      }
      return ok;
    }
    case OT_CLASS: {
      SQObjectPtr inst, ctor;
      CreateClassInstance(_class(closure), inst, ctor);
      _stack[stackbase] = inst;
      if (sq_type(ctor) != OT_NULL) {
        SQObjectPtr dummy;
        if (!Call(ctor, nargs, stackbase, dummy, raiseerror)) return false;
      } else {
        SetTop(this, stackbase);
      }
      outres = inst;
      return true;
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
      SQObjectPtr mm;
      if (GetMetaMethod(closure, MT_CALL, mm)) {
        // _call receives the object, then the original `this` and the arguments.
        SQInteger newbase = _top;
        Push(closure);
        for (SQInteger i = 0; i < nargs; i++) Push(SQObjectPtr(_stack[stackbase + i]));
        bool ok = Call(mm, nargs + 1, newbase, outres, raiseerror);
        SetTop(this, stackbase);
        return ok;
      }
    }
    // fall through
    default:
      SetError("attempt to call '%s'", GetTypeName(closure));
      SetTop(this, stackbase);
      if (raiseerror && _etraps.empty() && !_errorreported) CallErrorHandler(_lasterror);
      return false;
  }
}

bool SQVM::WakeUp(bool resumedret, SQObjectPtr &outres, bool raiseerror) {
  if (!_suspended) return SetError("cannot wakeup a thread that is not suspended");
  SQObjectPtr val;
  if (resumedret && _top > 0) {
    val = Top();
    Pop();
  }
  _suspended = 0;
  if (_suspended_target < 0) {
    outres = val;
    return true;
  }
  _stack[_suspended_target] = val;
  SetTop(this, _suspended_target + 1);
  return Execute(_null_, 0, 0, outres, raiseerror, true);
}

// Member reads and writes that instructions repeat: the table (or the class's member table)
// is searched from the node the same instruction found last time. Null when the plain path
// (delegates, metamethods, errors) has to decide.
using SQMemberCache = SQFunctionProto::MemberCache;

// The encoding of key in the class of inst. An instruction whose key is a constant (constkey)
// keeps it per class layout, so that it is looked up once per class.
template <bool constkey>
[[gnu::always_inline]] static inline bool MemberOf(SQInstance *inst, const SQObject &key, SQMemberCache &mc,
                                                   SQInteger &enc) {
  SQClass *c = inst->_class;
  if (constkey && c->_layout == mc.layout) {
    enc = mc.enc;
    return true;
  }
  if (!c->_members) return false;
  SQObjectPtr *e = c->_members->GetHinted(key, mc.node);
  if (!e) return false;
  enc = _integer(*e);
  if (constkey) {
    mc.layout = c->_layout;
    mc.enc = enc;
  }
  return true;
}

template <bool constkey>
[[gnu::noinline]] static bool FastGetLookup(const SQObjectPtr &self, const SQObject &key, SQMemberCache &mc,
                                            SQObjectPtr &out) {
  if (sq_type(self) == OT_INSTANCE) {
    SQInstance *inst = _instance(self);
    SQInteger enc;
    if (!MemberOf<constkey>(inst, key, mc, enc)) return false;
    SQInteger idx = MemberIndex(enc);
    out = SQRealValue(MemberKind(enc) == MEMBER_FIELD ? inst->Values()[idx] : inst->_class->_methods[idx].val);
    return true;
  }
  if (sq_type(self) == OT_TABLE) {
    SQObjectPtr *v = _table(self)->GetHinted(key, mc.node);
    if (!v) return false;
    out = SQRealValue(*v);
    return true;
  }
  if (sq_type(self) == OT_ARRAY && sq_type(key) == OT_INTEGER) {
    SQArray *a = _array(self);
    if ((SQUnsignedInteger)_integer(key) >= (SQUnsignedInteger)a->Size()) return false;
    out = SQRealValue(a->_values[(size_t)_integer(key)]);
    return true;
  }
  return false;
}

// A constant name found where the same instruction found it last time is read inline.
template <bool constkey = false>
[[gnu::always_inline]] static inline bool FastGet(const SQObjectPtr &self, const SQObject &key, SQMemberCache &mc,
                                                  SQObjectPtr &out) {
  if (constkey) {
    if (sq_type(self) == OT_INSTANCE) {
      SQInstance *inst = _instance(self);
      if (inst->_class->_layout == mc.layout) {
        SQInteger idx = MemberIndex(mc.enc);
        SQAssign(out, SQRealValue(MemberKind(mc.enc) == MEMBER_FIELD ? inst->Values()[idx] : inst->_class->_methods[idx].val));
        return true;
      }
    } else if (sq_type(self) == OT_TABLE) {
      if (SQObjectPtr *v = _table(self)->HintedSlot(key, mc.node)) {
        SQAssign(out, SQRealValue(*v));
        return true;
      }
    }
  }
  return FastGetLookup<constkey>(self, key, mc, out);
}

template <bool constkey = false>
static inline bool FastSet(const SQObjectPtr &self, const SQObject &key, SQMemberCache &mc, const SQObjectPtr &val) {
  if (sq_type(self) == OT_INSTANCE) {
    SQInstance *inst = _instance(self);
    SQInteger enc;
    if (!MemberOf<constkey>(inst, key, mc, enc) || MemberKind(enc) != MEMBER_FIELD) return false;
    SQAssign(inst->Values()[MemberIndex(enc)], val);
    return true;
  }
  if (sq_type(self) == OT_TABLE) {
    SQObjectPtr *v = _table(self)->GetHinted(key, mc.node);
    if (!v) return false;
    *v = val;
    return true;
  }
  if (sq_type(self) == OT_ARRAY && sq_type(key) == OT_INTEGER) {
    SQArray *a = _array(self);
    if ((SQUnsignedInteger)_integer(key) >= (SQUnsignedInteger)a->Size()) return false;
    a->_values[(size_t)_integer(key)] = val;
    return true;
  }
  return false;
}

// A method of an array or a string named by a constant comes from the state's default
// delegate of that type: it is read through the instruction's hint on the delegate table.
static inline bool FastDelegateGet(SQSharedState *ss, const SQObjectPtr &self, const SQObject &key,
                                   SQMemberCache &mc, SQObjectPtr &out) {
  const SQObjectPtr *dd;
  if (sq_type(self) == OT_ARRAY) dd = &ss->_array_default_delegate;
  else if (sq_type(self) == OT_STRING) dd = &ss->_string_default_delegate;
  else return false;
  if (sq_type(key) != OT_STRING || sq_type(*dd) != OT_TABLE) return false;
  SQObjectPtr *v = _table(*dd)->GetHinted(key, mc.node);
  if (!v) return false;
  out = SQRealValue(*v);
  return true;
}

// Integer arithmetic the interpreter does inline; false leaves the operation (division by zero,
// shifts, anything unusual) to SQVM::Arith.
static inline bool IntArithInline(uint8_t op, SQInteger x, SQInteger y, SQInteger &r) {
  // Adding and subtracting come first, without the jump table.
  if (op == '+') {
    r = (SQInteger)((SQUnsignedInteger)x + (SQUnsignedInteger)y);
    return true;
  }
  if (op == '-') {
    r = (SQInteger)((SQUnsignedInteger)x - (SQUnsignedInteger)y);
    return true;
  }
  switch (op) {
    case '+': r = (SQInteger)((SQUnsignedInteger)x + (SQUnsignedInteger)y); return true;
    case '-': r = (SQInteger)((SQUnsignedInteger)x - (SQUnsignedInteger)y); return true;
    case '*': r = (SQInteger)((SQUnsignedInteger)x * (SQUnsignedInteger)y); return true;
    case '&': r = x & y; return true;
    case '|': r = x | y; return true;
    case '^': r = x ^ y; return true;
    case '/':
      if (y == 0 || y == -1) return false;
      r = x / y;
      return true;
    case '%':
      if (y == 0 || y == -1) return false;
      r = x % y;
      return true;
    default: return false;
  }
}

struct SQExec {
  static bool ResumeGen(SQVM *v, SQGenerator *g, SQObjectPtr &out);
  // Puts the generator's saved frame back on top of the stack, its result going to the slot
  // below; root frames return from Execute when they yield.
  static bool PushGenFrame(SQVM *v, SQGenerator *g, bool root, SQInteger target, const SQInstr *exitip);
};

#define L(i) _stack[base + (i)]
#define TOP(n) _stack[_top - (n)]
// A script error inside the interpreter loop goes to the loop's own handler (L_RAISE): no C++
// exception, so a script that throws and catches pays no more than a jump and the unwinding of
// its frames.
#define RAISE() goto L_RAISE
#define CHECK(expr) do { if (!(expr)) RAISE(); } while (0)
// Calls and backward jumps count down the running call's budget (see SQSharedState::_ticks).
#define BUDGET_TICK() do { if (__builtin_expect(--_ss->_ticks < 0, 0) && BudgetExpired()) RAISE(); } while (0)
// After a backward jump: a stop is reported at the line the jump leads to (the loop's head).
#define BUDGET_TICK_JUMP()                                                    \
  do {                                                                        \
    if (__builtin_expect(--_ss->_ticks < 0, 0) && BudgetExpired()) {          \
      ci->_ip = ip + 1;                                                       \
      RAISE();                                                                \
    }                                                                         \
  } while (0)

// The place a compound assignment stores into, read from the store that follows its ARITHR
// (the target's old value is on top, the right side below it): an own slot of a table, a field
// of an instance, an element of an array or a captured variable, found where the store will
// put the result without a metamethod; a name that falls back to the root table when `this` is
// a table with no delegate (so no _get or _set) and does not hold it. Null elsewhere.
static SQObjectPtr *CompoundTarget(SQVM *v, SQClosure *cl, const SQInstr &store) {
  const SQObjectPtr *self;
  SQObjectPtr key;
  switch (store.op) {
    case OP_STOREOUTER:
      if (store.arg < 0 || (size_t)store.arg >= cl->_outervalues.size()) return nullptr;
      return &_outer(cl->_outervalues[store.arg])->Value();
    case OP_SETK:
      if (store.arg < 0 || (size_t)store.arg >= cl->Proto()->_literals.size() || v->_top < 3) return nullptr;
      self = &v->_stack[v->_top - 3];
      key = cl->Proto()->_literals[store.arg];
      break;
    case OP_SET:
      if (v->_top < 4) return nullptr;
      self = &v->_stack[v->_top - 4];
      key = v->_stack[v->_top - 3];
      break;
    default: return nullptr;
  }
  switch (sq_type(*self)) {
    case OT_TABLE: {
      if (SQObjectPtr *p = _table(*self)->GetPtr(key)) return p;
      if (store.a == 0 || _table(*self)->_delegate) return nullptr;
      SQObjectPtr root = v->CurrentRoot();
      return sq_type(root) == OT_TABLE ? _table(root)->GetPtr(key) : nullptr;
    }
    case OT_INSTANCE: {
      SQInstance *inst = _instance(*self);
      SQObjectPtr *e = inst->_class->_members ? inst->_class->_members->GetPtr(key) : nullptr;
      if (!e || sq_type(*e) != OT_INTEGER || MemberKind(_integer(*e)) != MEMBER_FIELD) return nullptr;
      return &inst->Values()[MemberIndex(_integer(*e))];
    }
    case OT_ARRAY: {
      SQArray *a = _array(*self);
      if (sq_type(key) != OT_INTEGER || (SQUnsignedInteger)_integer(key) >= (SQUnsignedInteger)a->Size()) return nullptr;
      return &a->_values[(size_t)_integer(key)];
    }
    default: return nullptr;
  }
}

// ARITHR '+' of a compound assignment whose target's old text (on top) is held only by the
// target and the stack: the text grows in place in the target, and the stack holds the result
// as ARITHR leaves it (done). Not done: nothing changed. False: an error (the target as it was).
[[gnu::noinline]] static bool AppendToTarget(SQVM *v, SQClosure *cl, const SQInstr *next, bool &done) {
  done = false;
  SQFunctionProto *proto = cl->Proto();
  if (next >= proto->_instructions.data() + proto->_instructions.size()) return true;
  SQObjectPtr *slot = CompoundTarget(v, cl, *next);
  SQObjectPtr &top = v->_stack[v->_top - 1];
  if (!slot || sq_type(*slot) != OT_STRING || _string(*slot) != _string(top)) return true;
  top.Null();
  const bool ok = v->StringAppend(*slot, v->_stack[v->_top - 2], done);
  top = *slot;
  if (!ok || !done) return ok;
  v->Pop();
  v->_stack[v->_top - 1] = *slot;
  return true;
}

// ARITH and ARITHR: the top two slots combined into the lower one, the lower slot the left
// operand, or the right one when `reversed`. Integers that need nothing unusual are done in
// place; inlined into both opcodes, so the constant `reversed` costs no test at run time.
[[gnu::always_inline]] inline bool SQVM::ArithOnTop(uint8_t op, bool reversed) {
  SQObjectPtr &a = TOP(2), &b = TOP(1);
  SQObjectPtr &left = reversed ? b : a, &right = reversed ? a : b;
  SQInteger r;
  if (sq_type(a) == OT_INTEGER && sq_type(b) == OT_INTEGER && IntArithInline(op, _integer(left), _integer(right), r)) {
    // Both are integers: the top one needs no release.
    _integer(a) = r;
    b._type = OT_NULL;
    b._unVal.raw = 0;
    _top--;
    return true;
  }
  SQObjectPtr res, x = left, y = right;
  if (!Arith(op, x, y, res)) return false;
  Pop();
  TOP(1) = std::move(res);
  return true;
}

bool SQVM::Execute(const SQObjectPtr &closure, SQInteger nargs, SQInteger stackbase, SQObjectPtr &outres,
                   bool raiseerror, bool resume) {
  if (_nnativecalls + 1 > kMaxNativeNesting || _ss->_nesting + 1 > kMaxSharedNesting ||
      (uintptr_t)__builtin_frame_address(0) < CStackFloor()) {
    SetError("Native stack overflow");
    if (raiseerror && _etraps.empty() && !_errorreported) CallErrorHandler(_lasterror);
    SetTop(this, stackbase);
    return false;
  }
  SQInteger entrydepth, entrytop;
  if (resume) {
    // Continue the frames of a resumed generator or thread: they start at the last root frame.
    entrydepth = (SQInteger)_callstack.size() - 1;
    while (entrydepth > 0 && !_callstack[entrydepth]._root) entrydepth--;
    entrytop = _callstack[entrydepth]._stackbase;
  } else {
    entrydepth = (SQInteger)_callstack.size();
    entrytop = stackbase;
    SQObjectPtr immediate;
    StartResult r;
    if (sq_type(closure) == OT_GENERATOR) {
      return SQExec::ResumeGen(this, _generator(closure), outres);
    }
    r = StartScriptCall(this, _closure(closure), stackbase, nargs, stackbase - 1, true, immediate);
    if (r == START_ERROR) {
      SetTop(this, stackbase);
      if (raiseerror && _etraps.empty() && !_errorreported) CallErrorHandler(_lasterror);
      return false;
    }
    if (r == START_IMMEDIATE) {
      SetTop(this, stackbase);
      outres = immediate;
      return true;
    }
  }
  _nnativecalls++;
  _ss->_nesting++;
  if (!resume && DebugHookActive()) CallDebugHook('c');
  bool wasrunning = _running;
  _running = true;
  SQCallInfo *ci;
  SQInteger base;
  const SQInstr *ip;
  SQClosure *cl;
  SQFunctionProto *proto;
#define LOADFRAME()                 \
  do {                              \
    ci = &_callstack.back();        \
    base = ci->_stackbase;          \
    ip = ci->_ip;                   \
    cl = _closure(ci->_closure);    \
    proto = cl->Proto();            \
  } while (0)
  LOADFRAME();
  bool throwfirst = resume && _pendingthrow;
  bool failed = false;
  _pendingthrow = false;
  for (;;) {
    try {
      if (throwfirst) {
        throwfirst = false;
        _errorreported = false;
        RAISE();
      }
      {
        // Threaded dispatch: every handler jumps straight to the next one.
        static void *const kDispatch[256] = {
            &&L_OP_NOP, &&L_OP_PUSHNULL, &&L_OP_PUSHBOOL, &&L_OP_PUSHINT,
            &&L_OP_PUSHLIT, &&L_OP_PUSHFUNC, &&L_OP_LOADLOCAL, &&L_OP_STORELOCAL,
            &&L_OP_LOADOUTER, &&L_OP_STOREOUTER, &&L_OP_LOADROOT, &&L_OP_LOADCONSTS,
            &&L_OP_POP, &&L_OP_DUP, &&L_OP_SWAP, &&L_OP_ROT3,
            &&L_OP_GET, &&L_OP_GETK, &&L_OP_SET, &&L_OP_NEWSLOT,
            &&L_OP_NEWSLOTA, &&L_OP_DELETE, &&L_OP_ARITH, &&L_OP_NEG,
            &&L_OP_NOT, &&L_OP_BNOT, &&L_OP_CMP, &&L_OP_EQ,
            &&L_OP_NE, &&L_OP_INCLOCAL, &&L_OP_INC, &&L_OP_JMP,
            &&L_OP_JZ, &&L_OP_JNZ, &&L_OP_ANDJ, &&L_OP_ORJ,
            &&L_OP_CALL, &&L_OP_TAILCALL, &&L_OP_RETURN, &&L_OP_NEWTABLE,
            &&L_OP_NEWARRAY, &&L_OP_APPEND, &&L_OP_NEWCLASS, &&L_OP_CLASSDONE,
            &&L_OP_TYPEOF, &&L_OP_INSTANCEOF, &&L_OP_IN, &&L_OP_CLONE,
            &&L_OP_THROW, &&L_OP_PUSHTRAP, &&L_OP_POPTRAP, &&L_OP_CATCH,
            &&L_OP_CLOSE, &&L_OP_FOREACH_INIT, &&L_OP_FOREACH, &&L_OP_YIELD,
            &&L_OP_RESUME, &&L_OP_VARGC, &&L_OP_VARGV, &&L_OP_LOADBASE,
            &&L_OP_CMP3, &&L_OP_LINE, &&L_OP_RAWCALL, &&L_OP_CMPJZ,
            &&L_OP_PREPCALLK, &&L_OP_ARITHK, &&L_OP_ARITHLOCAL, &&L_OP_PREPCALLLOCAL,
            &&L_OP_CMPKJZ, &&L_OP_GETLOCALK, &&L_OP_SETK, &&L_OP_RELOADLOCAL,
            &&L_OP_ARITHR, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
            &&L_INVALID, &&L_INVALID, &&L_INVALID, &&L_INVALID,
        };
        const SQInstr *inp;
#define DISPATCH()                         \
  do {                                     \
    inp = ip++;                            \
    ci->_ip = ip;                          \
    goto *kDispatch[inp->op];              \
  } while (0)
        DISPATCH();
        L_OP_NOP:
          do {
            break;
          } while (0);
          DISPATCH();
        L_OP_LINE:
          do {
            if (_debughookactive) CallDebugHook('l', inp->arg);
            break;
          } while (0);
          DISPATCH();
        L_OP_PUSHNULL:
          do {
            Push(_null_); break;
          } while (0);
          DISPATCH();
        L_OP_PUSHBOOL:
          do {
            Push(SQObjectPtr(inp->arg != 0)); break;
          } while (0);
          DISPATCH();
        L_OP_PUSHINT:
          do {
            PushInt(inp->arg); break;
          } while (0);
          DISPATCH();
        L_OP_PUSHLIT:
          do {
            Push(proto->_literals[inp->arg]); break;
          } while (0);
          DISPATCH();
        L_OP_PUSHFUNC:
          do {
            {
              SQFunctionProto *fp = _funcproto(proto->_functions[inp->arg]);
              SQClosure *nc = SQClosure::Create(_ss, fp);
              SQObjectPtr hold(nc);
              for (size_t i = 0; i < fp->_outervalues.size(); i++) {
                const SQOuterVarInfo &ov = fp->_outervalues[i];
                if (ov.source == OUTER_FROM_LOCAL) nc->_outervalues[i] = SQObjectPtr(FindOuter(base + ov.index));
                else nc->_outervalues[i] = cl->_outervalues[ov.index];
              }
              // A closure resolves globals in the thread's root table of the moment it is made.
              if (sq_type(cl->_root) == OT_WEAKREF && sq_type(_roottable) == OT_TABLE &&
                  _weakref(cl->_root)->_obj._unVal.pTable == _table(_roottable)) {
                nc->_root = cl->_root;
              } else if (sq_type(_roottable) == OT_TABLE) {
                nc->_root = SQObjectPtr(_table(_roottable)->GetWeakRef(_ss, OT_TABLE));
              }
              SQInteger ndef = inp->b;
              for (SQInteger i = 0; i < ndef; i++) nc->_defaultparams.push_back(_stack[_top - ndef + i]);
              if (inp->a) {
                // function[env](...): the environment is held weakly, as bindenv holds it.
                const SQObjectPtr &env = _stack[_top - ndef - 1];
                switch (sq_type(env)) {
                  case OT_TABLE: case OT_ARRAY: case OT_CLASS: case OT_INSTANCE: case OT_USERDATA:
                    nc->_env = SQObjectPtr(_refcounted(env)->GetWeakRef(_ss, sq_type(env)));
                    break;
                  default:
                    SetError("cannot bind a %s as environment object", GetTypeName(env));
                    RAISE();
                }
                ndef++;
              }
              SetTop(this, _top - ndef);
              Push(hold);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_LOADLOCAL:
          do {
            PushCopy(L(inp->arg)); break;
          } while (0);
          DISPATCH();
        L_OP_STORELOCAL:
          do {
              L(inp->arg) = TOP(1);
              if (!inp->a) Pop();
              break;
          } while (0);
          DISPATCH();
        L_OP_LOADOUTER:
          do {
            PushCopy(_outer(cl->_outervalues[inp->arg])->Value()); break;
          } while (0);
          DISPATCH();
        L_OP_STOREOUTER:
          do {
              _outer(cl->_outervalues[inp->arg])->Value() = TOP(1);
              if (!inp->a) Pop();
              break;
          } while (0);
          DISPATCH();
        L_OP_LOADROOT:
          do {
            Push(CurrentRoot()); break;
          } while (0);
          DISPATCH();
        L_OP_LOADCONSTS:
          do {
            Push(_ss->_consts); break;
          } while (0);
          DISPATCH();
        L_OP_POP:
          do {
            SetTop(this, _top - inp->arg); break;
          } while (0);
          DISPATCH();
        L_OP_DUP:
          do {
            PushCopy(TOP(1 + inp->arg)); break;
          } while (0);
          DISPATCH();
        L_OP_RELOADLOCAL:
          do {
            TOP(1 + inp->a) = L(inp->arg); break;
          } while (0);
          DISPATCH();
        L_OP_SWAP:
          do {
            std::swap(TOP(1), TOP(2)); break;
          } while (0);
          DISPATCH();
        L_OP_ROT3:
          do {
            {
              SQObjectPtr t = std::move(TOP(1));
              TOP(1) = std::move(TOP(2));
              TOP(2) = std::move(TOP(3));
              TOP(3) = std::move(t);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_GET:
          do {
            {
              SQObjectPtr tmp;
              if (FastGet(TOP(2), TOP(1), proto->Hint(inp), tmp)) {
                Pop();
                TOP(1) = std::move(tmp);
                break;
              }
              // Copies: a metamethod call may grow (move) the stack under references.
              SQObjectPtr self = TOP(2), key = TOP(1);
              CHECK(Get(self, key, tmp, false, inp->a != 0));
              Pop();
              TOP(1) = std::move(tmp);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_PREPCALLK:
          do {
            {
              // The member to call goes below the object, which stays on top as `this`.
              SQObjectPtr tmp;
              const SQObjectPtr &key = proto->_literals[inp->arg];
              if (!FastGet<true>(TOP(1), key, proto->Hint(inp), tmp) &&
                  !FastDelegateGet(_ss, TOP(1), key, proto->Hint(inp), tmp)) {
                SQObjectPtr self = TOP(1);
                CHECK(Get(self, key, tmp, false, inp->a != 0));
              }
              if (_top >= (SQInteger)_stack.size()) GrowStack(_top + 1);
              _stack[_top++] = std::move(tmp);
              std::swap(TOP(1), TOP(2));
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_PREPCALLLOCAL:
          do {
            SQObjectPtr tmp;
            const SQObjectPtr &key = proto->_literals[inp->arg];
            if (!FastGet<true>(L(inp->b), key, proto->Hint(inp), tmp) &&
                !FastDelegateGet(_ss, L(inp->b), key, proto->Hint(inp), tmp)) {
              SQObjectPtr self = L(inp->b);
              CHECK(Get(self, key, tmp, false, inp->a != 0));
            }
            if (_top + 2 > (SQInteger)_stack.size()) GrowStack(_top + 2);
            _stack[_top++] = std::move(tmp);
            PushCopy(L(inp->b));
          } while (0);
          DISPATCH();
        L_OP_GETLOCALK:
          do {
            SQObjectPtr tmp;
            const SQObjectPtr &key = proto->_literals[inp->arg];
            if (!FastGet<true>(L(inp->b), key, proto->Hint(inp), tmp)) {
              SQObjectPtr self = L(inp->b);
              CHECK(Get(self, key, tmp, false, inp->a != 0));
            }
            if (_top >= (SQInteger)_stack.size()) GrowStack(_top + 1);
            _stack[_top++] = std::move(tmp);
          } while (0);
          DISPATCH();
        L_OP_SETK:
          do {
            const SQObjectPtr &key = proto->_literals[inp->arg];
            if (!FastSet<true>(TOP(2), key, proto->Hint(inp), TOP(1))) {
              SQObjectPtr self = TOP(2), val = TOP(1);
              CHECK(Set(self, key, val, inp->a != 0));
            }
            if (!inp->b) TOP(2) = std::move(TOP(1));
            Pop();
            if (inp->b) Pop();
          } while (0);
          DISPATCH();
        L_OP_GETK:
          do {
            {
              SQObjectPtr tmp;
              const SQObjectPtr &key = proto->_literals[inp->arg];
              const SQObjectPtr &self = TOP(1);
              if (FastGet<true>(self, key, proto->Hint(inp), tmp)) {
                TOP(1) = std::move(tmp);
                break;
              }
              CHECK(Get(SQObjectPtr(self), key, tmp, false, inp->a != 0));
              TOP(1) = std::move(tmp);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_SET:
          do {
            {
              if (!FastSet(TOP(3), TOP(2), proto->Hint(inp), TOP(1))) {
                SQObjectPtr self = TOP(3), key = TOP(2), val = TOP(1);
                CHECK(Set(self, key, val, inp->a != 0));
              }
              if (inp->b) {
                SetTop(this, _top - 3);
                break;
              }
              TOP(3) = std::move(TOP(1));
              SetTop(this, _top - 2);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_NEWSLOT:
          do {
            {
              const SQObjectPtr &t = TOP(3);
              if (sq_type(t) == OT_TABLE && !_table(t)->_delegate && sq_type(TOP(2)) != OT_NULL) {
                // No delegate, so no _newslot: the slot goes straight in (the table reads the
                // key and value before it releases anything).
                _table(t)->NewSlot(TOP(2), TOP(1));
              } else {
                SQObjectPtr self = TOP(3), key = TOP(2), val = TOP(1);
                CHECK(NewSlot(self, key, val, inp->a != 0));
              }
              if (inp->b) {
                // The slot's value is the expression's value.
                TOP(3) = std::move(TOP(1));
                SetTop(this, _top - 2);
                break;
              }
              SetTop(this, _top - 3);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_NEWSLOTA:
          do {
            {
              {
                SQObjectPtr self = TOP(4), key = TOP(3), val = TOP(2), attrs = TOP(1);
                CHECK(NewMember(self, key, val, attrs, inp->a != 0));
              }
              SetTop(this, _top - 4);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_DELETE:
          do {
            {
              SQObjectPtr res, self = TOP(2), key = TOP(1);
              CHECK(DeleteSlot(self, key, res));
              Pop();
              TOP(1) = std::move(res);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_ARITH:
          CHECK(ArithOnTop(inp->a, false));
          DISPATCH();
        L_OP_ARITHR:
          if (inp->a == '+' && sq_type(TOP(1)) == OT_STRING && _string(TOP(1))->_uiRef == 2) [[unlikely]] {
            // `x += v` on a member, a slot, a global, an element or a captured variable: when
            // the stored text is held only there and here, it grows in place.
            bool done = false;
            CHECK(AppendToTarget(this, cl, ip, done));
            if (done) DISPATCH();
          }
          CHECK(ArithOnTop(inp->a, true));
          DISPATCH();
        L_OP_ARITHK:
          do {
            SQObjectPtr &a = TOP(1);
            SQInteger r;
            if (sq_type(a) == OT_INTEGER && IntArithInline(inp->a, _integer(a), inp->arg, r)) {
              _integer(a) = r;
              break;
            }
            SQObjectPtr res, x = a;
            CHECK(Arith(inp->a, x, SQObjectPtr((SQInteger)inp->arg), res));
            TOP(1) = std::move(res);
          } while (0);
          DISPATCH();
        L_OP_ARITHLOCAL:
          do {
            SQObjectPtr &dst = L(inp->arg);
            SQInteger r;
            if (sq_type(dst) == OT_INTEGER && sq_type(TOP(1)) == OT_INTEGER &&
                IntArithInline(inp->a, _integer(dst), _integer(TOP(1)), r)) {
              _integer(dst) = r;
            } else {
              bool done = false;
              if (inp->a == '+' && sq_type(dst) == OT_STRING) CHECK(StringAppend(dst, TOP(1), done));
              if (!done) {
                SQObjectPtr res, x = L(inp->arg), y = TOP(1);
                CHECK(Arith(inp->a, x, y, res));
                L(inp->arg) = std::move(res);
              }
            }
            if (inp->b) Pop();
            else TOP(1) = L(inp->arg);
          } while (0);
          DISPATCH();
        L_OP_NEG:
          do {
            {
              SQObjectPtr res, x = TOP(1);
              CHECK(Neg(x, res));
              TOP(1) = std::move(res);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_NOT:
          do {
            TOP(1) = SQObjectPtr(SQIsFalse(TOP(1))); break;
          } while (0);
          DISPATCH();
        L_OP_BNOT:
          do {
              if (sq_type(TOP(1)) != OT_INTEGER) {
                SetError("attempt to perform a bitwise op on a %s", GetTypeName(TOP(1)));
                RAISE();
              }
              TOP(1) = SQObjectPtr((SQInteger)~_integer(TOP(1)));
              break;
          } while (0);
          DISPATCH();
        L_OP_CMP:
          do {
            {
              SQInteger r;
              const SQObjectPtr &a = TOP(2), &b = TOP(1);
              if (sq_type(a) == OT_INTEGER && sq_type(b) == OT_INTEGER) {
                r = IntOrder(_integer(a), _integer(b));
              } else {
                CHECK(Compare(SQObjectPtr(a), SQObjectPtr(b), r));
              }
              const bool res = OrderMatches(inp->a, r);
              Pop();
              TOP(1) = SQObjectPtr(res);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_CMPJZ:
          do {
            {
              SQInteger r;
              const SQObjectPtr &a = TOP(2), &b = TOP(1);
              if (sq_type(a) == OT_INTEGER && sq_type(b) == OT_INTEGER) {
                r = IntOrder(_integer(a), _integer(b));
              } else {
                CHECK(Compare(SQObjectPtr(a), SQObjectPtr(b), r));
              }
              const bool res = OrderMatches(inp->a, r);
              SetTop(this, _top - 2);
              if (!res) {
                ip += inp->arg;
                if (inp->arg < 0) BUDGET_TICK_JUMP();
              }
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_CMPKJZ:
          do {
            SQInteger r;
            const SQObjectPtr &a = TOP(1);
            if (sq_type(a) == OT_INTEGER) {
              r = IntOrder(_integer(a), inp->arg);
            } else {
              CHECK(Compare(SQObjectPtr(a), SQObjectPtr((SQInteger)inp->arg), r));
            }
            const bool res = OrderMatches(inp->a, r);
            Pop();
            const SQInstr *jump = ip++;  // the compare-and-jump behind this one
            if (!res) {
              ip += jump->arg;
              if (jump->arg < 0) BUDGET_TICK_JUMP();
            }
          } while (0);
          DISPATCH();
        L_OP_CMP3:
          do {
            {
              SQInteger r;
              CHECK(Compare(SQObjectPtr(TOP(2)), SQObjectPtr(TOP(1)), r));
              Pop();
              TOP(1) = SQObjectPtr(r);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_EQ: L_OP_NE:
          do {
            {
              bool eq = IsEqual(TOP(2), TOP(1));
              Pop();
              TOP(1) = SQObjectPtr(inp->op == OP_EQ ? eq : !eq);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_INCLOCAL:
          do {
            {
              SQObjectPtr &slot = L(inp->arg);
              SQInteger delta = (int8_t)inp->a;
              if (sq_type(slot) == OT_INTEGER) {
                SQInteger old = _integer(slot);
                SQInteger now = (SQInteger)((SQUnsignedInteger)old + (SQUnsignedInteger)delta);
                _integer(slot) = now;
                if (inp->b == 1) PushInt(now);
                else if (inp->b == 2) PushInt(old);
              } else {
                SQObjectPtr old = slot, res;
                CHECK(Arith('+', old, SQObjectPtr(delta), res));
                L(inp->arg) = res;
                if (inp->b == 1) Push(res);
                else if (inp->b == 2) Push(old);
              }
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_INC:
          do {
            {
              SQObjectPtr res, x = TOP(1);
              CHECK(Arith('+', x, SQObjectPtr((SQInteger)(int8_t)inp->a), res));
              TOP(1) = std::move(res);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_JMP:
          do {
            ip += inp->arg;
            if (inp->arg < 0) BUDGET_TICK_JUMP();
            break;
          } while (0);
          DISPATCH();
        L_OP_JZ:
          do {
            {
              bool f = SQIsFalse(TOP(1));
              Pop();
              if (f) {
                ip += inp->arg;
                if (inp->arg < 0) BUDGET_TICK_JUMP();
              }
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_JNZ:
          do {
            {
              bool f = SQIsFalse(TOP(1));
              Pop();
              if (!f) {
                ip += inp->arg;
                if (inp->arg < 0) BUDGET_TICK_JUMP();
              }
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_ANDJ:
          do {
              if (SQIsFalse(TOP(1))) {
                ip += inp->arg;
                if (inp->arg < 0) BUDGET_TICK_JUMP();
              } else {
                Pop();
              }
              break;
          } while (0);
          DISPATCH();
        L_OP_ORJ:
          do {
              if (!SQIsFalse(TOP(1))) {
                ip += inp->arg;
                if (inp->arg < 0) BUDGET_TICK_JUMP();
              } else {
                Pop();
              }
              break;
          } while (0);
          DISPATCH();
        L_OP_CALL: L_OP_TAILCALL: L_OP_RAWCALL:
          do {
            {
              SQInteger n = inp->arg;
              SQInteger fidx = _top - n - 1;
              BUDGET_TICK();
              if (inp->op == OP_CALL && sq_type(_stack[fidx]) == OT_CLOSURE) {
                // The common case first: the closure stays alive in its stack slot until the
                // result replaces it.
                SQClosure *c = _closure(_stack[fidx]);
                SQFunctionProto *p = c->Proto();
                if (n == p->_nparams && !p->_varparams && !p->_bgenerator && sq_type(c->_env) != OT_WEAKREF &&
                    (SQInteger)_callstack.size() < kMaxCallDepth &&
                    fidx + 1 + p->_stacksize + n + 4 <= (SQInteger)_stack.size()) {
                  // Exactly the declared arguments, room on the stack: the frame starts on them.
                  SQCallInfo &nci = _callstack.emplace_back();
                  nci._ip = p->_instructions.data();
                  nci._closure._type = OT_CLOSURE;
                  nci._closure._unVal.pClosure = c;
                  c->_uiRef++;
                  nci._stackbase = fidx + 1;
                  nci._target = fidx;
                  nci._nargs = n;
                  ci = &nci;
                  base = fidx + 1;
                  ip = nci._ip;
                  cl = c;
                  proto = p;
                  if (DebugHookActive()) CallDebugHook('c');
                  break;
                }
                SQObjectPtr immediate;
                StartResult r = StartScriptCall(this, _closure(_stack[fidx]), fidx + 1, n, fidx, false, immediate);
                if (r == START_ERROR) RAISE();
                if (r == START_FRAME) {
                  LOADFRAME();
                  if (DebugHookActive()) CallDebugHook('c');
                  break;
                }
                KeepCallerThis(this, immediate, fidx + 1);
                _stack[fidx] = immediate;
                SetTop(this, fidx + 1);
                break;
              }
              SQObjectPtr callee = _stack[fidx];
              if (inp->op == OP_TAILCALL && sq_type(callee) == OT_CLOSURE && !ci->_generator && !ci->_ctor &&
                  !ci->_exitip && TailCallable(_closure(callee), n)) {
                // The caller's frame is finished: the callee takes its place, so chains of
                // tail calls run in constant stack. The frame then stands for both calls: the
                // debug hook hears a return for each when it ends.
                SQInteger target = ci->_target;
                const bool root = ci->_root;
                const int32_t ncalls = ci->_ncalls;
                CloseOuters(base);
                while (!_etraps.empty() && _etraps.back()._callsize == (SQInteger)_callstack.size()) _etraps.pop_back();
                // The callee and its arguments are copied down; what the finished frame left in
                // the slots above them stays there until the callee uses the slot, as it stays in
                // 3.2's registers (a table kept only by a local can still be a closure's root).
                // Beyond the callee's own slots it goes now.
                {
                  SQInteger oldend = base + proto->_stacksize - 2;
                  for (SQInteger i = 0; i <= n; i++) _stack[target + i] = _stack[fidx + i];
                  SQInteger argtop = target + 1 + n;
                  SQInteger keepto = target + 1 + _closure(callee)->Proto()->_stacksize - 2;
                  if (keepto < argtop) keepto = argtop;
                  if (oldend < _top) oldend = _top;
                  SetTopKeeping(this, argtop, keepto);
                  ClearStale(this, oldend, keepto);
                }
                _callstack.pop_back();
                SQObjectPtr immediate;
                StartResult r = StartScriptCall(this, _closure(callee), target + 1, n, target, root, immediate);
                if (r == START_ERROR) {
                  if ((SQInteger)_callstack.size() > entrydepth) LOADFRAME();
                  RAISE();
                }
                if (r == START_FRAME) {
                  _callstack.back()._ncalls = ncalls + 1;
                  LOADFRAME();
                  if (DebugHookActive()) CallDebugHook('c');
                  break;
                }
                _stack[target] = immediate;
                SetTop(this, target + 1);
                LOADFRAME();
                break;
              }
              switch (sq_type(callee)) {
                case OT_CLOSURE: {
                  SQObjectPtr immediate;
                  StartResult r = StartScriptCall(this, _closure(callee), fidx + 1, n, fidx, false, immediate);
                  if (r == START_ERROR) RAISE();
                  if (r == START_FRAME) {
                    LOADFRAME();
                    if (DebugHookActive()) CallDebugHook('c');
                    break;
                  }
                  KeepCallerThis(this, immediate, fidx + 1);
                  _stack[fidx] = immediate;
                  SetTop(this, fidx + 1);
                  break;
                }
                case OT_NATIVECLOSURE: {
                  SQObjectPtr ret;
                  bool suspend = false;
                  SQNativeClosure *nc = _nativeclosure(callee);
                  // A built-in method run in place costs its call as its native would.
                  // Its return looks at the budget as a native's does (an append's growth is charged).
                  if (nc->_intrinsic != SQI_NONE && RunIntrinsic(this, nc, fidx + 1, n, ret)) {
                    if ((_ss->_ticks -= SQ_WORK_TICKS_PER_NATIVE_CALL) < 0 && BudgetExpired()) RAISE();
                  } else
                    CHECK(CallNative(nc, n, fidx + 1, ret, suspend));
                  if (suspend) {
                    if (_nnativecalls != 1) {
                      SetError("cannot suspend through native calls/metamethods");
                      RAISE();
                    }
                    _suspended = 1;
                    _suspended_target = fidx;
                    {
                      // What a call of the suspended thread meets: the highest slot its
                      // function uses (the value handed out, when that is the last thing pushed).
                      SQInteger hi = base + proto->_stacksize - 3;
                      _handedtype = hi >= base && hi < _top ? sq_type(_stack[hi]) : OT_NULL;
                    }
                    SetTop(this, fidx + 1);
                    outres = ret;
                    _nnativecalls--;
                    _ss->_nesting--;
                    _running = wasrunning;
                    return true;
                  }
                  _stack[fidx] = std::move(ret);
                  {
                    // What the native left in this function's slots (its `this`, its arguments,
                    // what it pushed) stays there until the slot is used again or the function
                    // returns; only what lies beyond the function's slots goes at once.
                    SQInteger frameend = base + proto->_stacksize - 2;
                    if (_top > frameend) SetTop(this, frameend > fidx + 1 ? frameend : fidx + 1);
                    if (_top > fidx + 1) _top = fidx + 1;
                  }
                  break;
                }
                case OT_CLASS:
                  if (sq_type(_class(callee)->_constructor) == OT_CLOSURE) {
                    // The new instance takes the class's slot and is `this` of its constructor,
                    // which runs in this loop and whose result is dropped.
                    SQObjectPtr inst, ctor;
                    CreateClassInstance(_class(callee), inst, ctor);
                    _stack[fidx] = inst;
                    _stack[fidx + 1] = std::move(inst);
                    SQObjectPtr immediate;
                    StartResult r = StartScriptCall(this, _closure(ctor), fidx + 1, n, fidx, false, immediate);
                    if (r == START_ERROR) RAISE();
                    if (r == START_FRAME) {
                      _callstack.back()._ctor = true;
                      LOADFRAME();
                      if (DebugHookActive()) CallDebugHook('c');
                      break;
                    }
                    SetTop(this, fidx + 1);
                    break;
                  }
                  [[fallthrough]];
                default: {
                  SQObjectPtr ret;
                  CHECK(Call(callee, n, fidx + 1, ret, false));
                  _stack[fidx] = ret;
                  SetTop(this, fidx + 1);
                  break;
                }
              }
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_RETURN:
          do {
            if (!_debughookactive && !_openouters && !ci->_generator && !ci->_root && !ci->_exitip && !ci->_ctor &&
                (_etraps.empty() || _etraps.back()._callsize != (SQInteger)_callstack.size())) {
              // A plain frame ends: its result takes the callee's slot, its slots are cleared.
              SQObjectPtr *s = _stack.data();
              SQObject ret;
              if (inp->a) {
                ret = s[_top - 1];
                s[_top - 1]._type = OT_NULL;
                s[_top - 1]._unVal.raw = 0;
              } else {
                ret._type = OT_NULL;
                ret._unVal.raw = 0;
              }
              SQInteger target = ci->_target;
              SQInteger keep = CallerSlotsEnd(this);
              ClearStale(this, base + proto->_stacksize - 2, keep);
              s = _stack.data();
              SQObject callee = s[target];
              s[target]._type = ret._type;
              s[target]._unVal = ret._unVal;
              _callstack.pop_back();
              SetTopKeeping(this, target + 1, keep);
              sq_release_raw(callee);
              LOADFRAME();
              break;
            }
            {
              SQObjectPtr ret;
              if (inp->a) ret = std::move(TOP(1));  // the frame is being discarded
              SQInteger keep = CallerSlotsEnd(this);
              ClearStale(this, base + proto->_stacksize - 2, keep);
              if (DebugHookActive()) CallReturnHooks();
              if (_openouters) CloseOuters(base);
              while (!_etraps.empty() && _etraps.back()._callsize == (SQInteger)_callstack.size()) _etraps.pop_back();
              if (ci->_generator) {
                ci->_generator->_state = SQGenerator::eDead;
                ci->_generator->_stack.clear();
              }
              bool root = ci->_root;
              SQInteger target = ci->_target;
              const SQInstr *exitip = ci->_exitip;
              bool ctor = ci->_ctor;
              _callstack.pop_back();
              if (root) {
                SetTop(this, base);
                outres = ret;
                _nnativecalls--;
                _ss->_nesting--;
                _running = wasrunning;
                return true;
              }
              if (exitip) {
                // A generator run by foreach ended: the caller leaves the loop.
                SetTop(this, base);
                _stack[target] = std::move(ret);
                LOADFRAME();
                ip = exitip;
                break;
              }
              if (!ctor) _stack[target] = std::move(ret);  // a constructor leaves its instance there
              SetTopKeeping(this, target + 1, keep);
              LOADFRAME();
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_NEWTABLE:
          do {
              // The operand is only a size hint: it is bounded so a crafted one cannot exhaust memory.
              Push(SQObjectPtr(SQTable::Create(_ss, inp->arg < (1 << 16) ? inp->arg : (1 << 16))));
              break;
          } while (0);
          DISPATCH();
        L_OP_NEWARRAY:
          do {
            {
              // Held from the start: the room reserved may be past the memory bound.
              SQObjectPtr a(SQArray::Create(_ss, 0));
              _array(a)->_values.reserve(inp->arg < (1 << 16) ? inp->arg : (1 << 16));
              Push(a);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_APPEND:
          do {
              // Compiled code only appends to the array it just made; loaded bytecode is not trusted.
              if (sq_type(TOP(2)) != OT_ARRAY) {
                SetError("invalid instruction");
                RAISE();
              }
              _array(TOP(2))->Append(TOP(1));
              Pop();
              break;
          } while (0);
          DISPATCH();
        L_OP_NEWCLASS:
          do {
            {
              SQObjectPtr attrs, basecls;
              if (inp->a & 2) {
                attrs = TOP(1);
                Pop();
              }
              if (inp->a & 1) {
                basecls = TOP(1);
                Pop();
                if (sq_type(basecls) != OT_CLASS) {
                  SetError("trying to inherit from a %s", GetTypeName(basecls));
                  RAISE();
                }
              }
              SQClass *c = SQClass::Create(_ss, sq_type(basecls) == OT_CLASS ? _class(basecls) : nullptr);
              c->_attributes = attrs;
              Push(SQObjectPtr(c));
              // The base hears of its new subclass before any member is added to it.
              if (c->_base && sq_type(c->_base->_metamethods[MT_INHERITED]) != OT_NULL) {
                SQObjectPtr mm = c->_base->_metamethods[MT_INHERITED], r;
                Push(SQObjectPtr(c));
                Push(c->_attributes);
                CHECK(CallMetaMethod(mm, 2, r));
              }
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_CLASSDONE:
          do {
            {
              if (sq_type(TOP(1)) != OT_CLASS) {
                SetError("invalid instruction");
                RAISE();
              }
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_TYPEOF:
          do {
            {
              SQObjectPtr r, x = TOP(1);
              CHECK(TypeOf(x, r));
              TOP(1) = std::move(r);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_INSTANCEOF:
          do {
            {
              if (sq_type(TOP(1)) != OT_CLASS) {
                SetError("cannot apply instanceof between a %s and a %s", GetTypeName(TOP(1)), GetTypeName(TOP(2)));
                RAISE();
              }
              bool r = sq_type(TOP(2)) == OT_INSTANCE && _instance(TOP(2))->InstanceOf(_class(TOP(1)));
              Pop();
              TOP(1) = SQObjectPtr(r);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_IN:
          do {
            {
              SQObjectPtr tmp;
              bool r = Get(TOP(1), TOP(2), tmp, true, false);
              Pop();
              TOP(1) = SQObjectPtr(r);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_CLONE:
          do {
            {
              SQObjectPtr r, x = TOP(1);
              CHECK(Clone(x, r));
              TOP(1) = std::move(r);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_THROW:
          do {
              _lasterror = TOP(1);
              _errorreported = false;
              _errorthrown = true;  // a null thrown reaches a calling native as null
              RAISE();
          } while (0);
          DISPATCH();
        L_OP_PUSHTRAP:
          do {
            {
              SQExceptionTrap t;
              t._stackbase = base;
              t._top = _top;
              t._ip = ip + inp->arg;
              t._callsize = (SQInteger)_callstack.size();
              _etraps.push_back(t);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_POPTRAP:
          do {
              for (SQInteger i = 0; i < inp->arg; i++) {
                if (_etraps.empty() || _etraps.back()._callsize != (SQInteger)_callstack.size()) {
                  SetError("invalid instruction");
                  RAISE();
                }
                _etraps.pop_back();
              }
              break;
          } while (0);
          DISPATCH();
        L_OP_CATCH:
          do {
            break;
          } while (0);
          DISPATCH();
        L_OP_CLOSE:
          do {
            CloseOuters(base + inp->arg); break;
          } while (0);
          DISPATCH();
        L_OP_FOREACH_INIT:
          do {
            break;
          } while (0);
          DISPATCH();
        L_OP_FOREACH:
          do {
            {
              SQInteger s = inp->b;
              SQObjectPtr container = L(s);
              if (sq_type(container) == OT_GENERATOR) {
                SQGenerator *g = _generator(container);
                if (g->_state == SQGenerator::eDead) {
                  ip += inp->arg;
                  if (inp->arg < 0) BUDGET_TICK_JUMP();
                  break;
                }
                if (g->_state == SQGenerator::eRunning) {
                  SetError("cannot iterate %s", GetTypeName(container));
                  RAISE();
                }
                // The iterator slot holds the index of the value last yielded, as the key does.
                SQInteger n = sq_type(L(s + 1)) == OT_INTEGER ? _integer(L(s + 1)) + 1 : 0;
                L(s + 2) = n;
                L(s + 1) = n;
                // The generator's frame runs in this loop (so it can suspend the thread): its
                // yield lands in the value slot and continues the body; its return leaves the loop.
                CHECK(SQExec::PushGenFrame(this, g, false, base + s + 3, ip + inp->arg));
                LOADFRAME();
                break;
              }
              SQObjectPtr key, val, next;
              bool done;
              if (!NextSlot(container, L(s + 1), key, val, next, done)) {
                // The index that _nexti handed out stays in the loop's slots even when its
                // value cannot be read.
                if (sq_type(next) != OT_NULL) {
                  L(s + 1) = next;
                  L(s + 2) = key;
                }
                RAISE();
              }
              if (done) {
                ip += inp->arg;
                if (inp->arg < 0) BUDGET_TICK_JUMP();
                break;
              }
              L(s + 1) = next;
              L(s + 2) = key;
              L(s + 3) = val;
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_YIELD:
          do {
            {
              SQGenerator *g = ci->_generator;
              if (!g) {
                SetError("internal error: yield outside a generator");
                RAISE();
              }
              if (DebugHookActive()) CallReturnHooks();
              SQObjectPtr ret;
              if (inp->a) {
                ret = TOP(1);
                Pop();
              }
              // The saved traps take their room first: running out of memory here leaves the
              // frame as it was.
              size_t ntraps = 0;
              for (size_t i = _etraps.size(); i > 0 && _etraps[i - 1]._callsize == (SQInteger)_callstack.size(); i--)
                ntraps++;
              g->_etraps.clear();
              g->_etraps.reserve(ntraps);
              // So does the weak reference that will hold `this` while suspended.
              SQObjectPtr weakthis;
              if (ISREFCOUNTED(sq_type(_stack[base])))
                weakthis = SQObjectPtr(_refcounted(_stack[base])->GetWeakRef(_ss, sq_type(_stack[base])));
              // Closures that captured this frame's locals keep their own copy from here on.
              if (_openouters) CloseOuters(base);
              g->_stack.assign(std::make_move_iterator(_stack.begin() + base), std::make_move_iterator(_stack.begin() + _top));
              g->HoldThisWeakly();
              g->_etraps.clear();
              while (!_etraps.empty() && _etraps.back()._callsize == (SQInteger)_callstack.size()) {
                SQExceptionTrap t = _etraps.back();
                t._top -= base;
                t._stackbase = 0;
                g->_etraps.insert(g->_etraps.begin(), t);
                _etraps.pop_back();
              }
              g->_ip = ip;
              g->_state = SQGenerator::eSuspended;
              bool root = ci->_root;
              SQInteger target = ci->_target;
              _callstack.pop_back();
              if (root) {
                SetTop(this, base);
                outres = ret;
                _nnativecalls--;
                _ss->_nesting--;
                _running = wasrunning;
                return true;
              }
              // Resumed by this loop: the yielded value replaces the generator in the caller
              // (resume) or goes to the loop variable (foreach).
              SetTop(this, base);
              _stack[target] = std::move(ret);
              LOADFRAME();
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_RESUME:
          do {
            {
              if (sq_type(TOP(1)) != OT_GENERATOR) {
                SetError("trying to resume a '%s',only genenerator can be resumed", GetTypeName(TOP(1)));
                RAISE();
              }
              // The generator's frame runs in this loop, so it can suspend the whole thread.
              CHECK(SQExec::PushGenFrame(this, _generator(TOP(1)), false, _top - 1, nullptr));
              LOADFRAME();
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_LOADBASE:
          do {
            {
              if (cl->_base) Push(SQObjectPtr(cl->_base));
              else Push(_null_);
              break;
            }
          } while (0);
          DISPATCH();
        L_OP_VARGC:
          goto L_INVALID;
        L_OP_VARGV:
          goto L_INVALID;
        L_INVALID:
          SetError("invalid instruction");
          RAISE();
#undef DISPATCH
      }
    L_RAISE:
      failed = true;
    } catch (const std::bad_alloc &) {
      SQMemoryLift lift(_ss);
      SetError("not enough memory");
      failed = true;
    } catch (SQScriptError &) {
      failed = true;
    }
    if (failed) {
      // The error is reported and unwound outside the memory bound.
      SQMemoryLift lift(_ss);
      failed = false;
      // A caught error that leads back into the same code counts like a backward jump; once
      // the budget is spent, no trap catches any more.
      if (!_etraps.empty() && --_ss->_ticks < 0) BudgetExpired();
      const bool stopped = _ss->_budgetstopped;
      // Only traps set up by this run count: a try around a native that called back into
      // scripts does not keep this run from reporting.
      bool trapped = !stopped && !_etraps.empty() && _etraps.back()._callsize > entrydepth;
      if (!_errorreported && ((raiseerror && !trapped) || _ss->_notifyallexceptions)) {
        CallErrorHandler(_lasterror);
      }
      if (trapped) {
        SQExceptionTrap t = _etraps.back();
        _etraps.pop_back();
        while ((SQInteger)_callstack.size() > t._callsize) {
          // The hook hears every frame the error leaves as a return.
          if (DebugHookActive()) CallReturnHooks();
          SQCallInfo &f = _callstack.back();
          CloseOuters(f._stackbase);
          if (f._generator) {
            f._generator->_state = SQGenerator::eDead;
            f._generator->_stack.clear();
          }
          _callstack.pop_back();
        }
        LOADFRAME();
        SetTop(this, t._top);
        ip = t._ip;
        Push(_lasterror);
        continue;
      }
      while ((SQInteger)_callstack.size() > entrydepth) {
        if (DebugHookActive()) CallReturnHooks();
        SQCallInfo &f = _callstack.back();
        CloseOuters(f._stackbase);
        if (f._generator) {
          f._generator->_state = SQGenerator::eDead;
          f._generator->_stack.clear();
        }
        _callstack.pop_back();
      }
      SetTop(this, entrytop);
      _nnativecalls--;
      _ss->_nesting--;
      _running = wasrunning;
      return false;
    }
  }
}

bool SQExec::ResumeGen(SQVM *v, SQGenerator *g, SQObjectPtr &out) {
  SQObjectPtr hold(g);
  if (!PushGenFrame(v, g, true, v->_top - 1, nullptr)) return false;
  // Run the loop in resume mode on the frame just pushed.
  return v->Execute(_null_, 0, v->_callstack.back()._stackbase, out, false, true);
}

bool SQExec::PushGenFrame(SQVM *v, SQGenerator *g, bool root, SQInteger target, const SQInstr *exitip) {
  if (g->_state == SQGenerator::eDead) return v->SetError("resuming dead generator");
  if (g->_state == SQGenerator::eRunning) return v->SetError("resuming active generator");
  if ((SQInteger)v->_callstack.size() >= kMaxCallDepth) return v->SetError("stack overflow");
  SQClosure *c = _closure(g->_closure);
  SQInteger base = v->_top;
  SQInteger need = base + c->Proto()->_stacksize + (SQInteger)g->_stack.size() + 4;
  if (need > (SQInteger)v->_stack.size() && !v->EnsureStack(need)) return false;
  // The traps and the frame take their room first: running out of memory here leaves the
  // generator as it was.
  v->_etraps.reserve(v->_etraps.size() + g->_etraps.size());
  v->_callstack.emplace_back();
  v->_callstack.pop_back();
  // The saved frame moves back onto the stack (EnsureStack made room).
  for (auto &o : g->_stack) v->_stack[v->_top++] = std::move(o);
  if (base < v->_top && sq_type(v->_stack[base]) == OT_WEAKREF) {
    SQObjectPtr self = _weakref(v->_stack[base])->_obj;
    v->_stack[base] = self;
  }
  for (auto &o : g->_outers) {
    SQOuter *out = _outer(o);
    out->_gen = nullptr;
    out->_vm = v;
    out->_stackidx += base;
    LinkOpenOuter(&v->_openouters, out);
    out->_uiRef++;
  }
  g->_outers.clear();
  g->_stack.clear();
  g->_callerthis.Null();
  SQCallInfo &ci = v->_callstack.emplace_back();
  ci._ip = g->_ip;
  ci._closure = g->_closure;
  ci._stackbase = base;
  ci._target = target;
  ci._exitip = exitip;
  ci._root = root;
  ci._generator = g;
  for (auto t : g->_etraps) {
    t._stackbase = base;
    t._top += base;
    t._callsize = (SQInteger)v->_callstack.size();
    v->_etraps.push_back(t);
  }
  g->_etraps.clear();
  g->_state = SQGenerator::eRunning;
  if (v->DebugHookActive()) v->CallDebugHook('c');
  return true;
}
