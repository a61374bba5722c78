// Default delegates: the built-in methods of numbers, strings, tables, arrays, functions,
// generators, threads, classes, instances and weak references.
#include "sqvm.h"
#include "sqworkmeter.h"
#include "sqarray.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#define SELF() (v->_stack[v->_stackbase])
#define ARG(n) (v->_stack[v->_stackbase + (n) - 1])

// Natives charge the work their arguments make them do to the running call's budget (what they
// allocate is charged where it is taken); loops over elements charge a chunk at a time, so that
// a stop comes within one.
static constexpr SQInteger kChargeChunk = 4096;
// A script function called from a native costs several times a call in the interpreter loop:
// each is charged as such a call (the charge of the call; what the function itself does is
// charged as it runs).
static bool ChargeCallback(HSQUIRRELVM v) { return v->ChargeWork(SQ_WORK_TICKS_PER_CALLBACK); }
// Whether comparing the value may call a metamethod (_cmp), a script function called from the
// native that compares.
static bool MayCallMetamethod(const SQObjectPtr &o) {
  switch (sq_type(o)) {
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: return true;
    default: return false;
  }
}

static SQInteger default_delegate_len(HSQUIRRELVM v) {
  v->Push(SQObjectPtr(sq_getsize(v, 1)));
  return 1;
}

static SQInteger default_delegate_tostring(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_tostring(v, 1))) return SQ_ERROR;
  return 1;
}

static SQInteger obj_weakref(HSQUIRRELVM v) {
  sq_weakref(v, 1);
  return 1;
}

// ---- numbers ----
static SQInteger number_tointeger(HSQUIRRELVM v) {
  SQObjectPtr &o = SELF();
  v->Push(SQObjectPtr(sq_type(o) == OT_BOOL ? _integer(o) : tointeger(o)));
  return 1;
}
static SQInteger number_tofloat(HSQUIRRELVM v) {
  SQObjectPtr &o = SELF();
  v->Push(SQObjectPtr(sq_type(o) == OT_BOOL ? (SQFloat)_integer(o) : tofloat(o)));
  return 1;
}
static SQInteger number_tochar(HSQUIRRELVM v) {
  char c = (char)tointeger(SELF());
  v->Push(MakeString(v, &c, 1));
  return 1;
}

// ---- strings ----
// The first index of s[0, n) whose byte passes `stop` (n when none does), the bytes read charged a
// part at a time as they are read; -1 once the call must stop (the error set).
template <class Stop>
static SQInteger ScanCharged(HSQUIRRELVM v, const SQChar *s, size_t n, Stop stop) {
  const size_t part = sqwork::PartOf(SQ_WORK_BYTE_STEPS_PER_TICK);
  sqwork::Meter meter(v);
  for (size_t from = 0; from < n;) {
    const size_t to = n - from > part ? from + part : n;
    size_t i = from;
    while (i < to && !stop((unsigned char)s[i])) i++;
    if (!meter.Bytes(i - from)) return -1;
    if (i < to) return meter.Finish() ? (SQInteger)i : -1;
    from = to;
  }
  return meter.Finish() ? (SQInteger)n : -1;
}

// A string as a number: with a point, or an exponent letter in a base where 'e' is no digit,
// it reads as a float, otherwise as an integer in the base. Only a string that starts with
// no number at all fails ("12abc" is 12, "0x10" is 0 in base 10, "inf" is no number). The text
// is read up to its first zero byte. Both reads (the look for a point, the conversion's own read
// of the number's text) are charged a part at a time; kStopped once the call must stop.
enum class NumberRead { kNumber, kNone, kStopped };
static NumberRead StringToNumber(HSQUIRRELVM v, const SQString *str, SQInteger base, SQObjectPtr &res) {
  const SQChar *s = str->_val;
  const size_t len = (size_t)str->_len;
  const bool exponentLetters = base <= 13;
  const SQInteger mark = ScanCharged(v, s, len, [&](unsigned char c) {
    return c == 0 || c == '.' || (exponentLetters && (c == 'e' || c == 'E'));
  });
  if (mark < 0) return NumberRead::kStopped;
  const bool isfloat = (size_t)mark < len && s[mark] != 0;
  // What the conversion reads: blanks, then at most the run of bytes a number may be made of.
  const SQInteger blanks = ScanCharged(v, s, len, [](unsigned char c) { return !isspace(c); });
  if (blanks < 0) return NumberRead::kStopped;
  const SQInteger run = ScanCharged(v, s + blanks, len - (size_t)blanks, [](unsigned char c) {
    return !(isalnum(c) || c == '.' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_');
  });
  if (run < 0) return NumberRead::kStopped;
  char *end;
  if (isfloat) {
    SQFloat r = (SQFloat)strtod(s, &end);
    if (end == s) return NumberRead::kNone;
    res = r;
    return NumberRead::kNumber;
  }
  SQInteger r = (SQInteger)strtoll(s, &end, (int)base);
  if (end == s) return NumberRead::kNone;
  res = r;
  return NumberRead::kNumber;
}

static SQInteger string_tointeger(HSQUIRRELVM v) {
  SQInteger base = 10;
  if (sq_gettop(v) > 1) sq_getinteger(v, 2, &base);
  SQObjectPtr r;
  switch (StringToNumber(v, _string(SELF()), base, r)) {
    case NumberRead::kStopped: return SQ_ERROR;
    case NumberRead::kNone: return sq_throwerror(v, "cannot convert the string");
    case NumberRead::kNumber: break;
  }
  v->Push(SQObjectPtr(tointeger(r)));
  return 1;
}
static SQInteger string_tofloat(HSQUIRRELVM v) {
  SQObjectPtr r;
  switch (StringToNumber(v, _string(SELF()), 10, r)) {
    case NumberRead::kStopped: return SQ_ERROR;
    case NumberRead::kNone: return sq_throwerror(v, "cannot convert the string");
    case NumberRead::kNumber: break;
  }
  v->Push(SQObjectPtr(tofloat(r)));
  return 1;
}

// Reads slice bounds (negative ones count from the end); nullptr when they are usable, or the
// error text.
static const SQChar *SliceBounds(HSQUIRRELVM v, SQInteger len, SQInteger &start, SQInteger &end) {
  start = 0;
  end = len;
  sq_getinteger(v, 2, &start);
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &end);
  if (start < 0) start += len;
  if (end < 0) end += len;
  if (end < start) return "wrong indexes";
  if (start < 0 || end > len) return "slice out of range";
  return nullptr;
}

