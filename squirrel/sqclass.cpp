// Classes and instances: member tables, inheritance, attributes, instantiation and release hooks.
#include "sqclass.h"
#include "sqstate.h"
#include "sqclosure.h"
#include "sqgc.h"

SQClass *SQClass::Create(SQSharedState *ss, SQClass *base) {
  SQClass *c = SQNewObject<SQClass>(ss);
  try {
    Inherit(ss, c, base);
  } catch (...) {
    // Out of memory: what the class took so far goes with it.
    c->~SQClass();
    SQStateFree(ss, c, sizeof(SQClass));
    throw;
  }
  // The class joins the chain after its member table: the collector meets the class first, and
  // the table goes with it uncounted.
  c->AddToChain(ss);
  c->_layout = ++ss->_lastclasslayout;
  return c;
}

// The base's members, or an empty member table.
void SQClass::Inherit(SQSharedState *ss, SQClass *c, SQClass *base) {
  if (base) {
    c->_base = base;
    base->_uiRef++;
    c->_defaultvalues = base->_defaultvalues;
    c->_methods = base->_methods;
    for (int i = 0; i < MT_LAST; i++) c->_metamethods[i] = base->_metamethods[i];
    c->_constructor = base->_constructor;
    // A derived class answers to its base's type tag until it is given its own, so native
    // code recognises script classes that extend bound classes.
    c->_typetag = base->_typetag;
    c->_udsize = base->_udsize;
    c->_hook = base->_hook;
    c->_members = base->_members->Clone();
  } else {
    c->_members = SQTable::Create(ss, 0);
  }
  c->_members->_uiRef++;
}

SQClass::~SQClass() { Finalize(); }

void SQClass::Release() { SQDeleteCollectable(this); }

void SQClass::Mark(SQCollectable **worklist) {
  if (_base) GCMarkObject(_base, worklist);
  if (_members) GCMarkObject(_members, worklist);
  for (auto &m : _defaultvalues) {
    GCMarkValue(m.val, worklist);
    GCMarkValue(m.attrs, worklist);
  }
  for (auto &m : _methods) {
    GCMarkValue(m.val, worklist);
    GCMarkValue(m.attrs, worklist);
  }
  for (auto &m : _metamethods) GCMarkValue(m, worklist);
  GCMarkValue(_attributes, worklist);
  GCMarkValue(_constructor, worklist);
}

void SQClass::Finalize() {
  _layout = ~(uint64_t)0;  // matches no cached layout
  decltype(_defaultvalues) a(_defaultvalues.get_allocator()), b(_methods.get_allocator());
  a.swap(_defaultvalues);
  b.swap(_methods);
  for (auto &m : _metamethods) m.Null();
  _attributes.Null();
  _constructor.Null();
  if (_members) {
    SQTable *m = _members;
    _members = nullptr;
    if (--m->_uiRef == 0) SQReleaseObject(m);
  }
  if (_base) {
    SQClass *b2 = _base;
    _base = nullptr;
    if (--b2->_uiRef == 0) SQReleaseObject(b2);
  }
}

static bool IsFunction(const SQObject &o) {
  return sq_type(o) == OT_CLOSURE || sq_type(o) == OT_NATIVECLOSURE;
}

bool SQClass::NewSlot(SQSharedState *ss, const SQObject &key, const SQObject &val, bool isstatic) {
  SQObjectPtr v(val);
  // Once instantiated, a class takes only methods and static members: its instances' layout
  // (and every field's default) is fixed.
  if (_locked && !IsFunction(v) && !isstatic) return false;
  // A method keeps the base class it reaches through `base`, never its own class: a class and
  // its methods make no cycle, so a class goes when its last reference does.
  if (sq_type(v) == OT_CLOSURE && !_closure(v)->_base && _base) {
    _closure(v)->_base = _base;
    _base->_uiRef++;
  }
  SQObjectPtr enc;
  bool exists = _members->Get(key, enc);
  if (sq_type(key) == OT_STRING) {
    SQInteger mm = ss->GetMetaMethodIdxByName(key);
    // Metamethods are kept apart from the members: iterating or indexing a class never sees them.
    if (mm >= 0 && IsFunction(v)) {
      _metamethods[mm] = v;
      return true;
    }
    if (SQRawEqual(key, ss->_constructorstr)) _constructor = v;
  }
  if (exists) {
    SQInteger idx = MemberIndex(_integer(enc));
    if (MemberKind(_integer(enc)) == MEMBER_FIELD) {
      if (IsFunction(v) || isstatic) {
        // A field redefined as a method or static moves to the shared members.
        _methods.push_back(SQClassMember{v, _defaultvalues[idx].attrs});
        _members->NewSlot(key, SQObjectPtr(MemberEncode((SQInteger)_methods.size() - 1, MEMBER_METHOD)));
        _layout = ++ss->_lastclasslayout;
      } else {
        _defaultvalues[idx].val = v;
      }
    } else {
      _methods[idx].val = v;
    }
    return true;
  }
  if (IsFunction(v) || isstatic) {
    _methods.push_back(SQClassMember{v, SQObjectPtr()});
    _members->NewSlot(key, SQObjectPtr(MemberEncode((SQInteger)_methods.size() - 1, MEMBER_METHOD)));
    _layout = ++ss->_lastclasslayout;
    return true;
  }
  _defaultvalues.push_back(SQClassMember{v, SQObjectPtr()});
  _members->NewSlot(key, SQObjectPtr(MemberEncode((SQInteger)_defaultvalues.size() - 1, MEMBER_FIELD)));
  _layout = ++ss->_lastclasslayout;
  return true;
}

