// Interned strings and the string table that owns them.
#include "sqstring.h"
#include "sqstate.h"
#include <cstdlib>

// Initial bucket count of the intern table; it doubles when full.
static const SQUnsignedInteger kInitialStringSlots = 256;

SQHash HashString(const SQChar *s, SQInteger len) {
  // Seeded with the length; long strings hash every step-th character only. Table iteration
  // order follows from these values, so they are part of what scripts can observe.
  SQHash h = (SQHash)len;
  SQUnsignedInteger l = (SQUnsignedInteger)len;
  SQUnsignedInteger step = (l >> 5) | 1;
  for (; l >= step; l -= step) h = h ^ ((h << 5) + (h >> 2) + (unsigned short)*(s++));
  return h;
}

SQString *SQString::Create(SQSharedState *ss, const SQChar *s, SQInteger len) {
  if (len < 0) len = (SQInteger)strlen(s);
  return ss->_stringtable->Add(s, len);
}

void SQString::Release() { _sharedstate->_stringtable->Remove(this); }

SQStringTable::SQStringTable(SQSharedState *ss) : _sharedstate(ss), _numofslots(0), _slotused(0) {
  _strings = nullptr;
  Resize(kInitialStringSlots);
}

SQStringTable::~SQStringTable() {
  for (SQUnsignedInteger i = 0; i < _numofslots; i++) {
    SQString *s = _strings[i];
    while (s) {
      SQString *n = s->_next;
      SQInteger len = s->_len;
      s->~SQString();
      SQStateFree(_sharedstate, s, sizeof(SQString) + (size_t)len);
      s = n;
    }
  }
  free(_strings);
}

SQString *SQStringTable::Add(const SQChar *s, SQInteger len) {
  SQHash h = HashString(s, len);
  SQUnsignedInteger slot = h & (_numofslots - 1);
  for (SQString *p = _strings[slot]; p; p = p->_next) {
    if (p->_len == len && memcmp(p->_val, s, len) == 0) return p;
  }
  void *mem = SQStateAlloc(_sharedstate, sizeof(SQString) + (size_t)len);
  SQString *ns = new (mem) SQString();
  if (len) memcpy(ns->_val, s, len);
  ns->_val[len] = 0;
  return Link(ns, len, h);
}

SQString *SQStringTable::AddConcat(const SQChar *a, SQInteger la, const SQChar *b, SQInteger lb) {
  SQInteger len = la + lb;
  if (len <= 256) {
    SQChar buf[256];
    if (la) memcpy(buf, a, la);
    if (lb) memcpy(buf + la, b, lb);
    return Add(buf, len);
  }
  // The new string is assembled in place, then looked up; a string with that text already
  // interned wins and the new one is dropped.
  void *mem = SQStateAlloc(_sharedstate, sizeof(SQString) + (size_t)len);
  SQString *ns = new (mem) SQString();
  if (la) memcpy(ns->_val, a, la);
  if (lb) memcpy(ns->_val + la, b, lb);
  ns->_val[len] = 0;
  SQHash h = HashString(ns->_val, len);
  SQUnsignedInteger slot = h & (_numofslots - 1);
  for (SQString *p = _strings[slot]; p; p = p->_next) {
    if (p->_len == len && memcmp(p->_val, ns->_val, len) == 0) {
      ns->~SQString();
      SQStateFree(_sharedstate, ns, sizeof(SQString) + (size_t)len);
      return p;
    }
  }
  return Link(ns, len, h);
}

SQString *SQStringTable::Link(SQString *ns, SQInteger len, SQHash h) {
  SQUnsignedInteger slot = h & (_numofslots - 1);
  ns->_sharedstate = _sharedstate;
  ns->_len = len;
  ns->_hash = h;
  ns->_next = _strings[slot];
  _strings[slot] = ns;
  _slotused++;
  if (_slotused > _numofslots) Resize(_numofslots * 2);
  return ns;
}

void SQStringTable::Resize(SQInteger size) {
  SQString **ns = (SQString **)calloc(size, sizeof(SQString *));
  if (!ns) throw std::bad_alloc();
  for (SQUnsignedInteger i = 0; i < _numofslots; i++) {
    SQString *s = _strings[i];
    while (s) {
      SQString *n = s->_next;
      SQUnsignedInteger slot = s->_hash & (size - 1);
      s->_next = ns[slot];
      ns[slot] = s;
      s = n;
    }
  }
  free(_strings);
  _strings = ns;
  _numofslots = size;
}

void SQStringTable::Remove(SQString *s) {
  SQUnsignedInteger slot = s->_hash & (_numofslots - 1);
  SQString **pp = &_strings[slot];
  while (*pp) {
    if (*pp == s) {
      *pp = s->_next;
      _slotused--;
      SQInteger len = s->_len;
      s->~SQString();
      SQStateFree(_sharedstate, s, sizeof(SQString) + (size_t)len);
      return;
    }
    pp = &(*pp)->_next;
  }
}