static SQInteger string_slice(HSQUIRRELVM v) {
  SQString *s = _string(SELF());
  SQInteger a, b;
  if (const SQChar *err = SliceBounds(v, s->_len, a, b)) return sq_throwerror(v, err);
  v->Push(MakeString(v, s->_val + a, b - a));
  return 1;
}

// strstr over [text, end), which holds no zero byte before end unless the C string ends there,
// charging the bytes it reads a part at a time (kStopped: the call must stop).
static const SQChar *const kStopped = "";
static const SQChar *FindCharged(HSQUIRRELVM v, const SQChar *text, const SQChar *end, const SQChar *sub) {
  static constexpr SQInteger kFindPart = 64 * 1024;
  const size_t sublen = strlen(sub);
  if (!v->ChargeBytes((SQInteger)sublen)) return kStopped;
  // The parts grow from a small one, so that a text found near where the search starts costs
  // what it read; each is read twice at most (for its end, then for the text).
  SQInteger part = 256;
  for (const SQChar *from = text;; part = part < kFindPart ? part * 2 : part) {
    // Each part starts where a match may still begin: it holds the part's bytes and the rest of
    // a match that begins inside it. The text ends at its first zero byte.
    const SQChar *to = end - from > part + (SQInteger)sublen ? from + part + sublen : end;
    bool last = to == end;
    if (const void *zero = memchr(from, 0, (size_t)(to - from))) {
      to = (const SQChar *)zero;
      last = true;
    }
    const size_t n = (size_t)(to - from);
    const void *hit = memmem(from, n, sub, sublen);
    if (!v->ChargeBytes((SQInteger)n)) return kStopped;
    if (hit) return (const SQChar *)hit;
    if (last) return nullptr;
    from = to - sublen;
  }
}

// find reads both texts as C strings (each ends at its first zero byte); the start must lie
// inside the text.
static SQInteger string_find(HSQUIRRELVM v) {
  SQString *s = _string(SELF());
  const SQChar *sub;
  SQInteger start = 0;
  sq_getstring(v, 2, &sub);
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
  if (start < 0 || start >= s->_len) {
    v->Push(_null_);
    return 1;
  }
  // The text read is charged as the search goes, a part at a time: the search stops where it
  // finds the text, which may be near the start of a long one.
  const SQChar *found = FindCharged(v, s->_val + start, s->_val + s->_len, sub);
  if (found == kStopped) return SQ_ERROR;
  if (!found) v->Push(_null_);
  else v->Push(SQObjectPtr((SQInteger)(found - s->_val)));
  return 1;
}

// A native's working text: counted against the memory bound while it lives; the native charges
// what it writes into it as it writes it.
class SQWorkText {
 public:
  SQWorkText(SQSharedState *ss, size_t n) : _ss(ss), _n(n) {
    if (!n) return;
    _ss->TakeMemoryUncharged(n);
    _p = (char *)malloc(n);
    if (!_p) {
      _ss->GiveMemory(n);
      throw std::bad_alloc();
    }
  }
  ~SQWorkText() {
    if (!_p) return;
    free(_p);
    _ss->GiveMemory(_n);
  }
  SQWorkText(const SQWorkText &) = delete;
  SQWorkText &operator=(const SQWorkText &) = delete;
  char *data() { return _p; }

 private:
  SQSharedState *_ss;
  size_t _n;
  char *_p = nullptr;
};

// tolower and toupper change the whole text, or the part between the bounds a slice takes.
static SQInteger string_case(HSQUIRRELVM v, bool upper) {
  SQString *s = _string(SELF());
  SQInteger a, b;
  if (const SQChar *err = SliceBounds(v, s->_len, a, b)) return sq_throwerror(v, err);
  // Short texts are changed on the stack, longer ones in a buffer of their own (counted
  // against the memory bound, charged as it is written: the bytes outside the bounds are copied
  // in one block, those inside changed one at a time, a part at a time).
  char small[256];
  SQWorkText big(v->_ss, s->_len > (SQInteger)sizeof(small) ? (size_t)s->_len : 0);
  char *r = s->_len > (SQInteger)sizeof(small) ? big.data() : small;
  sqwork::Meter meter(v);
  memcpy(r, s->_val, (size_t)a);
  memcpy(r + b, s->_val + b, (size_t)(s->_len - b));
  if (!meter.Bulk((size_t)(s->_len - (b - a)))) return SQ_ERROR;
  const bool done = sqwork::InParts(v, (size_t)(b - a), SQ_WORK_BYTE_STEPS_PER_TICK, [&](size_t from, size_t to) {
    const unsigned char *in = (const unsigned char *)s->_val + a;
    for (size_t i = from; i < to; i++) r[a + i] = (char)(upper ? toupper(in[i]) : tolower(in[i]));
    return true;
  });
  if (!done || !meter.Finish()) return SQ_ERROR;
  v->Push(MakeString(v, r, s->_len));
  return 1;
}
static SQInteger string_tolower(HSQUIRRELVM v) { return string_case(v, false); }
static SQInteger string_toupper(HSQUIRRELVM v) { return string_case(v, true); }

