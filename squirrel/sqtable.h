// Hash tables (script tables) and the delegable base shared by tables, instances and userdata.
#pragma once
#include "sqobject.h"
#include <vector>

struct SQDelegable : SQCollectable {
  SQTable *_delegate = nullptr;
  bool SetDelegate(SQTable *t);
  void MarkDelegate(SQCollectable **worklist);
  void FinalizeDelegate();
};

SQHash HashKey(const SQObject &key);

// Entries keep their insertion order in _nodes; _buckets chain them by hash. Removal leaves a
// hole that the next rebuild compacts, so iteration by node index stays valid across deletes.
struct SQTable : SQDelegable {
  struct Node {
    SQObjectPtr key;
    SQObjectPtr val;
    SQInteger next;
  };
  static SQTable *Create(SQSharedState *ss, SQInteger initialcapacity);
  bool Get(const SQObject &key, SQObjectPtr &val) const;
  SQObjectPtr *GetPtr(const SQObject &key);
  bool Set(const SQObject &key, const SQObject &val);
  void NewSlot(const SQObject &key, const SQObject &val);
  bool Remove(const SQObject &key);
  // Next live entry at or after iterator position it; returns the position after it, or -1.
  SQInteger Next(SQInteger it, SQObjectPtr &outkey, SQObjectPtr &outval) const;
  SQInteger CountUsed() const { return _count; }
  SQTable *Clone();
  void Clear();
  void Release() override;
  void Mark(SQCollectable **worklist) override;
  void Finalize() override;
  SQObjectType GetType() override { return OT_TABLE; }
  ~SQTable();

 private:
  SQInteger FindNode(const SQObject &key, SQHash h) const;
  void Rebuild(SQInteger capacity);
  std::vector<Node> _nodes;
  std::vector<SQInteger> _buckets;
  SQInteger _count = 0;
};
