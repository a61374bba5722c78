// Closures (script and native), free-variable cells (outers) and generators.
#pragma once
#include "sqobject.h"
#include "sqfuncproto.h"
#include "sqgc.h"
#include "sqstate.h"
#include <vector>

// A captured variable. While its frame is live it refers to the stack slot of its VM;
// when the frame ends the value moves into the cell.
struct SQOuter : SQCollectable {
  SQVM *_vm = nullptr;       // owner of the stack while open
  SQInteger _stackidx = -1;  // absolute stack index while open, -1 once closed
  // While the generator whose local this is waits between yields, the variable lives in the
  // generator's saved frame (_stackidx is then relative to it).
  SQGenerator *_gen = nullptr;
  SQObjectPtr _value;
  SQOuter *_nextopen = nullptr;
  static SQOuter *Create(SQSharedState *ss) {
    SQOuter *o = SQNewObject<SQOuter>(ss);
    o->AddToChain(ss);
    return o;
  }
  SQObjectPtr &Value();
  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override { _value.Null(); }
  SQObjectType GetType() override { return OT_OUTER; }
};

struct SQClosure : SQCollectable {
  SQObjectPtr _function;           // the prototype
  SQObjectPtr _env;                // weak reference to the bound environment, or null
  SQObjectPtr _root;               // weak reference to the root table the closure resolves globals in
  SQClass *_base = nullptr;        // of a method: the base class of its class (what `base` reads)
  SQCountedVector<SQObjectPtr> _outervalues;
  SQCountedVector<SQObjectPtr> _defaultparams;
  explicit SQClosure(SQSharedState *ss)
      : _outervalues(SQStateAllocator<SQObjectPtr>(ss)), _defaultparams(SQStateAllocator<SQObjectPtr>(ss)) {}
  static SQClosure *Create(SQSharedState *ss, SQFunctionProto *fp);
  SQFunctionProto *Proto() const { return _funcproto(_function); }
  SQClosure *Clone();
  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_CLOSURE; }
  ~SQClosure();
};

// Built-in methods that the interpreter loop runs itself, without a native frame, when they are
// called as such (see RunIntrinsic in sqvm.cpp).
enum SQIntrinsic : uint8_t { SQI_NONE, SQI_APPEND, SQI_LEN };

struct SQNativeClosure : SQCollectable {
  SQFUNCTION _function = nullptr;
  SQIntrinsic _intrinsic = SQI_NONE;
  SQCountedVector<SQObjectPtr> _outervalues;
  SQCountedVector<SQInteger> _typecheck;
  SQInteger _nparamscheck = 0;
  SQObjectPtr _name;
  SQObjectPtr _env;
  explicit SQNativeClosure(SQSharedState *ss)
      : _outervalues(SQStateAllocator<SQObjectPtr>(ss)), _typecheck(SQStateAllocator<SQInteger>(ss)) {}
  static SQNativeClosure *Create(SQSharedState *ss, SQFUNCTION f, SQInteger nouters) {
    SQNativeClosure *c = SQNewObject<SQNativeClosure>(ss);
    c->_function = f;
    try {
      c->_outervalues.resize(nouters);
    } catch (...) {
      c->~SQNativeClosure();
      SQStateFree(ss, c, sizeof(SQNativeClosure));
      throw;
    }
    c->AddToChain(ss);
    return c;
  }
  SQNativeClosure *Clone();
  void Release() override { SQDeleteCollectable(this); }
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_NATIVECLOSURE; }
};

struct SQExceptionTrap {
  SQInteger _stackbase;   // frame base when the trap was set
  SQInteger _top;         // stack top to restore
  const SQInstr *_ip;     // handler
  SQInteger _callsize;    // call depth when set
};

// A suspended function frame: its stack slots, position and traps, kept while the generator
// is not running.
struct SQGenerator : SQCollectable {
  enum State { eRunning, eSuspended, eDead };
  SQObjectPtr _closure;
  SQStackSlots _stack;  // counted against the memory bound, as are the traps and cells
  SQCountedVector<SQExceptionTrap> _etraps;
  SQCountedVector<SQObjectPtr> _outers;  // free-variable cells parked in _stack while suspended
  // Until the first resume: the `this` of the script call that made the generator, strong.
  SQObjectPtr _callerthis;
  const SQInstr *_ip = nullptr;
  State _state = eSuspended;
  explicit SQGenerator(SQSharedState *ss)
      : _stack(SQStateAllocator<SQObjectPtr>(ss)),
        _etraps(SQStateAllocator<SQExceptionTrap>(ss)),
        _outers(SQStateAllocator<SQObjectPtr>(ss)) {}
  static SQGenerator *Create(SQSharedState *ss, SQClosure *c) {
    SQGenerator *g = new (SQStateAlloc(ss, sizeof(SQGenerator))) SQGenerator(ss);
    g->_closure = SQObjectPtr(c);
    g->AddToChain(ss);
    return g;
  }
  void Release() override { SQDeleteCollectable(this); }
  void Mark(SQCollectable **worklist) override {
    GCMarkValue(_closure, worklist);
    for (auto &v : _stack) GCMarkValue(v, worklist);
    for (auto &o : _outers) GCMarkValue(o, worklist);
    GCMarkValue(_callerthis, worklist);
  }
  // While suspended the frame's `this` is held through a weak reference (resuming reads it
  // back, null once the object is gone), so a generator kept by its own object is no cycle.
  void HoldThisWeakly() {
    if (_stack.empty() || !ISREFCOUNTED(sq_type(_stack[0]))) return;
    _stack[0] = SQObjectPtr(_refcounted(_stack[0])->GetWeakRef(_sharedstate, sq_type(_stack[0])));
  }
  // Gives parked cells their own copy of the value: the saved frame is going away.
  void CloseOuters();
  // The closure stays until the generator itself goes: the collector counts it as an object
  // of its own when nothing else frees it first.
  void Finalize() override {
    CloseOuters();
    _stack.clear();
    _callerthis.Null();
    _state = eDead;
  }
  ~SQGenerator() { CloseOuters(); }
  SQObjectType GetType() override { return OT_GENERATOR; }
};