// ---- tables ----
static SQInteger container_rawget(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_rawget(v, 1))) return SQ_ERROR;
  v->Top() = SQObjectPtr(SQRealValue(v->Top()));  // a member holding a weak reference reads as its object
  return 1;
}
// Calls that change their object in place give the object back, so calls can be chained.
static SQInteger ReturnSelf(HSQUIRRELVM v) {
  sq_push(v, 1);
  return 1;
}
static SQInteger container_rawset(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawset(v, 1)) ? ReturnSelf(v) : SQ_ERROR; }
static SQInteger table_rawdelete(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawdeleteslot(v, 1, SQTrue)) ? 1 : SQ_ERROR; }
static SQInteger container_rawexists(HSQUIRRELVM v) {
  if (SQ_SUCCEEDED(sq_rawget(v, 1))) {
    sq_pushbool(v, SQTrue);
    return 1;
  }
  sq_pushbool(v, SQFalse);
  return 1;
}
static SQInteger obj_clear(HSQUIRRELVM v) {
  if (sq_type(SELF()) == OT_ARRAY) {
    // An array lets its values go from its end a part at a time, each charged as it goes.
    sqwork::Meter meter(v);
    for (;;) {
      auto &vals = _array(SELF())->_values;
      const size_t part = sqwork::PartOf(SQ_WORK_MOVED_ELEMENTS_PER_TICK);
      const size_t n = vals.size(), keep = n > part ? n - part : 0;
      if (n == 0) break;
      vals.resize(keep);
      if (!meter.Moved(n - keep)) return SQ_ERROR;
    }
    return meter.Finish() ? ReturnSelf(v) : SQ_ERROR;
  }
  // A table lets its entries go a part of its nodes at a time from its end, each node charged
  // as it is passed; once none is left it starts again at the smallest size.
  SQObjectPtr self = SELF();
  if (sq_type(self) != OT_TABLE) return sq_throwerror(v, "clear only works on table and array");
  SQTable *t = _table(self);
  const SQInteger part = (SQInteger)sqwork::PartOf(SQ_WORK_ELEMENTS_PER_TICK);
  sqwork::Meter meter(v);
  for (SQInteger to = t->NodeCount(); to > 0 && t->CountUsed() > 0;) {
    const SQInteger from = to > part ? to - part : 0;
    t->EmptyNodes(from, to);
    if (!meter.Elements((size_t)(to - from))) return SQ_ERROR;
    to = from < t->NodeCount() ? from : t->NodeCount();
  }
  if (!meter.Finish()) return SQ_ERROR;
  if (t->CountUsed() == 0) t->Clear();
  return ReturnSelf(v);
}
static SQInteger table_setdelegate(HSQUIRRELVM v) {
  if (SQ_FAILED(sq_setdelegate(v, 1))) return SQ_ERROR;
  sq_push(v, 1);
  return 1;
}
static SQInteger table_getdelegate(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getdelegate(v, 1)) ? 1 : SQ_ERROR; }

static SQInteger table_keys_values(HSQUIRRELVM v, bool keys) {
  SQTable *t = _table(SELF());
  SQArray *a = SQArray::Create(v->_ss, 0);
  SQObjectPtr res(a), k, val;
  // Every entry is charged as it is appended.
  sqwork::Meter meter(v);
  for (SQInteger it = 0; (it = t->Next(it, k, val)) >= 0;) {
    if (!meter.Elements(1)) return SQ_ERROR;
    a->Append(keys ? k : val);
  }
  if (!meter.Finish()) return SQ_ERROR;
  v->Push(res);
  return 1;
}
static SQInteger table_keys(HSQUIRRELVM v) { return table_keys_values(v, true); }
static SQInteger table_values(HSQUIRRELVM v) { return table_keys_values(v, false); }

static bool CallFunc(HSQUIRRELVM v, const SQObjectPtr &f, std::initializer_list<SQObjectPtr> args, SQObjectPtr &out) {
  SQInteger base = v->_top + 1;
  v->Push(f);
  for (const SQObjectPtr &a : args) v->Push(a);
  bool ok = v->Call(f, (SQInteger)args.size(), base, out, false);
  v->Pop();
  return ok;
}

static SQInteger table_filter(HSQUIRRELVM v) {
  SQTable *t = _table(SELF());
  SQObjectPtr f = ARG(2);
  SQTable *r = SQTable::Create(v->_ss, 0);
  SQObjectPtr res(r), k, val, out;
  for (SQInteger it = 0; (it = t->Next(it, k, val)) >= 0;) {
    if (!ChargeCallback(v) || !CallFunc(v, f, {SELF(), k, val}, out)) return SQ_ERROR;
    if (!SQIsFalse(out)) r->NewSlot(k, val);
  }
  v->Push(res);
  return 1;
}

// map(func(key, value)): an array of what func gives for each slot, called with the table as this.
static SQInteger table_map(HSQUIRRELVM v) {
  SQTable *t = _table(SELF());
  SQObjectPtr f = ARG(2);
  SQArray *r = SQArray::Create(v->_ss, 0);
  SQObjectPtr res(r), k, val, out;
  for (SQInteger it = 0; (it = t->Next(it, k, val)) >= 0;) {
    if (!ChargeCallback(v) || !CallFunc(v, f, {SELF(), k, val}, out)) return SQ_ERROR;
    r->Append(out);
  }
  v->Push(res);
  return 1;
}

// ---- arrays ----
static SQValueVector &Vals(HSQUIRRELVM v) { return _array(SELF())->_values; }

