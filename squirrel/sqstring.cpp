// Interned strings and the string table that owns them.
#include "sqstring.h"
#include "sqstate.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Initial bucket count of the intern table; it doubles when full.
static const SQUnsignedInteger kInitialStringSlots = 256;

// Texts shorter than kLongHash hash as they always have, every character (tables keyed by them
// keep their order); texts up to kFullHash hash every character too, a word at a time, so that texts
// that differ anywhere (paths of one length past a long common start, say) rarely share a chain;
// longer ones hash some 32 characters taken at even steps across their whole length from its
// end, as the language's standard interpreter does, so that making a long text, or appending to
// one in place, hashes no more than that.
static const SQInteger kLongHash = 64;
static const SQInteger kFullHash = 256;

SQHash HashString(const SQChar *s, SQInteger len) {
  // Seeded with the length. Table iteration order follows from these values, so they are part
  // of what scripts can observe.
  SQHash h = (SQHash)len;
  if (len > kFullHash) {
    const SQInteger step = (len >> 5) | 1;
    for (SQInteger l = len; l >= step; l -= step) h = h ^ ((h << 5) + (h >> 2) + (unsigned char)s[l - 1]);
    return h;
  }
  if (len >= kLongHash) {
    // Eight bytes at a time, each word mixed in by a multiplication whose upper half the shift
    // brings down to the bits that choose a chain.
    uint64_t x = (uint64_t)len, w;
    SQInteger i = 0;
    for (; i + 8 <= len; i += 8) {
      memcpy(&w, s + i, 8);
      x = (x ^ w) * 0x9E3779B97F4A7C15ull;
      x ^= x >> 29;
    }
    w = 0;
    memcpy(&w, s + i, (size_t)(len - i));
    x = (x ^ w) * 0x9E3779B97F4A7C15ull;
    return (SQHash)(x ^ (x >> 32));
  }
  for (SQInteger l = len; l > 0; l--) h = h ^ ((h << 5) + (h >> 2) + (unsigned short)*(s++));
  return h;
}

// The ticks of a text's hash: the some 32 characters a long text's hash takes one at a time,
// or the words of a text hashed whole a word at a time, at the rate of bytes read one at a
// time. A short text's hash reads fewer bytes than its making writes, and is charged with it.
static inline SQInteger HashTicks(SQInteger len) {
  if (len > kFullHash) return 32 / SQ_WORK_BYTE_STEPS_PER_TICK;
  if (len >= kLongHash) return (len / 8 + 1) / SQ_WORK_BYTE_STEPS_PER_TICK;
  return 0;
}

// Strings up to this length live in the state's pool; longer ones have their own block.
static const SQInteger kPooledStringLength = (SQInteger)(SQPool::kMaxBlock - sizeof(SQString));

void *SQStringTable::AllocString(SQInteger len, size_t capacity) {
  size_t bytes = sizeof(SQString) + (size_t)len;
  if (len <= kPooledStringLength) return SQStateAlloc(_sharedstate, bytes);
  // A long string counts against the memory bound with the whole block it has, charged as a
  // block made in one piece.
  const size_t asked = capacity > bytes ? capacity : bytes;
  _sharedstate->TakeBlockMemory(asked);
  void *mem = malloc(asked);
  if (!mem) {
    _sharedstate->GiveMemory(asked);
    throw std::bad_alloc();
  }
  _sharedstate->_memused += malloc_usable_size(mem) - asked;
  return mem;
}

void SQStringTable::FreeLong(SQString *s) {
  _sharedstate->GiveMemory(malloc_usable_size(s));
  free(s);
}

void SQStringTable::FreeString(SQString *s) {
  SQInteger len = s->_len;
  s->~SQString();
  if (len <= kPooledStringLength) SQStateFree(_sharedstate, s, sizeof(SQString) + (size_t)len);
  else FreeLong(s);
}

bool SQStringTable::Extensible(const SQString *s) { return s->_len > kPooledStringLength && !s->_weakref; }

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
      FreeString(s);
      s = n;
    }
  }
  free(_strings);
}

// Every string met along a bucket's chain past its first is an element visited, and every text
// compared (the first's too) is read whole at most, in one block, charged to the running call:
// texts whose hashes agree cost their budget, not a freeze.
void SQStringTable::ChargeChain(SQInteger steps, SQInteger compared) {
  if (steps > 0 || compared >= SQ_WORK_BULK_BYTES_PER_TICK)
    _sharedstate->_ticks -= steps + compared / SQ_WORK_BULK_BYTES_PER_TICK;
}

SQString *SQStringTable::Find(const SQChar *s, SQInteger len, SQHash h) {
  SQString *p = _strings[h & (_numofslots - 1)];
  SQInteger steps = 0, compared = 0;
  for (; p; p = p->_next, steps++) {
    if (p->_hash != h || p->_len != len) continue;
    compared += len;
    if (memcmp(p->_val, s, (size_t)len) == 0) break;
  }
  ChargeChain(steps, compared);
  return p;
}

SQString *SQStringTable::Add(const SQChar *s, SQInteger len) {
  SQHash h = HashString(s, len);
  _sharedstate->_ticks -= HashTicks(len);
  if (SQString *p = Find(s, len, h)) return p;
  SQString *ns = new (AllocString(len)) SQString();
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
  SQString *ns = new (AllocString(len)) SQString();
  ns->_len = len;
  if (la) memcpy(ns->_val, a, la);
  if (lb) memcpy(ns->_val + la, b, lb);
  ns->_val[len] = 0;
  SQHash h = HashString(ns->_val, len);
  _sharedstate->_ticks -= HashTicks(len);
  if (SQString *p = Find(ns->_val, len, h)) {
    FreeString(ns);
    return p;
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

bool SQStringTable::Unlink(SQString *s) {
  SQString **pp = &_strings[s->_hash & (_numofslots - 1)];
  SQInteger steps = 0;
  for (; *pp; pp = &(*pp)->_next, steps++) {
    if (*pp == s) {
      *pp = s->_next;
      _slotused--;
      ChargeChain(steps, 0);
      return true;
    }
  }
  ChargeChain(steps, 0);
  return false;
}

SQString *SQStringTable::Append(SQString *s, const SQChar *b, SQInteger lb, bool &existing) {
  existing = false;
  SQInteger len = s->_len + lb;
  size_t need = sizeof(SQString) + (size_t)len;
  // The new block is taken first: a refused one leaves the string as it was. A block that
  // moves is charged as made (AllocString); the appended bytes are copied in one block.
  const bool grows = malloc_usable_size(s) < need;
  void *grown = grows ? AllocString(len, need + need / 2) : nullptr;
  Unlink(s);
  if (!grown) _sharedstate->ChargeBulkBytes((size_t)lb);
  if (grown) {
    // No room left: a block half as large again takes the text and the string's place.
    SQString *ns = new (grown) SQString();
    ns->_uiRef = s->_uiRef;
    memcpy(ns->_val, s->_val, (size_t)s->_len);
    ns->_len = s->_len;
    s->~SQString();
    FreeLong(s);
    s = ns;
  }
  memcpy(s->_val + s->_len, b, (size_t)lb);
  s->_val[len] = 0;
  s->_len = len;
  SQHash h = HashString(s->_val, len);
  _sharedstate->_ticks -= HashTicks(len);
  if (SQString *p = Find(s->_val, len, h)) {
    FreeString(s);
    existing = true;
    return p;
  }
  return Link(s, len, h);
}

void SQStringTable::Remove(SQString *s) {
  if (Unlink(s)) FreeString(s);
}
