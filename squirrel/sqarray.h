// Arrays: a growable vector of values.
#pragma once
#include "sqobject.h"
#include "sqgc.h"
#include "sqstate.h"
#include <vector>

// Most elements an array may be created or resized to in one step.
static const SQInteger kMaxArraySize = (SQInteger)1 << 24;

struct SQArray : SQCollectable {
  SQValueVector _values;
  explicit SQArray(SQSharedState *ss) : _values(SQStateAllocator<SQObjectPtr>(ss)) {}
  static SQArray *Create(SQSharedState *ss, SQInteger size) {
    SQArray *a = new (SQStateAlloc(ss, sizeof(SQArray))) SQArray(ss);
    try {
      a->_values.resize(size);
    } catch (...) {
      // Past the memory bound: the empty array goes again.
      a->~SQArray();
      SQStateFree(ss, a, sizeof(SQArray));
      throw;
    }
    a->AddToChain(ss);
    return a;
  }
  SQInteger Size() const { return (SQInteger)_values.size(); }
  bool Get(SQInteger i, SQObjectPtr &out) const {
    if (i < 0 || i >= Size()) return false;
    out = SQRealValue(_values[i]);
    return true;
  }
  bool Set(SQInteger i, const SQObject &v) {
    if (i < 0 || i >= Size()) return false;
    _values[i] = v;
    return true;
  }
  // An array that starts growing gets room for four at once (most pushed arrays stay short).
  void Append(const SQObject &v) {
    if (_values.capacity() == 0) _values.reserve(4);
    _values.push_back(SQObjectPtr(v));
  }
  SQArray *Clone() {
    SQArray *a = Create(_sharedstate, 0);
    a->_values = _values;
    return a;
  }
  void Release() override { SQDeleteCollectable(this); }
  void Mark(SQCollectable **worklist) override {
    for (auto &v : _values) GCMarkValue(v, worklist);
  }
  void Finalize() override {
    SQValueVector old(_values.get_allocator());
    old.swap(_values);
  }
  SQObjectType GetType() override { return OT_ARRAY; }
};

// Resizes the array `arr` to size, new values set to fill, charging the values made or let go to
// v's running call a part at a time (false: the call must stop; the array keeps the length it
// reached). Defined with the arrays' methods.
bool SQArrayResizeCharged(HSQUIRRELVM v, const SQObjectPtr &arr, SQInteger size, const SQObjectPtr &fill);