static SQInteger array_append(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_arrayappend(v, 1)) ? ReturnSelf(v) : SQ_ERROR; }
// The methods the interpreter loop may run itself (their natives stay the reference: they
// run whenever the loop's conditions do not hold).
SQIntrinsic IntrinsicOf(SQFUNCTION f) {
  if (f == array_append) return SQI_APPEND;
  if (f == default_delegate_len) return SQI_LEN;
  return SQI_NONE;
}
static SQInteger array_extend(HSQUIRRELVM v) {
  SQObjectPtr other = ARG(2);
  auto &src = _array(other)->_values;
  SQCountedVector<SQObjectPtr> copy(src.begin(), src.end(), SQStateAllocator<SQObjectPtr>(v->_ss));
  for (auto &o : copy) Vals(v).push_back(o);
  sq_pop(v, 1);
  return ReturnSelf(v);
}
static SQInteger array_pop(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_arraypop(v, 1, SQTrue)) ? 1 : SQ_ERROR; }
static SQInteger array_top(HSQUIRRELVM v) {
  if (Vals(v).empty()) return sq_throwerror(v, "top() on a empty array");
  v->Push(Vals(v).back());  // as stored, like pop()
  return 1;
}
// Bytes moved in one block (a memmove that cannot be cut), charged a part at a time before it is
// made: a budget smaller than them stops the call within a part, before the move.
static bool ChargeBulkInParts(HSQUIRRELVM v, SQInteger bytes) {
  return bytes <= 0 || sqwork::InParts(v, (size_t)bytes, SQ_WORK_BULK_BYTES_PER_TICK, [](size_t, size_t) { return true; });
}
static SQInteger array_insert(HSQUIRRELVM v) {
  SQInteger idx;
  sq_getinteger(v, 2, &idx);
  // The values after idx move up a place in one block.
  if (!ChargeBulkInParts(v, ((SQInteger)Vals(v).size() - idx) * (SQInteger)sizeof(SQObjectPtr))) return SQ_ERROR;
  if (SQ_FAILED(sq_arrayinsert(v, 1, idx))) return sq_throwerror(v, "index out of range");
  return ReturnSelf(v);
}
static SQInteger array_remove(HSQUIRRELVM v) {
  SQInteger idx;
  sq_getinteger(v, 2, &idx);
  auto &vals = Vals(v);
  if (idx < 0 || idx >= (SQInteger)vals.size()) return sq_throwerror(v, "idx out of range");
  if (!ChargeBulkInParts(v, ((SQInteger)vals.size() - idx) * (SQInteger)sizeof(SQObjectPtr))) return SQ_ERROR;
  SQObjectPtr val = SQRealValue(vals[idx]);
  vals.erase(vals.begin() + idx);
  v->Push(val);
  return 1;
}
// Resizes the array to size, new values set to fill: the values made or let go are charged a
// part at a time as it goes (false: the call must stop, the array keeping the length it
// reached).
bool SQArrayResizeCharged(HSQUIRRELVM v, const SQObjectPtr &arr, SQInteger size, const SQObjectPtr &fill) {
  SQObjectPtr self = arr;
  SQInteger old = (SQInteger)_array(self)->_values.size();
  if (size > old) _array(self)->_values.ReserveRoom((size_t)size);
  const SQInteger part = (SQInteger)sqwork::PartOf(SQ_WORK_MOVED_ELEMENTS_PER_TICK);
  sqwork::Meter meter(v);
  for (SQInteger at = old; at != size;) {
    const SQInteger next = size > at ? (size - at > part ? at + part : size) : (at - size > part ? at - part : size);
    auto &vals = _array(self)->_values;
    vals.resize((size_t)next);
    for (SQInteger i = at; i < next; i++) vals[i] = fill;
    // A release hook of a value let go may have changed the array: it stays as the hook left it.
    if ((SQInteger)_array(self)->_values.size() != next) break;
    if (!meter.Moved((size_t)(next > at ? next - at : at - next))) return false;
    at = next;
  }
  return meter.Finish();
}

static SQInteger array_resize(HSQUIRRELVM v) {
  SQInteger size;
  sq_getinteger(v, 2, &size);
  if (size < 0) return sq_throwerror(v, "resizing to negative length");
  if (size > kMaxArraySize) return sq_throwerror(v, "size too big");
  SQObjectPtr fill;
  if (sq_gettop(v) > 2) fill = ARG(3);
  if (!SQArrayResizeCharged(v, SELF(), size, fill)) return SQ_ERROR;
  return ReturnSelf(v);
}
static SQInteger array_reverse(HSQUIRRELVM v) {
  // Every pair of values swapped in place is charged as moved, a part at a time; a reverse stopped part
  // way leaves the pairs from both ends swapped, the middle as it was.
  auto &vals = Vals(v);
  const size_t n = vals.size();
  if (!sqwork::InParts(v, n / 2, SQ_WORK_MOVED_ELEMENTS_PER_TICK, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; i++) std::swap(vals[i], vals[n - 1 - i]);
        return true;
      }))
    return SQ_ERROR;
  return ReturnSelf(v);
}
static SQInteger array_slice(HSQUIRRELVM v) {
  auto &vals = Vals(v);
  SQInteger a, b;
  if (const SQChar *err = SliceBounds(v, (SQInteger)vals.size(), a, b)) return sq_throwerror(v, err);
  SQArray *r = SQArray::Create(v->_ss, 0);
  SQObjectPtr res(r);
  // Every value is charged as it is copied.
  sqwork::Meter meter(v);
  for (SQInteger i = a; i < b; i++) {
    if (!meter.Elements(1)) return SQ_ERROR;
    r->Append(vals[i]);
  }
  if (!meter.Finish()) return SQ_ERROR;
  v->Push(res);
  return 1;
}

// Compares two elements of the array being sorted (which has `size` elements and is the
// native's self); a comparator that changes the array's length stops the sort.
static bool SortCompare(HSQUIRRELVM v, const SQObjectPtr &f, const SQObjectPtr &a, const SQObjectPtr &b,
                        SQInteger &res, size_t size) {
  if (sq_type(f) == OT_NULL) {
    const bool callsMetamethod = MayCallMetamethod(SQRealValue(a)) || MayCallMetamethod(SQRealValue(b));
    return v->ChargeWork(callsMetamethod ? SQ_WORK_TICKS_PER_CALLBACK : 1) && v->Compare(SQRealValue(a), SQRealValue(b), res);
  }
  if (!ChargeCallback(v)) return false;
  // The arguments go straight onto the stack: the comparator runs once per comparison.
  SQObjectPtr out;
  const SQInteger base = v->_top + 1;
  v->Push(f);
  v->Push(v->_roottable);
  v->PushCopy(SQRealValue(a));
  v->PushCopy(SQRealValue(b));
  const bool ok = v->Call(f, 3, base, out, false);
  v->Pop();
  // A comparator that fails with anything but a text fails the sort with a text of its own.
  if (!ok) return sq_type(v->_lasterror) == OT_STRING ? false : v->SetError("compare func failed");
  if (Vals(v).size() != size) return v->SetError("array resized during sort operation");
  // Any number or bool will do, read as an integer (0.5 is 0).
  switch (sq_type(out)) {
    case OT_INTEGER:
    case OT_BOOL: res = _integer(out); break;
    case OT_FLOAT: res = SQFloatToInt(_float(out)); break;
    default: return v->SetError("numeric value expected as return value of the compare function");
  }
  return true;
}

