// Object model: type names, counted handles, weak references, closures, userdata and the GC chain.
#include "sqobject.h"
#include "sqstate.h"
#include "sqtable.h"
#include "sqarray.h"
#include "sqclosure.h"
#include "squserdata.h"
#include "sqvm.h"
#include <cstdlib>

const SQObjectPtr _null_;

// The whole raw word is cleared before the pointer goes in, because SQRawEqual compares raw and
// must not see stale bits. The new handle then takes its own reference.
#define PTR_CTOR(T, OT) \
  SQObjectPtr::SQObjectPtr(T *x) { _type = OT; _unVal.raw = 0; _unVal.pRefCounted = x; sq_addref_raw(*this); }
PTR_CTOR(SQTable, OT_TABLE)
PTR_CTOR(SQArray, OT_ARRAY)
PTR_CTOR(SQString, OT_STRING)
PTR_CTOR(SQClosure, OT_CLOSURE)
PTR_CTOR(SQNativeClosure, OT_NATIVECLOSURE)
PTR_CTOR(SQGenerator, OT_GENERATOR)
PTR_CTOR(SQUserData, OT_USERDATA)
PTR_CTOR(SQFunctionProto, OT_FUNCPROTO)
PTR_CTOR(SQVM, OT_THREAD)
PTR_CTOR(SQClass, OT_CLASS)
PTR_CTOR(SQInstance, OT_INSTANCE)
PTR_CTOR(SQWeakRef, OT_WEAKREF)
PTR_CTOR(SQOuter, OT_OUTER)

const SQChar *GetTypeName(SQObjectType t) {
  switch (_RAW_TYPE(t)) {
    case _RT_NULL: return "null";
    case _RT_INTEGER: return "integer";
    case _RT_FLOAT: return "float";
    case _RT_BOOL: return "bool";
    case _RT_STRING: return "string";
    case _RT_TABLE: return "table";
    case _RT_ARRAY: return "array";
    case _RT_GENERATOR: return "generator";
    case _RT_CLOSURE:
    case _RT_NATIVECLOSURE: return "function";
    case _RT_USERDATA: return "userdata";
    case _RT_USERPOINTER: return "userpointer";
    case _RT_THREAD: return "thread";
    case _RT_FUNCPROTO: return "function";
    case _RT_CLASS: return "class";
    case _RT_INSTANCE: return "instance";
    case _RT_WEAKREF: return "weakref";
    case _RT_OUTER: return "outer";
    default: return "unknown";
  }
}

const SQChar *GetTypeName(const SQObject &o) { return GetTypeName(sq_type(o)); }

// Nesting of releases handled directly before further ones are queued.
static const int kMaxReleaseDepth = 64;

// The depth and the queue are per thread. If each object of a chain of 100 holds the next, the
// first 64 are released by nesting and the 65th is queued. The outermost call then releases it,
// and the other 35 nest below that.
void SQReleaseObject(SQRefCounted *r) {
  static thread_local int depth = 0;
  static thread_local std::vector<SQRefCounted *> *pending = nullptr;
  if (depth >= kMaxReleaseDepth) {
    // A queued object is unreachable already: its weak reference must not revive it.
    if (r->_weakref) {
      r->_weakref->_obj._type = OT_NULL;
      r->_weakref->_obj._unVal.raw = 0;
      // The weak reference, now pointing to null, no longer clears this field when it goes, so the
      // link is cut on both sides here. Otherwise the destructor could later write into a freed
      // weak reference.
      r->_weakref = nullptr;
    }
    if (!pending) pending = new std::vector<SQRefCounted *>();
    pending->push_back(r);
    return;
  }
  depth++;
  r->Release();
  // Only the outermost call drains the queue, and depth stays 1 meanwhile, so releases made by a
  // queued object nest or queue under the same limit.
  if (depth == 1 && pending) {
    while (!pending->empty()) {
      SQRefCounted *next = pending->back();
      // Taken off before Release, which may push further objects and move the vector's storage.
      pending->pop_back();
      next->Release();
    }
    delete pending;
    pending = nullptr;
  }
  depth--;
}

// The weak reference is nulled but not freed: it has its own count and lives on while handles to
// it remain.
SQRefCounted::~SQRefCounted() {
  if (_weakref) {
    _weakref->_obj._type = OT_NULL;
    _weakref->_obj._unVal.raw = 0;
    _weakref = nullptr;
  }
}

