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
  // Whether s is long enough to be extended in place (see Append).
  static bool Extensible(const SQString *s);
  // Appends b to s, which has one holder: s leaves the table, grows in its own block when there
  // is room (else it moves to a block half as large again, keeping its count) and comes back
  // under its new text. The result is s (or where it moved), or the string already interned
  // with that text (existing set; s is freed and the holder must take a reference to it).
  SQString *Append(SQString *s, const SQChar *b, SQInteger lb, bool &existing);
  void Remove(SQString *s);
 private:
  void Resize(SQInteger size);
  // Enters a new string (text already in place) into its bucket.
  SQString *Link(SQString *ns, SQInteger len, SQHash h);
  // Storage of a string of len characters: short ones in the state's pool, long ones on their
  // own (at least capacity bytes), so that they can grow.
  void *AllocString(SQInteger len, size_t capacity = 0);
  void FreeString(SQString *s);
  // Frees the own block of a long string.
  void FreeLong(SQString *s);
  // Takes s out of its bucket without freeing it (false when it was in none).
  bool Unlink(SQString *s);
  // The interned string with this text and hash, or null.
  SQString *Find(const SQChar *s, SQInteger len, SQHash h);
  void ChargeChain(SQInteger steps, SQInteger compared);
  SQSharedState *_sharedstate;
  SQString **_strings;
  SQUnsignedInteger _numofslots;
  SQUnsignedInteger _slotused;
};

SQHash HashString(const SQChar *s, SQInteger len);