// Heap sort over a heap whose node i has the children 2i and 2i+1 (so the root is its own
// first child). It is not stable: elements that compare equal end in the order this particular
// heap leaves them, which scripts observe. A comparator that makes an element its own larger
// child is inconsistent.
static bool SiftDown(HSQUIRRELVM v, const SQObjectPtr &f, SQValueVector &a, SQInteger root, SQInteger bottom) {
  // The array is sorted in place, as 3.2 sorts it; a comparator that resizes it fails the sort
  // (SortCompare checks the size after every call), so every index here stays inside it.
  const size_t size = a.size();
  for (;;) {
    SQInteger child = root * 2;
    if (child > bottom) return true;
    SQInteger r;
    if (child != bottom) {
      if (!SortCompare(v, f, a[child], a[child + 1], r, size)) return false;
      if (r <= 0) child++;
    }
    if (!SortCompare(v, f, a[root], a[child], r, size)) return false;
    if (r >= 0) return true;
    if (root == child) return v->SetError("inconsistent compare function");
    std::swap(a[root], a[child]);
    root = child;
  }
}

static bool HeapSort(HSQUIRRELVM v, const SQObjectPtr &f, SQValueVector &a) {
  SQInteger n = (SQInteger)a.size();
  for (SQInteger i = n / 2; i >= 0; i--)
    if (!SiftDown(v, f, a, i, n - 1)) return false;
  for (SQInteger i = n - 1; i >= 1; i--) {
    std::swap(a[0], a[i]);
    if (!SiftDown(v, f, a, 0, i - 1)) return false;
  }
  return true;
}

// Integers alone, without a comparator, come out the same whatever the algorithm. They are
// sorted in a copy, every comparison charged as it goes (a part at a time, at the rate of values
// moved without a call: two integers compared in place); a sort the charge
// stops leaves the array as it was (false, the error set).
struct SQSortStopped {};
static bool SortIntegers(HSQUIRRELVM v, SQValueVector &vals) {
  // The copy is counted against the memory bound and charged as it is written.
  SQWorkText room(v->_ss, vals.size() * sizeof(SQInteger));
  SQInteger *ints = (SQInteger *)room.data();
  const size_t count = vals.size();
  sqwork::Meter meter(v);
  for (size_t i = 0; i < count; i++) {
    if (!meter.Moved(1)) return false;
    ints[i] = _integer(vals[i]);
  }
  size_t compared = 0;
  const size_t part = sqwork::PartOf(SQ_WORK_MOVED_ELEMENTS_PER_TICK);
  try {
    std::sort(ints, ints + count, [&](SQInteger a, SQInteger b) {
      if (++compared == part) {
        compared = 0;
        if (!meter.Moved(part)) throw SQSortStopped{};
      }
      return a < b;
    });
  } catch (const SQSortStopped &) {
    return false;
  }
  if (!meter.Moved(compared) || !meter.Finish()) return false;
  // The sorted values go back whole (a stop is told once they are).
  bool goesOn = true;
  for (size_t i = 0; i < count; i++) {
    if (!meter.Moved(1)) goesOn = false;
    vals[i] = SQObjectPtr(ints[i]);
  }
  return meter.Finish() && goesOn;
}

static SQInteger array_sort(HSQUIRRELVM v) {
  // Fewer than two elements are sorted already: the comparator is not called.
  if (Vals(v).size() < 2) return ReturnSelf(v);
  SQObjectPtr f;
  if (sq_gettop(v) > 1) f = ARG(2);
  if (sq_type(f) == OT_NULL &&
      std::all_of(Vals(v).begin(), Vals(v).end(), [](const SQObjectPtr &o) { return sq_type(o) == OT_INTEGER; })) {
    return SortIntegers(v, Vals(v)) ? ReturnSelf(v) : SQ_ERROR;
  }
  SQObjectPtr self = SELF();
  // What was sorted stays sorted when a comparison fails part way.
  if (!HeapSort(v, f, _array(self)->_values)) return SQ_ERROR;
  sq_push(v, 1);
  return 1;
}

// How many arguments (with `this`) a map or apply callback is given: a script function as many
// as it declares (its vargv counts as one), a native function as many as its check demands, or
// four when it demands none or a least number. `this` and the value, the index, the array follow
// in that order; a callback that wants none of them, or more than all three, cannot be called.
static SQInteger CallbackArgs(const SQObjectPtr &f) {
  if (sq_type(f) == OT_CLOSURE) {
    SQFunctionProto *p = _closure(f)->Proto();
    return p->_nparams + (p->_varparams ? 1 : 0);
  }
  SQInteger check = sq_type(f) == OT_NATIVECLOSURE ? _nativeclosure(f)->_nparamscheck : 0;
  return check > 0 ? check : 4;
}

// The arguments go straight onto the stack, as a sort comparison's do.
static bool CallItem(HSQUIRRELVM v, const SQObjectPtr &f, SQInteger nargs, const SQObjectPtr &self, SQInteger i,
                     SQObjectPtr &out) {
  if (nargs < 2 || nargs > 4) return v->SetError("attempt to call 'array'");
  if (!ChargeCallback(v)) return false;
  const SQInteger base = v->_top + 1;
  v->Push(f);
  v->PushCopy(self);
  v->PushCopy(SQRealValue(_array(self)->_values[i]));
  if (nargs >= 3) v->Push(SQObjectPtr(i));
  if (nargs == 4) v->PushCopy(self);
  const bool ok = v->Call(f, nargs, base, out, false);
  v->Pop();
  return ok;
}

