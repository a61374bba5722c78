// Interned strings: one object per distinct text, so string equality is pointer equality.
#pragma once
#include "sqobject.h"

struct SQString : SQRefCounted {
  SQSharedState *_sharedstate;
  SQString *_next;  // chain in the intern table bucket
  SQInteger _len;
  SQHash _hash;
  SQChar _val[1];
  static SQString *Create(SQSharedState *ss, const SQChar *s, SQInteger len = -1);
  void Release() override;
};

// The intern table: buckets of strings chained by hash.
struct SQStringTable {
  explicit SQStringTable(SQSharedState *ss);
  ~SQStringTable();
  SQString *Add(const SQChar *s, SQInteger len);
  // The string a followed by b, interned.
  SQString *AddConcat(const SQChar *a, SQInteger la, const SQChar *b, SQInteger lb);
  void Remove(SQString *s);
 private:
  void Resize(SQInteger size);
  // Enters a new string (text already in place) into its bucket.
  SQString *Link(SQString *ns, SQInteger len, SQHash h);
  SQSharedState *_sharedstate;
  SQString **_strings;
  SQUnsignedInteger _numofslots;
  SQUnsignedInteger _slotused;
};

SQHash HashString(const SQChar *s, SQInteger len);
