// Hash tables: lookup, insertion, removal, iteration and delegation.
#include "sqtable.h"
#include "sqstring.h"
#include "sqstate.h"
#include "sqgc.h"

// Smallest node array; tables grow by doubling when three quarters are used and shrink by half
// when a quarter or less is.
static const SQInteger kMinTableNodes = 4;
// What moving one key costs when a table is rebuilt, in ticks (see Rehash).
static const SQInteger kRehashMoveTicks = 16;

bool SQDelegable::SetDelegate(SQTable *t, bool *toolong) {
  // A delegate chain that loops back to its owner would make every lookup spin forever. The
  // check walks at most kMaxDelegateChain links and refuses longer chains, so it stays cheap
  // and no cycle can hide beyond the part it walked.
  SQInteger n = 0;
  for (SQTable *p = t; p; p = p->_delegate) {
    if (p == (SQTable *)this) return false;
    if (++n > kMaxDelegateChain) {
      if (toolong) *toolong = true;
      return false;
    }
  }
  if (t) t->_uiRef++;
  SQTable *old = _delegate;
  _delegate = t;
  if (old && --old->_uiRef == 0) SQReleaseObject(old);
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

void SQTable::Nodes::Allocate(SQSharedState *ss, size_t size, const Nodes *from) {
  Node *p;
  if (from) {
    // A copy (a table cloned): its room counted, each node charged as a value moved (its key and
    // value copied, their references taken), which is what it costs.
    {
      SQPrepaid counted(ss);
      p = static_cast<Node *>(SQStateAlloc(ss, size * sizeof(Node)));
    }
    ss->ChargeMovedValues(size);
  } else {
    p = static_cast<Node *>(SQStateAlloc(ss, size * sizeof(Node)));
  }
  for (size_t i = 0; i < size; i++) {
    if (from) new (&p[i]) Node(from->_p[i]);
    else new (&p[i]) Node();
  }
  Free();
  _p = p;
  _n = size;
  _ss = ss;
}

void SQTable::Nodes::Free() {
  if (!_p) return;
  // Values released here may run hooks that reach this table: it is emptied first.
  Node *p = _p;
  size_t n = _n;
  _p = nullptr;
  _n = 0;
  for (size_t i = 0; i < n; i++) p[i].~Node();
  SQStateFree(_ss, p, n * sizeof(Node));
}

SQTable *SQTable::Create(SQSharedState *ss, SQInteger initialcapacity) {
  SQTable *t = SQNewObject<SQTable>(ss);
  SQInteger size = kMinTableNodes;
  while (initialcapacity > size) size <<= 1;
  t->AddToChain(ss);
  // A new table has no nodes to give back: they are made in place.
  try {
    t->_nodes.Allocate(ss, (size_t)size);
  } catch (...) {
    t->Release();  // past the memory bound: the empty table goes again
    throw;
  }
  t->_firstfree = size - 1;
  return t;
}

SQTable::~SQTable() { FinalizeDelegate(); }

void SQTable::Release() { SQDeleteCollectable(this); }

void SQTable::AllocNodes(SQInteger size) {
  Nodes fresh;
  fresh.Allocate(_sharedstate, (size_t)size);
  _nodes.swap(fresh);
  _firstfree = size - 1;
}

SQInteger SQTable::FindAlongChain(const SQObject &key, SQInteger i) const {
  // Every step along the chain past the main position is an element visited, charged to the
  // running call: a lookup in a table whose keys share one chain spends its budget.
  SQInteger steps = 0;
  for (; i >= 0; i = _nodes[i].next) {
    steps++;
    if (SQRawEqual(_nodes[i].key, key)) break;
  }
  _sharedstate->_ticks -= steps / SQ_WORK_ELEMENTS_PER_TICK;
  return i;
}

inline SQInteger SQTable::FindNode(const SQObject &key, SQHash h) const {
  --_sharedstate->_ticks;
  SQInteger i = (SQInteger)(h & (SQHash)(_nodes.size() - 1));
  const Node &n = _nodes[i];
  if (SQRawEqual(n.key, key)) return i;
  return n.next < 0 ? -1 : FindAlongChain(key, n.next);
}

bool SQTable::Get(const SQObject &key, SQObjectPtr &val) const {
  if (sq_type(key) == OT_NULL) return false;
  SQInteger i = FindNode(key, HashKey(key));
  if (i < 0) return false;
  val = SQRealValue(_nodes[i].val);
  return true;
}

SQObjectPtr *SQTable::GetUnhinted(const SQObject &key, SQInteger &hint) {
  if (sq_type(key) == OT_NULL) return nullptr;
  SQInteger i = FindNode(key, HashKey(key));
  if (i < 0) return nullptr;
  hint = i;
  return &_nodes[i].val;
}

SQObjectPtr *SQTable::GetPtr(const SQObject &key) {
  if (sq_type(key) == OT_NULL) return nullptr;
  SQInteger i = FindNode(key, HashKey(key));
  return i < 0 ? nullptr : &_nodes[i].val;
}

bool SQTable::Set(const SQObject &key, const SQObject &val) {
  SQObjectPtr *p = GetPtr(key);
  if (!p) return false;
  *p = val;
  return true;
}

void SQTable::NewSlot(const SQObject &key, const SQObject &val) {
  SQInteger size = (SQInteger)_nodes.size();
  SQHash h = HashKey(key);
  SQInteger mp = (SQInteger)(h & (SQHash)(size - 1));
  SQInteger found = FindNode(key, h);
  if (found >= 0) {
    _nodes[found].val = val;
    return;
  }
  SQInteger n = mp;
  if (sq_type(_nodes[mp].key) != OT_NULL) {
    n = _firstfree;
    SQInteger othermp = (SQInteger)(HashKey(_nodes[mp].key) & (SQHash)(size - 1));
    if (mp > n && othermp != mp) {
      // The occupant is not in its own main position: move it to the free node.
      SQInteger prev = othermp, steps = 0;
      while (_nodes[prev].next != mp) {
        prev = _nodes[prev].next;
        steps++;
      }
      _sharedstate->_ticks -= steps / SQ_WORK_ELEMENTS_PER_TICK;
      _nodes[prev].next = n;
      _nodes[n].key = std::move(_nodes[mp].key);
      _nodes[n].val = std::move(_nodes[mp].val);
      _nodes[n].next = _nodes[mp].next;
      _nodes[mp].key.Null();
      _nodes[mp].val.Null();
      _nodes[mp].next = -1;
    } else {
      // The new key goes to the free node, chained after its main position.
      _nodes[n].next = _nodes[mp].next;
      _nodes[mp].next = n;
      mp = n;
    }
  }
  _nodes[mp].key = key;
  for (;;) {
    if (sq_type(_nodes[_firstfree].key) == OT_NULL && _nodes[_firstfree].next == -1) {
      _nodes[mp].val = val;
      _usednodes++;
      return;
    }
    if (_firstfree == 0) break;
    _firstfree--;
  }
  // No free node is left: rebuild (the new key rides along without its value, and is not yet
  // counted when the new size is chosen), then store the value. The search for a free node
  // walked down the array at most once between two rebuilds, which the rebuild's charge covers.
  Rehash(true);
  NewSlot(key, val);
}

void SQTable::Rehash(bool force) {
  SQInteger oldsize = (SQInteger)_nodes.size();
  if (oldsize < kMinTableNodes) oldsize = kMinTableNodes;
  SQInteger nelems = _usednodes;
  SQInteger newsize;
  if (nelems >= oldsize - oldsize / 4) newsize = oldsize * 2;
  else if (nelems <= oldsize / 4 && oldsize > kMinTableNodes) newsize = oldsize / 2;
  else if (force) newsize = oldsize;
  else return;
  // The new nodes are taken first: a refused allocation leaves the table as it was.
  Nodes fresh;
  fresh.Allocate(_sharedstate, (size_t)newsize);
  Nodes old;
  old.swap(_nodes);
  _nodes.swap(fresh);
  _firstfree = newsize - 1;
  _usednodes = 0;
  // Every old node is visited and every key moved to a node far from its last (the new nodes'
  // allocation is charged as bytes made): in a large table each move misses the cache, and
  // takes as long as some kRehashMoveTicks ticks of the interpreter loop.
  _sharedstate->_ticks -= ((SQInteger)old.size() + kRehashMoveTicks * nelems) / SQ_WORK_ELEMENTS_PER_TICK;
  for (Node &o : old)
    if (sq_type(o.key) != OT_NULL) NewSlot(o.key, o.val);
}

bool SQTable::Remove(const SQObject &key) {
  if (sq_type(key) == OT_NULL) return false;
  SQInteger i = FindNode(key, HashKey(key));
  if (i < 0) return false;
  // The node stays in its chain with a null key, so keys chained after it are still found.
  SQObjectPtr k = std::move(_nodes[i].key), v = std::move(_nodes[i].val);
  _nodes[i].key.Null();
  _nodes[i].val.Null();
  _usednodes--;
  Rehash(false);
  return true;
}

SQInteger SQTable::Next(SQInteger it, SQObjectPtr &outkey, SQObjectPtr &outval) const {
  // Every empty node walked past is an element visited, charged to the running call.
  const SQInteger size = (SQInteger)_nodes.size();
  for (SQInteger i = it; i < size; i++) {
    if (sq_type(_nodes[i].key) == OT_NULL) continue;
    if (i > it) _sharedstate->_ticks -= (i - it) / SQ_WORK_ELEMENTS_PER_TICK;
    outkey = _nodes[i].key;
    outval = SQRealValue(_nodes[i].val);
    return i + 1;
  }
  if (size > it) _sharedstate->_ticks -= (size - it) / SQ_WORK_ELEMENTS_PER_TICK;
  return -1;
}

SQTable *SQTable::Clone() {
  SQTable *t = SQNewObject<SQTable>(_sharedstate);
  t->AddToChain(_sharedstate);
  try {
    t->_nodes.Allocate(_sharedstate, _nodes.size(), &_nodes);
  } catch (...) {
    t->Release();
    throw;
  }
  t->_firstfree = _firstfree;
  t->_usednodes = _usednodes;
  t->SetDelegate(_delegate);
  return t;
}

void SQTable::Clear() {
  // A cleared table starts again at the smallest size: what walks it later (an iteration, a
  // rebuild) takes the time of what it holds, not of what it once held.
  Nodes old;
  old.swap(_nodes);
  _usednodes = 0;
  AllocNodes(kMinTableNodes);
}

void SQTable::EmptyNodes(SQInteger from, SQInteger to) {
  // A release may run a hook that changes this table: the bounds are looked at again each time.
  for (SQInteger i = to - 1; i >= from && _usednodes > 0; i--) {
    if (i >= (SQInteger)_nodes.size() || sq_type(_nodes[i].key) == OT_NULL) continue;
    SQObjectPtr k = std::move(_nodes[i].key), v = std::move(_nodes[i].val);
    _nodes[i].key.Null();
    _nodes[i].val.Null();
    _usednodes--;
  }
}

void SQTable::Mark(SQCollectable **worklist) {
  for (Node &n : _nodes) {
    GCMarkValue(n.key, worklist);
    GCMarkValue(n.val, worklist);
  }
  MarkDelegate(worklist);
}

void SQTable::Finalize() {
  // The keys and values are taken out and the nodes emptied where they are, before anything
  // is released (a release may run a hook that reaches this table). No new node array is
  // made: when the state closes, every table is finalized at once.
  std::vector<SQObjectPtr> held;
  held.reserve((size_t)_usednodes * 2);
  for (Node &n : _nodes) {
    if (sq_type(n.key) != OT_NULL) held.push_back(std::move(n.key));
    if (sq_type(n.val) != OT_NULL) held.push_back(std::move(n.val));
    n.key.Null();
    n.val.Null();
    n.next = -1;
  }
  _firstfree = (SQInteger)_nodes.size() - 1;
  _usednodes = 0;
  FinalizeDelegate();
}