static SQInteger array_map(HSQUIRRELVM v) {
  SQObjectPtr self = SELF(), f = ARG(2);
  SQInteger arity = CallbackArgs(f);
  SQArray *r = SQArray::Create(v->_ss, 0);
  SQObjectPtr res(r), out;
  r->_values.reserve((size_t)_array(self)->Size());  // one allocation, not one per growth
  for (SQInteger i = 0; i < _array(self)->Size(); i++) {
    if (!CallItem(v, f, arity, self, i, out)) return SQ_ERROR;
    r->Append(out);
  }
  v->Push(res);
  return 1;
}
static SQInteger array_apply(HSQUIRRELVM v) {
  SQObjectPtr self = SELF(), f = ARG(2), out;
  SQInteger arity = CallbackArgs(f);
  for (SQInteger i = 0; i < _array(self)->Size(); i++) {
    if (!CallItem(v, f, arity, self, i, out)) return SQ_ERROR;
    if (i < _array(self)->Size()) _array(self)->_values[i] = out;
  }
  sq_push(v, 1);
  return 1;
}
static SQInteger array_reduce(HSQUIRRELVM v) {
  SQObjectPtr self = SELF(), f = ARG(2);
  auto &vals = _array(self)->_values;
  SQInteger i = 0;
  SQObjectPtr acc;
  if (sq_gettop(v) > 2) acc = ARG(3);
  else if (!vals.empty()) acc = SQRealValue(vals[i++]);
  else {
    v->Push(_null_);
    return 1;
  }
  for (; i < (SQInteger)_array(self)->Size(); i++) {
    SQObjectPtr out;
    if (!ChargeCallback(v) || !CallFunc(v, f, {self, acc, SQRealValue(_array(self)->_values[i])}, out))
      return SQ_ERROR;
    acc = out;
  }
  v->Push(acc);
  return 1;
}
static SQInteger array_filter(HSQUIRRELVM v) {
  SQObjectPtr self = SELF(), f = ARG(2), out;
  SQArray *r = SQArray::Create(v->_ss, 0);
  SQObjectPtr res(r);
  // No room reserved for the whole array: a filter keeps a part of it, and the result grows
  // by doubling as 3.2's does.
  for (SQInteger i = 0; i < _array(self)->Size(); i++) {
    if (!ChargeCallback(v)) return SQ_ERROR;
    SQObjectPtr val = SQRealValue(_array(self)->_values[i]);
    // The arguments go straight onto the stack, as a sort comparison's do.
    const SQInteger base = v->_top + 1;
    v->Push(f);
    v->PushCopy(self);
    v->Push(SQObjectPtr(i));
    v->PushCopy(val);
    const bool ok = v->Call(f, 3, base, out, false);
    v->Pop();
    if (!ok) return SQ_ERROR;
    if (!SQIsFalse(out)) r->Append(val);
  }
  v->Push(res);
  return 1;
}
static SQInteger array_find(HSQUIRRELVM v) {
  SQObjectPtr self = SELF(), val = ARG(2);
  auto &vals = _array(self)->_values;
  // The elements compared are charged a chunk at a time as the search goes, the last part when
  // it ends.
  size_t charged = 0, i = 0;
  for (; i < vals.size(); i++) {
    if (i - charged == (size_t)kChargeChunk) {
      if (!v->ChargeElements(kChargeChunk)) return SQ_ERROR;
      charged = i;
    }
    if (v->IsEqual(SQRealValue(vals[i]), val)) {
      if (!v->ChargeElements((SQInteger)(i + 1 - charged))) return SQ_ERROR;
      v->Push(SQObjectPtr((SQInteger)i));
      return 1;
    }
  }
  if (!v->ChargeElements((SQInteger)(i - charged))) return SQ_ERROR;
  v->Push(_null_);
  return 1;
}

// ---- functions ----
// call reports an error where it happens, even inside a try around the call; the caller's own
// loop reports it again if nothing there catches it (so a recursion through call reports it at
// every level).
static SQInteger closure_call(HSQUIRRELVM v) {
  SQInteger n = sq_gettop(v) - 1;
  if (!ChargeCallback(v)) return SQ_ERROR;
  if (SQ_SUCCEEDED(sq_call(v, n, SQTrue, SQTrue))) return 1;
  v->_errorreported = false;
  v->_errorthrown = true;  // the callee's error goes on as it is, even a null one
  return SQ_ERROR;
}
// pcall and pacall call without the error handler; an error still reaches the caller.
static SQInteger closure_pcall(HSQUIRRELVM v) {
  SQInteger n = sq_gettop(v) - 1;
  if (!ChargeCallback(v)) return SQ_ERROR;
  return SQ_SUCCEEDED(sq_call(v, n, SQTrue, SQFalse)) ? 1 : SQ_ERROR;
}
// What a call needs on the stack besides its arguments and its function's own slots (a native's
// reserve, the frame's bookkeeping), with room to spare.
static constexpr SQInteger kCalleeRoom = 64;
static SQInteger closure_acall_impl(HSQUIRRELVM v, bool raise) {
  SQObjectPtr arr = ARG(2);
  if (!ChargeCallback(v)) return SQ_ERROR;
  // The argument array stays on the stack below the call, where the collector sees it; its
  // values are pushed (nothing runs meanwhile that could change it), each charged. The stack
  // grows first to hold them and what the callee's frame needs, charged as it is made.
  const SQInteger n = (SQInteger)_array(arr)->_values.size();
  const SQObjectPtr &callee = SELF();
  const SQInteger frame = sq_type(callee) == OT_CLOSURE ? 2 * _closure(callee)->Proto()->_stacksize : 0;
  if (!v->EnsureStackCharged(v->_top + 1 + n + frame + kCalleeRoom)) return SQ_ERROR;
  sqwork::Meter meter(v);
  sq_push(v, 1);
  for (SQInteger i = 0; i < n; i++) {
    if (!meter.Moved(1)) return SQ_ERROR;
    v->Push(_array(arr)->_values[(size_t)i]);
  }
  if (!meter.Finish()) return SQ_ERROR;
  if (SQ_SUCCEEDED(sq_call(v, n, SQTrue, raise ? SQTrue : SQFalse))) return 1;
  if (raise) v->_errorreported = false;
  v->_errorthrown = true;  // the callee's error goes on as it is, even a null one
  return SQ_ERROR;
}
static SQInteger closure_acall(HSQUIRRELVM v) { return closure_acall_impl(v, true); }
static SQInteger closure_pacall(HSQUIRRELVM v) { return closure_acall_impl(v, false); }
static SQInteger closure_bindenv(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_bindenv(v, 1)) ? 1 : SQ_ERROR; }
static SQInteger closure_setroot(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_setclosureroot(v, 1)) ? 0 : SQ_ERROR; }
static SQInteger closure_getroot(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getclosureroot(v, 1)) ? 1 : SQ_ERROR; }

static void SetSlot(HSQUIRRELVM v, const char *key, const SQObjectPtr &val) {
  _table(v->Top())->NewSlot(MakeString(v, key), val);
}

