// Hash tables (script tables) and the delegable base shared by tables, instances and userdata.
#pragma once
#include "sqobject.h"
#include "sqstring.h"
#include <cstdint>
#include <cstring>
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

// The finalizer of SplitMix64: every bit of x moves about half of the bits of the result.
inline SQHash MixBits(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return (SQHash)x;
}

// An integer's bits above the lowest 16 are mixed (by a multiplication, whose upper half each of
// them moves) and added to it, so that keys that differ only there (i << 32, i * 65536) fall
// apart, while a run of keys in order still lies in a run of nodes. A small integer (those bits
// all 0 or all 1) hashes to itself: tables keyed by small integers keep the order in which they
// iterate.
inline SQHash HashInteger(SQInteger i) {
  uint64_t high = (uint64_t)(i >> 16) ^ (uint64_t)(i >> 63);
  if (high == 0) return (SQHash)i;
  high *= 0x9E3779B97F4A7C15ull;
  return (SQHash)i + (SQHash)(high ^ (high >> 32));
}

inline SQHash HashKey(const SQObject &key) {
  switch (sq_type(key)) {
    case OT_STRING: return _string(key)->_hash;
    case OT_FLOAT: {
      // A whole number hashes as the integer it equals; a fraction by all its bits, so that
      // fractions of one whole number (0.00001 apart) do not share its chain.
      const SQFloat f = _float(key);
      if (f >= -16777216.0f && f <= 16777216.0f && f == (SQFloat)(SQInteger)f) return HashInteger((SQInteger)f);
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof(bits));
      return HashInteger((SQInteger)bits);
    }
    case OT_INTEGER:
    case OT_BOOL: return HashInteger(_integer(key));
    // Objects by their address, whose low bits the allocator's alignment fixes.
    default: return MixBits((uint64_t)_rawval(key));
  }
}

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
    return GetUnhinted(key, hint);
  }
  // GetHinted when the hint missed.
  SQObjectPtr *GetUnhinted(const SQObject &key, SQInteger &hint);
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
  // The size of the node array (what a walk over the table visits).
  SQInteger NodeCount() const { return (SQInteger)_nodes.size(); }
  // Empties the nodes [from, to) where they lie, as Remove does, without rehashing: a clear
  // done a part at a time, whole between its parts. Each value goes once the table is whole.
  void EmptyNodes(SQInteger from, SQInteger to);
  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_TABLE; }
  ~SQTable();

 private:
  // The node of key (-1: none). Every node looked at is an element visited, the first too: a
  // key looked up by its hash (not where the instruction found it last) takes a tick.
  SQInteger FindNode(const SQObject &key, SQHash h) const;
  // The node of key along the chain from node i on (-1: none).
  SQInteger FindAlongChain(const SQObject &key, SQInteger i) const;
  void AllocNodes(SQInteger size);
  void Rehash(bool force);
  Nodes _nodes;
  SQInteger _firstfree = 0;
  SQInteger _usednodes = 0;
};