// The first call makes the weak reference and later ones return the same one, so all weak
// references to one object are equal by identity. A new one has a count of zero until the caller
// puts it in a handle.
SQWeakRef *SQRefCounted::GetWeakRef(SQSharedState *ss, SQObjectType type) {
  if (!_weakref) {
    // Counted against the bound: a script may make one for each of its objects.
    _weakref = new (SQStateAlloc(ss, sizeof(SQWeakRef))) SQWeakRef();
    _weakref->_ss = ss;
    _weakref->_obj._type = type;
    _weakref->_obj._unVal.raw = 0;
    // Stored without adding a reference, which is what keeps the link weak.
    _weakref->_obj._unVal.pRefCounted = this;
  }
  return _weakref;
}

void SQWeakRef::Release() {
  // If the object is still alive it forgets this weak reference, and its next GetWeakRef makes a
  // new one. If it has died, _obj is null and nothing is touched.
  if (ISREFCOUNTED(_obj._type)) _obj._unVal.pRefCounted->_weakref = nullptr;
  SQSharedState *ss = _ss;
  this->~SQWeakRef();
  SQStateFree(ss, this, sizeof(SQWeakRef));
}

// Links the object in at the head of the chain. It must not be linked already, since its old
// neighbours are not updated.
void SQCollectable::AddToChain(SQSharedState *ss) {
  _sharedstate = ss;
  _prev = nullptr;
  _next = ss->_gc_chain;
  if (_next) _next->_prev = this;
  ss->_gc_chain = this;
}

// A second call does nothing, because the first clears _sharedstate. Code that needs the shared
// state afterwards must save it beforehand.
void SQCollectable::RemoveFromChain() {
  if (!_sharedstate) return;
  if (_prev) _prev->_next = _next;
  else if (_sharedstate->_gc_chain == this) _sharedstate->_gc_chain = _next;
  if (_next) _next->_prev = _prev;
  _next = _prev = nullptr;
  _sharedstate = nullptr;
}

// A size of zero asks for one byte, since malloc(0) may return null and look like a failure.
void *sq_vm_malloc(SQUnsignedInteger size) { return malloc(size ? size : 1); }
void sq_vm_free(void *p, SQUnsignedInteger) { free(p); }

SQClosure *SQClosure::Create(SQSharedState *ss, SQFunctionProto *fp) {
  SQClosure *c = SQNewObject<SQClosure>(ss);
  c->_function = SQObjectPtr(fp);
  try {
    c->_outervalues.resize(fp->_outervalues.size());
  } catch (...) {
    // The closure is not yet linked by AddToChain below, so it is destroyed and its memory
    // returned by hand.
    c->~SQClosure();
    SQStateFree(ss, c, sizeof(SQClosure));
    throw;
  }
  c->AddToChain(ss);
  return c;
}

SQClosure *SQClosure::Clone() {
  // The copies are made first: running out of memory leaves nothing half made.
  decltype(_outervalues) outers(_outervalues);
  decltype(_defaultparams) defaults(_defaultparams);
  SQClosure *c = Create(_sharedstate, Proto());
  c->_env = _env;
  c->_root = _root;
  c->_base = _base;
  // _base is a plain pointer, so its reference is counted by hand; the destructor or Finalize
  // drops it.
  if (_base) _base->_uiRef++;
  c->_outervalues.swap(outers);
  c->_defaultparams.swap(defaults);
  return c;
}

SQClosure::~SQClosure() {
  if (_base) {
    SQClass *b = _base;
    _base = nullptr;
    // The temporary handle raises the count, sq_release_raw lowers it and the handle's destructor
    // lowers it again. A count of 1 goes to 2, 1 and then 0, which releases the class.
    sq_release_raw(SQObjectPtr(b));
  }
}

void SQClosure::Release() { SQDeleteCollectable(this); }

void SQClosure::Mark(SQCollectable **worklist) {
  for (auto &o : _outervalues) GCMarkValue(o, worklist);
  for (auto &o : _defaultparams) GCMarkValue(o, worklist);
  if (_base) GCMarkObject(_base, worklist);
}