static SQInteger closure_getinfos(HSQUIRRELVM v) {
  SQObjectPtr o = SELF();
  sq_newtable(v);
  if (sq_type(o) == OT_CLOSURE) {
    SQFunctionProto *p = _closure(o)->Proto();
    SQArray *params = SQArray::Create(v->_ss, 0);
    SQObjectPtr hp(params);
    for (auto &n : p->_parameters) params->Append(n);
    if (p->_varparams) {
      params->Append(MakeString(v, "vargv"));
      params->Append(MakeString(v, "..."));
    }
    SQArray *defs = SQArray::Create(v->_ss, 0);
    SQObjectPtr hd(defs);
    for (auto &d : _closure(o)->_defaultparams) defs->Append(d);
    SetSlot(v, "native", SQObjectPtr(false));
    SetSlot(v, "name", p->_name);
    SetSlot(v, "src", p->_sourcename);
    SetSlot(v, "parameters", hp);
    SetSlot(v, "varargs", SQObjectPtr((SQInteger)(p->_varparams ? 1 : 0)));
    SetSlot(v, "defparams", hd);
  } else {
    SQNativeClosure *nc = _nativeclosure(o);
    // No type mask gives null rather than an empty list.
    SQObjectPtr ht;
    if (!nc->_typecheck.empty()) {
      SQArray *tc = SQArray::Create(v->_ss, 0);
      ht = SQObjectPtr(tc);
      for (SQInteger m : nc->_typecheck) tc->Append(SQObjectPtr(m));
    }
    SetSlot(v, "native", SQObjectPtr(true));
    SetSlot(v, "name", nc->_name);
    SetSlot(v, "paramscheck", SQObjectPtr(nc->_nparamscheck));
    SetSlot(v, "typecheck", ht);
  }
  return 1;
}

// ---- generators ----
static SQInteger generator_getstatus(HSQUIRRELVM v) {
  static const char *const names[] = {"running", "suspended", "dead"};
  v->Push(MakeString(v, names[_generator(SELF())->_state]));
  return 1;
}

// ---- threads ----
static SQInteger thread_call(HSQUIRRELVM v) {
  SQObjectPtr o = SELF();
  SQVM *t = _thread(o);
  // The thread is looked at and called, or its refusal made (a text formatted and raised), at
  // a callback's cost either way.
  if (!ChargeCallback(v)) return SQ_ERROR;
  // A suspended thread has no function of its own to call at the bottom of its stack.
  // The value the thread left in its function's highest slot stands where the function would be.
  if (t->_suspended) {
    v->SetError("attempt to call '%s'", GetTypeName(t->_handedtype));
    return SQ_ERROR;
  }
  if (!t->_callstack.empty()) {
    // A running thread: the value on top of its stack stands where the function would be.
    v->SetError("attempt to call '%s'", GetTypeName(t->_top > 0 ? sq_type(t->_stack[t->_top - 1]) : OT_NULL));
    return SQ_ERROR;
  }
  SQInteger nparams = sq_gettop(v);
  t->Push(t->_roottable);
  for (SQInteger i = 2; i <= nparams; i++) sq_move(t, v, i);
  if (SQ_SUCCEEDED(sq_call(t, nparams, SQTrue, SQTrue))) {
    sq_move(v, t, -1);
    sq_pop(t, 1);
    return 1;
  }
  // The error was reported inside the thread; the caller reports it again where it lands
  // (but a spent budget, which nothing catches, is reported once).
  v->_lasterror = t->_lasterror;
  v->_errorthrown = true;  // even a null one
  if (v->_ss->_budgetstopped) v->_errorreported = t->_errorreported;
  return SQ_ERROR;
}

static SQInteger thread_wakeup_impl(HSQUIRRELVM v, bool throwerror) {
  SQObjectPtr o = SELF();
  SQVM *t = _thread(o);
  SQInteger state = sq_getvmstate(t);
  if (state != SQ_VMSTATE_SUSPENDED) {
    return sq_throwerror(v, state == SQ_VMSTATE_IDLE ? "cannot wakeup a idle thread" : "cannot wakeup a running thread");
  }
  SQInteger wakeupret = sq_gettop(v) > 1 ? 1 : 0;
  if (wakeupret) sq_move(t, v, 2);
  // wakeupthrow(value, propagate): the error is always reported inside the thread; it
  // reaches the caller only when propagate is true (the default).
  SQBool propagate = SQTrue;
  if (throwerror) {
    wakeupret = 0;  // the value is thrown, not returned by suspend()
    if (sq_gettop(v) > 2) sq_tobool(v, 3, &propagate);
  }
  if (SQ_SUCCEEDED(sq_wakeupvm(t, wakeupret, SQTrue, SQTrue, throwerror ? SQTrue : SQFalse))) {
    sq_move(v, t, -1);
    sq_pop(t, 1);
    if (sq_getvmstate(t) == SQ_VMSTATE_IDLE) sq_settop(t, 1);
    return 1;
  }
  sq_settop(t, 1);
  if (!propagate) return 0;
  // The error was reported inside the thread; the caller reports it again where it lands
  // (but a spent budget, which nothing catches, is reported once).
  v->_lasterror = t->_lasterror;
  v->_errorthrown = true;  // even a null one
  if (v->_ss->_budgetstopped) v->_errorreported = t->_errorreported;
  return SQ_ERROR;
}
static SQInteger thread_wakeup(HSQUIRRELVM v) { return thread_wakeup_impl(v, false); }
static SQInteger thread_wakeupthrow(HSQUIRRELVM v) { return thread_wakeup_impl(v, true); }

static SQInteger thread_getstatus(HSQUIRRELVM v) {
  static const char *const names[] = {"idle", "running", "suspended"};
  v->Push(MakeString(v, names[sq_getvmstate(_thread(SELF()))]));
  return 1;
}

static SQInteger thread_getstackinfos(HSQUIRRELVM v) {
  SQVM *t = _thread(SELF());
  SQInteger level;
  sq_getinteger(v, 2, &level);
  SQStackInfos si;
  if (SQ_FAILED(sq_stackinfos(t, level, &si))) {
    v->Push(_null_);
    return 1;
  }
  sq_newtable(v);
  SetSlot(v, "func", MakeString(v, si.funcname));
  SetSlot(v, "src", MakeString(v, si.source));
  SetSlot(v, "line", SQObjectPtr(si.line));
  SQTable *locals = SQTable::Create(v->_ss, 0);
  SQObjectPtr hl(locals);
  const SQChar *name;
  for (SQUnsignedInteger seq = 0; (name = sq_getlocal(t, level, seq)); seq++) {
    locals->NewSlot(MakeString(v, name), t->Top());
    sq_pop(t, 1);
  }
  SetSlot(v, "locals", hl);
  return 1;
}