bool SQClass::Get(const SQObject &key, SQObjectPtr &val) {
  SQObjectPtr enc;
  if (!_members->Get(key, enc)) return false;
  SQInteger idx = MemberIndex(_integer(enc));
  val = MemberKind(_integer(enc)) == MEMBER_FIELD ? _defaultvalues[idx].val : _methods[idx].val;
  return true;
}

bool SQClass::SetAttributes(const SQObject &key, const SQObject &val) {
  SQObjectPtr enc;
  if (sq_type(key) == OT_NULL) {
    _attributes = val;
    return true;
  }
  if (!_members->Get(key, enc)) return false;
  SQInteger idx = MemberIndex(_integer(enc));
  if (MemberKind(_integer(enc)) == MEMBER_FIELD) _defaultvalues[idx].attrs = val;
  else _methods[idx].attrs = val;
  return true;
}

bool SQClass::GetAttributes(const SQObject &key, SQObjectPtr &outval) {
  SQObjectPtr enc;
  if (sq_type(key) == OT_NULL) {
    outval = _attributes;
    return true;
  }
  if (!_members->Get(key, enc)) return false;
  SQInteger idx = MemberIndex(_integer(enc));
  outval = MemberKind(_integer(enc)) == MEMBER_FIELD ? _defaultvalues[idx].attrs : _methods[idx].attrs;
  return true;
}

SQInteger SQClass::Next(SQInteger it, SQObjectPtr &outkey, SQObjectPtr &outval) {
  SQObjectPtr enc;
  SQInteger n = _members->Next(it, outkey, enc);
  if (n < 0) return -1;
  SQInteger idx = MemberIndex(_integer(enc));
  outval = MemberKind(_integer(enc)) == MEMBER_FIELD ? _defaultvalues[idx].val : _methods[idx].val;
  return n;
}

SQInstance *SQClass::CreateInstance() {
  // An instance fixes the layout of its class and of every class it derives from.
  for (SQClass *c = this; c && !c->_locked; c = c->_base) c->_locked = true;
  return SQInstance::Create(_sharedstate, this);
}

SQInstance *SQInstance::Create(SQSharedState *ss, SQClass *c) {
  size_t nfields = c->_defaultvalues.size();
  size_t udsize = c->_udsize > 0 ? (size_t)c->_udsize : 0;
  void *mem = SQStateAlloc(ss, sizeof(SQInstance) + nfields * sizeof(SQObjectPtr) + udsize);
  SQInstance *inst = new (mem) SQInstance();
  inst->_class = c;
  c->_uiRef++;
  SQObjectPtr *fields = reinterpret_cast<SQObjectPtr *>(inst + 1);
  for (size_t i = 0; i < nfields; i++) new (&fields[i]) SQObjectPtr(c->_defaultvalues[i].val);
  inst->_nvalues = (uint32_t)nfields;
  inst->_memsize = (uint32_t)udsize;
  if (udsize > 0) {
    memset(inst->UdBuffer(), 0, udsize);
    inst->_userpointer = inst->UdBuffer();
  }
  inst->_hook = c->_hook;
  inst->AddToChain(ss);
  return inst;
}

SQInstance *SQInstance::Clone(SQSharedState *ss) {
  SQInstance *n = Create(ss, _class);
  SQFieldValues from = Values(), to = n->Values();
  for (size_t i = 0; i < from.size() && i < to.size(); i++) to[i] = from[i];
  if (_memsize && n->_memsize) memcpy(n->UdBuffer(), UdBuffer(), _memsize < n->_memsize ? _memsize : n->_memsize);
  return n;
}

bool SQInstance::Get(const SQObject &key, SQObjectPtr &val) {
  SQObjectPtr enc;
  if (!_class || !_class->_members->Get(key, enc)) return false;
  SQInteger idx = MemberIndex(_integer(enc));
  val = MemberKind(_integer(enc)) == MEMBER_FIELD ? Values()[idx] : _class->_methods[idx].val;
  return true;
}

bool SQInstance::Set(const SQObject &key, const SQObject &val) {
  SQObjectPtr enc;
  if (!_class || !_class->_members->Get(key, enc)) return false;
  if (MemberKind(_integer(enc)) != MEMBER_FIELD) return false;
  Values()[MemberIndex(_integer(enc))] = val;
  return true;
}

bool SQInstance::InstanceOf(SQClass *c) const {
  // The bases looked at past the first are charged to the running call, a pointer followed
  // each: SQ_WORK_MOVED_ELEMENTS_PER_TICK of them a tick.
  SQInteger n = 0;
  bool found = false;
  for (SQClass *p = _class; p && !found; p = p->_base, n++) found = p == c;
  if (n > 1) _sharedstate->_ticks -= (n - 2) / SQ_WORK_MOVED_ELEMENTS_PER_TICK + 1;
  return found;
}

void SQInstance::RunReleaseHook() {
  if (_hook) {
    SQRELEASEHOOK h = _hook;
    _hook = nullptr;
    h(_userpointer, _memsize);
  }
}

SQInstance::~SQInstance() {
  RunReleaseHook();
  Finalize();
  for (auto &v : Values()) v.~SQObjectPtr();
}

void SQInstance::Release() {
  SQSharedState *ss = _sharedstate;
  size_t bytes = AllocSize();
  RemoveFromChain();
  this->~SQInstance();
  SQStateFree(ss, this, bytes);
}

void SQInstance::Mark(SQCollectable **worklist) {
  if (_class) GCMarkObject(_class, worklist);
  for (auto &v : Values()) GCMarkValue(v, worklist);
  MarkDelegate(worklist);
}

void SQInstance::Finalize() {
  RunReleaseHook();
  for (auto &v : Values()) v.Null();
  FinalizeDelegate();
  if (_class) {
    SQClass *c = _class;
    _class = nullptr;
    if (--c->_uiRef == 0) SQReleaseObject(c);
  }
}