void SQClosure::Finalize() {
  // The references move into locals first, so the closure is already empty when their release runs
  // other code. The locals share the members' allocators, as swap requires.
  decltype(_outervalues) a(_outervalues.get_allocator()), b(_defaultparams.get_allocator());
  a.swap(_outervalues);
  b.swap(_defaultparams);
  if (_base) {
    SQClass *bc = _base;
    _base = nullptr;
    if (--bc->_uiRef == 0) SQReleaseObject(bc);
  }
}

SQNativeClosure *SQNativeClosure::Clone() {
  // The copies are made first: running out of memory leaves nothing half made.
  decltype(_outervalues) outers(_outervalues);
  decltype(_typecheck) typecheck(_typecheck);
  SQNativeClosure *c = Create(_sharedstate, _function, 0);
  c->_outervalues.swap(outers);
  c->_typecheck.swap(typecheck);
  c->_nparamscheck = _nparamscheck;
  c->_intrinsic = _intrinsic;
  c->_name = _name;
  c->_env = _env;
  return c;
}

void SQNativeClosure::Mark(SQCollectable **worklist) {
  for (auto &o : _outervalues) GCMarkValue(o, worklist);
}

void SQNativeClosure::Finalize() {
  decltype(_outervalues) a(_outervalues.get_allocator());
  a.swap(_outervalues);
}

SQUserData *SQUserData::Create(SQSharedState *ss, SQInteger size) {
  void *mem = SQStateAlloc(ss, sizeof(SQUserData) + (size_t)size);
  SQUserData *u = new (mem) SQUserData();
  u->_size = size;
  memset(u->Data(), 0, (size_t)size);
  u->AddToChain(ss);
  return u;
}

void SQUserData::Release() {
  if (_hook) {
    // The hook is cleared before it is called so that it cannot run twice, and it runs while the
    // data is still whole.
    SQRELEASEHOOK h = _hook;
    _hook = nullptr;
    h(Data(), _size);
  }
  // Both values are saved because RemoveFromChain clears _sharedstate and the destructor ends the
  // object's fields.
  SQSharedState *ss = _sharedstate;
  SQInteger size = _size;
  RemoveFromChain();
  FinalizeDelegate();
  this->~SQUserData();
  SQStateFree(ss, this, sizeof(SQUserData) + (size_t)size);
}

SQFunctionProto::SQFunctionProto(SQSharedState *ss)
    : _instructions(SQStateAllocator<SQInstr>(ss)),
      _literals(SQStateAllocator<SQObjectPtr>(ss)),
      _functions(SQStateAllocator<SQObjectPtr>(ss)),
      _outervalues(SQStateAllocator<SQOuterVarInfo>(ss)),
      _parameters(SQStateAllocator<SQObjectPtr>(ss)),
      _localvarinfos(SQStateAllocator<SQLocalVarInfo>(ss)),
      _lineinfos(SQStateAllocator<SQLineInfo>(ss)),
      _hints(SQStateAllocator<MemberCache>(ss)) {}

// Remembers the state and the amount charged, so that the destructor gives back exactly what was
// taken.
void SQFunctionProto::Count(SQSharedState *ss) {
  ss->TakeMemory(sizeof(*this));
  _countedin = ss;
  _counted = sizeof(*this);
}

SQFunctionProto::~SQFunctionProto() {
  if (_countedin) _countedin->GiveMemory(_counted);
}

// The line of the statement that the instruction at op belongs to; op is where execution
// goes on (the instruction after the current one). Statements that emitted no code share
// their position with the next, and the search settles on the earliest entry before op.
SQInteger SQFunctionProto::GetLine(SQInteger op) const {
  const SQInteger n = (SQInteger)_lineinfos.size();
  if (n == 0) return _firstline;
  SQInteger low = 0, high = n - 1, mid = 0;
  while (low <= high) {
    mid = low + ((high - low) >> 1);
    const SQInteger curop = _lineinfos[mid].op;
    if (curop > op) {
      high = mid - 1;
    } else if (curop < op) {
      // With entries at ops 0, 4, 4 and 9, op 6 stops at the second 4, because the next entry is
      // at 9. Op 4 matches an entry exactly, and the loop below steps back to the one at 0.
      if (mid < n - 1 && _lineinfos[mid + 1].op >= op) break;
      low = mid + 1;
    } else {
      break;
    }
  }
  while (mid > 0 && _lineinfos[mid].op >= op) mid--;
  return _lineinfos[mid].line;
}
