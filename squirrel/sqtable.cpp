// Hash tables: lookup, insertion, removal, iteration and delegation.
#include "sqtable.h"
#include "sqstring.h"
#include "sqstate.h"
#include "sqgc.h"

// Smallest bucket array; tables grow by doubling.
static const SQInteger kMinTableBuckets = 4;

SQHash HashKey(const SQObject &key) {
  switch (sq_type(key)) {
    case OT_STRING: return _string(key)->_hash;
    case OT_INTEGER:
    case OT_BOOL: {
      SQUnsignedInteger x = (SQUnsignedInteger)_integer(key);
      x ^= x >> 33;
      x *= 0xff51afd7ed558ccdULL;
      x ^= x >> 33;
      return x;
    }
    default: {
      SQUnsignedInteger x = (SQUnsignedInteger)_rawval(key);
      return (x >> 3) ^ (x >> 17) ^ (x * 2654435761ULL);
    }
  }
}

bool SQDelegable::SetDelegate(SQTable *t) {
  // A delegate chain that loops back to its owner would make every lookup spin forever.
  for (SQTable *p = t; p; p = p->_delegate)
    if (p == (SQTable *)this) return false;
  if (t) t->_uiRef++;
  SQTable *old = _delegate;
  _delegate = t;
  if (old) sq_release_raw(SQObjectPtr(old));
  return true;
}

void SQDelegable::MarkDelegate(SQCollectable **worklist) {
  if (_delegate) GCMarkObject(_delegate, worklist);
}

void SQDelegable::FinalizeDelegate() {
  if (_delegate) {
    SQTable *d = _delegate;
    _delegate = nullptr;
    if (--d->_uiRef == 0) SQReleaseObject(d);
  }
}

SQTable *SQTable::Create(SQSharedState *ss, SQInteger initialcapacity) {
  SQTable *t = new SQTable();
  SQInteger cap = kMinTableBuckets;
  while (cap < initialcapacity) cap <<= 1;
  t->_buckets.assign(cap, -1);
  t->_nodes.reserve(cap);
  t->AddToChain(ss);
  return t;
}

SQTable::~SQTable() { FinalizeDelegate(); }

void SQTable::Release() {
  RemoveFromChain();
  delete this;
}

SQInteger SQTable::FindNode(const SQObject &key, SQHash h) const {
  SQInteger i = _buckets[h & (_buckets.size() - 1)];
  while (i >= 0) {
    const Node &n = _nodes[i];
    if (SQRawEqual(n.key, key)) return i;
    i = n.next;
  }
  return -1;
}

bool SQTable::Get(const SQObject &key, SQObjectPtr &val) const {
  SQInteger i = FindNode(key, HashKey(key));
  if (i < 0) return false;
  val = _nodes[i].val;
  return true;
}

SQObjectPtr *SQTable::GetPtr(const SQObject &key) {
  SQInteger i = FindNode(key, HashKey(key));
  return i < 0 ? nullptr : &_nodes[i].val;
}

bool SQTable::Set(const SQObject &key, const SQObject &val) {
  SQInteger i = FindNode(key, HashKey(key));
  if (i < 0) return false;
  _nodes[i].val = val;
  return true;
}

void SQTable::NewSlot(const SQObject &key, const SQObject &val) {
  SQHash h = HashKey(key);
  SQInteger i = FindNode(key, h);
  if (i >= 0) {
    _nodes[i].val = val;
    return;
  }
  if ((SQInteger)_nodes.size() >= (SQInteger)_buckets.size()) {
    SQInteger cap = (SQInteger)_buckets.size();
    // Compact in place when at least half the nodes are holes; otherwise grow.
    Rebuild(_count * 2 <= cap ? cap : cap * 2);
  }
  SQInteger b = h & (_buckets.size() - 1);
  _nodes.push_back(Node{SQObjectPtr(key), SQObjectPtr(val), _buckets[b]});
  _buckets[b] = (SQInteger)_nodes.size() - 1;
  _count++;
}

void SQTable::Rebuild(SQInteger capacity) {
  std::vector<Node> old;
  old.swap(_nodes);
  _nodes.reserve(capacity);
  _buckets.assign(capacity, -1);
  for (Node &n : old) {
    if (sq_type(n.key) == OT_NULL) continue;
    SQInteger b = HashKey(n.key) & (capacity - 1);
    _nodes.push_back(Node{std::move(n.key), std::move(n.val), _buckets[b]});
    _buckets[b] = (SQInteger)_nodes.size() - 1;
  }
}

bool SQTable::Remove(const SQObject &key) {
  SQHash h = HashKey(key);
  SQInteger *link = &_buckets[h & (_buckets.size() - 1)];
  while (*link >= 0) {
    Node &n = _nodes[*link];
    if (SQRawEqual(n.key, key)) {
      *link = n.next;
      n.next = -1;
      SQObjectPtr k = std::move(n.key), v = std::move(n.val);
      _count--;
      return true;
    }
    link = &n.next;
  }
  return false;
}

SQInteger SQTable::Next(SQInteger it, SQObjectPtr &outkey, SQObjectPtr &outval) const {
  for (SQInteger i = it; i < (SQInteger)_nodes.size(); i++) {
    if (sq_type(_nodes[i].key) == OT_NULL) continue;
    outkey = _nodes[i].key;
    outval = _nodes[i].val;
    return i + 1;
  }
  return -1;
}

SQTable *SQTable::Clone() {
  SQTable *t = Create(_sharedstate, _count);
  for (const Node &n : _nodes)
    if (sq_type(n.key) != OT_NULL) t->NewSlot(n.key, n.val);
  t->SetDelegate(_delegate);
  return t;
}

void SQTable::Clear() {
  std::vector<Node> old;
  old.swap(_nodes);
  _buckets.assign(kMinTableBuckets, -1);
  _count = 0;
}

void SQTable::Mark(SQCollectable **worklist) {
  for (Node &n : _nodes) {
    GCMarkValue(n.key, worklist);
    GCMarkValue(n.val, worklist);
  }
  MarkDelegate(worklist);
}

void SQTable::Finalize() {
  Clear();
  FinalizeDelegate();
}
