// Object model core: reference-counted values, the counted handle SQObjectPtr and the collectable base.
#pragma once
#include "squirrel.h"
#include <cstring>
#include <cstdint>
#include <new>
#include <utility>

struct SQSharedState;
struct SQObjectPtr;

#define sq_rawtype(o) ((o)._type)
#define is_refcounted(o) (((o)._type) & SQOBJECT_REF_COUNTED)

// Base of every counted object. A weak reference, once made, is cached here so that the
// object can null it when it dies.
struct SQRefCounted {
  // Thirty-two bits are more references than memory can hold; the collector's mark of a
  // collectable object fills the room beside the count, so every object is a word smaller.
  uint32_t _uiRef = 0;
  bool _marked = false;
  // Found unreachable once while something outside the script's objects still held it (a
  // captured variable of a running function that no closure uses any more): collections
  // no longer count it.
  bool _gcuncounted = false;
  SQWeakRef *_weakref = nullptr;
  virtual ~SQRefCounted();
  // Destroys the object; called when the count drops to zero.
  virtual void Release() = 0;
  SQWeakRef *GetWeakRef(SQSharedState *ss, SQObjectType type);
};

// Objects that may take part in reference cycles: linked into the shared state's chain so
// the cycle collector can visit them.
struct SQCollectable : SQRefCounted {
  SQCollectable *_next = nullptr;
  SQCollectable *_prev = nullptr;
  SQSharedState *_sharedstate = nullptr;
  void AddToChain(SQSharedState *ss);
  void RemoveFromChain();
  // Marks every object reachable from this one.
  virtual void Mark(SQCollectable **worklist) = 0;
  // Drops every reference this object holds (breaks cycles before the chain is released).
  virtual void Finalize() = 0;
  virtual SQObjectType GetType() = 0;
};

inline void sq_addref_raw(const SQObject &o) {
  if (is_refcounted(o)) o._unVal.pRefCounted->_uiRef++;
}
// Destroys an object whose count reached zero. Releases that cascade (a long chain of tables)
// are queued past a small depth instead of recursing, so no structure can exhaust the C stack.
void SQReleaseObject(SQRefCounted *r);
inline void sq_release_raw(const SQObject &o) {
  if (is_refcounted(o)) {
    SQRefCounted *r = o._unVal.pRefCounted;
    if (--r->_uiRef == 0) SQReleaseObject(r);
  }
}

// A counted handle: copying adds a reference, destroying drops it.
struct SQObjectPtr : public SQObject {
  SQObjectPtr() { _type = OT_NULL; _unVal.raw = 0; }
  SQObjectPtr(const SQObjectPtr &o) : SQObject(o) { sq_addref_raw(*this); }
  SQObjectPtr(const SQObject &o) : SQObject(o) { sq_addref_raw(*this); }
  SQObjectPtr(SQObjectPtr &&o) noexcept : SQObject(o) { o._type = OT_NULL; o._unVal.raw = 0; }
  SQObjectPtr(SQInteger n) { _type = OT_INTEGER; _unVal.raw = 0; _unVal.nInteger = n; }
  SQObjectPtr(int n) : SQObjectPtr((SQInteger)n) {}
  SQObjectPtr(SQFloat f) { _type = OT_FLOAT; _unVal.raw = 0; _unVal.fFloat = f; }
  explicit SQObjectPtr(bool b) { _type = OT_BOOL; _unVal.raw = 0; _unVal.nInteger = b ? 1 : 0; }
  explicit SQObjectPtr(SQUserPointer p) { _type = OT_USERPOINTER; _unVal.raw = 0; _unVal.pUserPointer = p; }
  SQObjectPtr(SQObjectType t, SQRefCounted *r) { _type = t; _unVal.raw = 0; _unVal.pRefCounted = r; sq_addref_raw(*this); }
  SQObjectPtr(SQTable *x);
  SQObjectPtr(SQArray *x);
  SQObjectPtr(SQString *x);
  SQObjectPtr(SQClosure *x);
  SQObjectPtr(SQNativeClosure *x);
  SQObjectPtr(SQGenerator *x);
  SQObjectPtr(SQUserData *x);
  SQObjectPtr(SQFunctionProto *x);
  SQObjectPtr(SQVM *x);
  SQObjectPtr(SQClass *x);
  SQObjectPtr(SQInstance *x);
  SQObjectPtr(SQWeakRef *x);
  SQObjectPtr(SQOuter *x);
  ~SQObjectPtr() { sq_release_raw(*this); }
  SQObjectPtr &operator=(const SQObjectPtr &o) {
    SQObject old = *this;
    _type = o._type; _unVal = o._unVal;
    sq_addref_raw(*this);
    sq_release_raw(old);
    return *this;
  }
  SQObjectPtr &operator=(const SQObject &o) {
    SQObject old = *this;
    _type = o._type; _unVal = o._unVal;
    sq_addref_raw(*this);
    sq_release_raw(old);
    return *this;
  }
  SQObjectPtr &operator=(SQObjectPtr &&o) noexcept {
    if (this != &o) {
      SQObject old = *this;
      _type = o._type; _unVal = o._unVal;
      o._type = OT_NULL; o._unVal.raw = 0;
      sq_release_raw(old);
    }
    return *this;
  }
  SQObjectPtr &operator=(SQInteger n) { Null(); _type = OT_INTEGER; _unVal.nInteger = n; return *this; }
  SQObjectPtr &operator=(SQFloat f) { Null(); _type = OT_FLOAT; _unVal.raw = 0; _unVal.fFloat = f; return *this; }
  void Null() {
    SQObject old = *this;
    _type = OT_NULL; _unVal.raw = 0;
    sq_release_raw(old);
  }
};