// ---- classes and instances ----
static SQInteger class_getattributes(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getattributes(v, 1)) ? 1 : SQ_ERROR; }
static SQInteger class_setattributes(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_setattributes(v, 1)) ? 1 : SQ_ERROR; }
static SQInteger class_instance(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_createinstance(v, 1)) ? 1 : SQ_ERROR; }
static SQInteger class_getbase(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getbase(v, 1)) ? 1 : SQ_ERROR; }
static SQInteger class_newmember_impl(HSQUIRRELVM v, bool raw) {
  SQInteger top = sq_gettop(v);
  SQBool bstatic = SQFalse;
  if (top == 5) {
    sq_tobool(v, -1, &bstatic);
    sq_pop(v, 1);
  }
  if (top < 4) sq_pushnull(v);
  SQRESULT r = raw ? sq_rawnewmember(v, 1, bstatic) : sq_newmember(v, 1, bstatic);
  return SQ_SUCCEEDED(r) ? ReturnSelf(v) : SQ_ERROR;
}
static SQInteger class_newmember(HSQUIRRELVM v) { return class_newmember_impl(v, false); }
static SQInteger class_rawnewmember(HSQUIRRELVM v) { return class_newmember_impl(v, true); }
static SQInteger instance_getclass(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getclass(v, 1)) ? 1 : SQ_ERROR; }

// ---- weak references ----
static SQInteger weakref_ref(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getweakrefval(v, 1)) ? 1 : SQ_ERROR; }

const SQRegFunction g_number_delegate_funcs[] = {
    {"tointeger", number_tointeger, 1, "n|b"}, {"tofloat", number_tofloat, 1, "n|b"},
    {"tostring", default_delegate_tostring, 1, "."}, {"tochar", number_tochar, 1, "n|b"},
    {"weakref", obj_weakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_string_delegate_funcs[] = {
    {"len", default_delegate_len, 1, "s"}, {"tointeger", string_tointeger, -1, "sn"},
    {"tofloat", string_tofloat, 1, "s"}, {"tostring", default_delegate_tostring, 1, "."},
    {"slice", string_slice, -1, "s n  n"}, {"find", string_find, -2, "s s n"},
    {"tolower", string_tolower, -1, "s n n"}, {"toupper", string_toupper, -1, "s n n"},
    {"weakref", obj_weakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_table_delegate_funcs[] = {
    {"len", default_delegate_len, 1, "t"}, {"rawget", container_rawget, 2, "t"},
    {"rawset", container_rawset, 3, "t"}, {"rawdelete", table_rawdelete, 2, "t"},
    {"rawin", container_rawexists, 2, "t"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."}, {"clear", obj_clear, 1, "."},
    {"setdelegate", table_setdelegate, 2, ".t|o"}, {"getdelegate", table_getdelegate, 1, "."},
    {"filter", table_filter, 2, "tc"}, {"map", table_map, 2, "tc"}, {"keys", table_keys, 1, "t"}, {"values", table_values, 1, "t"},
    {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_array_delegate_funcs[] = {
    {"len", default_delegate_len, 1, "a"}, {"append", array_append, 2, "a"},
    {"extend", array_extend, 2, "aa"}, {"push", array_append, 2, "a"}, {"pop", array_pop, 1, "a"},
    {"top", array_top, 1, "a"}, {"insert", array_insert, 3, "an"}, {"remove", array_remove, 2, "an"},
    {"resize", array_resize, -2, "an"}, {"reverse", array_reverse, 1, "a"}, {"sort", array_sort, -1, "ac"},
    {"slice", array_slice, -1, "ann"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."}, {"clear", obj_clear, 1, "."},
    {"map", array_map, 2, "ac"}, {"apply", array_apply, 2, "ac"}, {"reduce", array_reduce, -2, "ac."},
    {"filter", array_filter, 2, "ac"}, {"find", array_find, 2, "a."}, {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_closure_delegate_funcs[] = {
    {"call", closure_call, -1, "c"}, {"pcall", closure_pcall, -1, "c"}, {"acall", closure_acall, 2, "ca"},
    {"pacall", closure_pacall, 2, "ca"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."}, {"bindenv", closure_bindenv, 2, "c x|y|t"},
    {"getinfos", closure_getinfos, 1, "c"}, {"setroot", closure_setroot, 2, "ct"},
    {"getroot", closure_getroot, 1, "c"}, {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_generator_delegate_funcs[] = {
    {"getstatus", generator_getstatus, 1, "g"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_thread_delegate_funcs[] = {
    {"call", thread_call, -1, "v"}, {"wakeup", thread_wakeup, -1, "v"},
    {"wakeupthrow", thread_wakeupthrow, -2, "v.b"}, {"getstatus", thread_getstatus, 1, "v"},
    {"weakref", obj_weakref, 1, nullptr}, {"getstackinfos", thread_getstackinfos, 2, "vn"},
    {"tostring", default_delegate_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_class_delegate_funcs[] = {
    {"getattributes", class_getattributes, 2, "y."}, {"setattributes", class_setattributes, 3, "y.."},
    {"rawget", container_rawget, 2, "y"}, {"rawset", container_rawset, 3, "y"},
    {"rawin", container_rawexists, 2, "y"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."}, {"instance", class_instance, 1, "y"},
    {"getbase", class_getbase, 1, "y"}, {"newmember", class_newmember, -3, "y"},
    {"rawnewmember", class_rawnewmember, -3, "y"}, {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_instance_delegate_funcs[] = {
    {"getclass", instance_getclass, 1, "x"}, {"rawget", container_rawget, 2, "x"},
    {"rawset", container_rawset, 3, "x"}, {"rawin", container_rawexists, 2, "x"},
    {"weakref", obj_weakref, 1, nullptr}, {"tostring", default_delegate_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr}};

const SQRegFunction g_weakref_delegate_funcs[] = {
    {"ref", weakref_ref, 1, "r"}, {"weakref", obj_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};
