// Hash tables (script tables) and the delegable base shared by tables, instances and userdata.
#pragma once
#include "sqobject.h"
#include <vector>

// Longest chain of delegates a table or userdata may be given.
static const SQInteger kMaxDelegateChain = 1000;

struct SQDelegable : SQCollectable {
  SQTable *_delegate = nullptr;
  // False, with *toolong set when the chain is too long, if t would close a cycle.
  bool SetDelegate(SQTable *t, bool *toolong = nullptr);
  void MarkDelegate(SQCollectable **worklist);
  void FinalizeDelegate();
};

SQHash HashKey(const SQObject &key);

// Open hashing over one node array: a key lives in its main position (hash & (size - 1)) or, on a
// collision, in a free node chained from there; a colliding node that is not in its own main
// position is moved away. Iteration walks the node array in index order, so the order of keys is
// fixed by their hashes and the insertion history, as scripts of this language expect.
struct SQTable : SQDelegable {
  struct Node {
    SQObjectPtr key;
    SQObjectPtr val;
    SQInteger next = -1;
  };
  // The node array, in the pool of the table's state (which it keeps for freeing itself).
  class Nodes {
   public:
    Nodes() = default;
    Nodes(const Nodes &) = delete;
    Nodes &operator=(const Nodes &) = delete;
    ~Nodes() { Free(); }
    // Replaces the nodes with size empty ones (or copies of from's, when given).
    void Allocate(SQSharedState *ss, size_t size, const Nodes *from = nullptr);
    void swap(Nodes &o) {
      std::swap(_p, o._p);
      std::swap(_n, o._n);
      std::swap(_ss, o._ss);
    }
    size_t size() const { return _n; }
    Node &operator[](size_t i) { return _p[i]; }
    const Node &operator[](size_t i) const { return _p[i]; }
    Node *begin() { return _p; }
    Node *end() { return _p + _n; }
    const Node *begin() const { return _p; }
    const Node *end() const { return _p + _n; }

   private:
    void Free();
    Node *_p = nullptr;
    size_t _n = 0;
    SQSharedState *_ss = nullptr;
  };
  static SQTable *Create(SQSharedState *ss, SQInteger initialcapacity);
  bool Get(const SQObject &key, SQObjectPtr &val) const;
  // The slot of key, trying first the node it was found in last time (hint, updated).
  SQObjectPtr *GetHinted(const SQObject &key, SQInteger &hint) {
    if ((SQUnsignedInteger)hint < _nodes.size() && SQRawEqual(_nodes[hint].key, key)) return &_nodes[hint].val;
    if (sq_type(key) == OT_NULL) return nullptr;
    SQInteger i = FindNode(key, HashKey(key));
    if (i < 0) return nullptr;
    hint = i;
    return &_nodes[i].val;
  }
  // The slot of key when it is in the node it was found in last time, else null.
  SQObjectPtr *HintedSlot(const SQObject &key, SQInteger hint) {
    if ((SQUnsignedInteger)hint < _nodes.size() && SQRawEqual(_nodes[hint].key, key)) return &_nodes[hint].val;
    return nullptr;
  }
  SQObjectPtr *GetPtr(const SQObject &key);
  bool Set(const SQObject &key, const SQObject &val);
  void NewSlot(const SQObject &key, const SQObject &val);
  bool Remove(const SQObject &key);
  // Next live entry at or after iterator position it; returns the position after it, or -1.
  SQInteger Next(SQInteger it, SQObjectPtr &outkey, SQObjectPtr &outval) const;
  SQInteger CountUsed() const { return _usednodes; }
  SQTable *Clone();
  void Clear();
  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_TABLE; }
  ~SQTable();

 private:
  SQInteger FindNode(const SQObject &key, SQHash h) const;
  void AllocNodes(SQInteger size);
  void Rehash(bool force);
  Nodes _nodes;
  SQInteger _firstfree = 0;
  SQInteger _usednodes = 0;
};