inline SQObjectPtr SQBoolObj(bool b) { return SQObjectPtr(b); }

// dst = o, inline, for the interpreter's hot paths (o is read before the old value goes).
[[gnu::always_inline]] inline void SQAssign(SQObjectPtr &dst, const SQObject &o) {
  SQObject old = dst;
  dst._type = o._type;
  dst._unVal = o._unVal;
  sq_addref_raw(dst);
  sq_release_raw(old);
}

extern const SQObjectPtr _null_;


#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _string(o) ((o)._unVal.pString)
#define _table(o) ((o)._unVal.pTable)
#define _array(o) ((o)._unVal.pArray)
#define _closure(o) ((o)._unVal.pClosure)
#define _nativeclosure(o) ((o)._unVal.pNativeClosure)
#define _generator(o) ((o)._unVal.pGenerator)
#define _userdata(o) ((o)._unVal.pUserData)
#define _userpointer(o) ((o)._unVal.pUserPointer)
#define _funcproto(o) ((o)._unVal.pFunctionProto)
#define _thread(o) ((o)._unVal.pThread)
#define _class(o) ((o)._unVal.pClass)
#define _instance(o) ((o)._unVal.pInstance)
#define _weakref(o) ((o)._unVal.pWeakRef)
#define _outer(o) ((o)._unVal.pOuter)
#define _refcounted(o) ((o)._unVal.pRefCounted)
#define _rawval(o) ((o)._unVal.raw)
#define sq_isnumber(o) ((o)._type & SQOBJECT_NUMERIC)
#define tofloat(o) ((sq_type(o) == OT_INTEGER) ? (SQFloat)_integer(o) : _float(o))
// Float to integer truncating toward zero; out-of-range values saturate and NaN gives 0, where a
// plain cast would be undefined.
// A float that is not a number or lies outside the integers gives the most negative integer,
// as the processor's own conversion does.
inline SQInteger SQFloatToInt(SQFloat f) {
  if (!(f == f) || f >= 9.2233720368547758e18f || f < -9.2233720368547758e18f) return INT64_MIN;
  return (SQInteger)f;
}
#define tointeger(o) ((sq_type(o) == OT_FLOAT) ? SQFloatToInt(_float(o)) : _integer(o))

// A weak reference: does not keep its object alive; the object nulls it on destruction.
struct SQWeakRef : SQRefCounted {
  SQObject _obj;
  SQSharedState *_ss = nullptr;  // whose memory it takes
  void Release() override;
};

// A weak reference read out of a container stands for the object it points to (null once that
// object is gone).
inline const SQObject &SQRealValue(const SQObject &o) {
  return sq_type(o) == OT_WEAKREF ? ((const SQWeakRef *)o._unVal.pWeakRef)->_obj : o;
}

// Truth rule shared by the VM and the API: null, false, 0 and 0.0 are false.
inline bool SQIsFalse(const SQObject &o) {
  switch (sq_type(o)) {
    case OT_NULL: return true;
    case OT_BOOL:
    case OT_INTEGER: return _integer(o) == 0;
    case OT_FLOAT: return _float(o) == 0.0f;
    default: return false;
  }
}

const SQChar *GetTypeName(SQObjectType t);
const SQChar *GetTypeName(const SQObject &o);
// Identity equality used by table keys and the equality operator for non-numbers.
inline bool SQRawEqual(const SQObject &a, const SQObject &b) {
  return sq_type(a) == sq_type(b) && _rawval(a) == _rawval(b);
}
void *sq_vm_malloc(SQUnsignedInteger size);

void sq_vm_free(void *p, SQUnsignedInteger size);
