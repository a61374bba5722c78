// VM value operations: get/set with delegation and metamethods, arithmetic, comparison, tostring.
#include "sqvm.h"
#include "sqarray.h"
#include "squserdata.h"
#include <charconv>
#include "sqnumtext.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Longest string concatenation may build: far beyond any real script, well before memory runs out.
static const SQInteger kMaxStringLength = (SQInteger)1 << 28;

SQObjectPtr MakeString(SQVM *v, const SQChar *s, SQInteger len) {
  return SQObjectPtr(SQString::Create(v->_ss, s, len));
}

bool SQVM::SetError(const SQChar *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  _lasterror = MakeString(this, buf);
  _errorreported = false;
  return false;
}

void SQVM::Throw() { throw SQScriptError(); }

bool SQVM::ClockStops() {
  SQSharedState *ss = _ss;
  const uint32_t beat = g_sqclockbeat.load(std::memory_order_relaxed);
  // Once a beat: the hook may be slow (it may ask the window system). Without a beat (no
  // thread for it), at every look, which then comes only at the end of a slice.
  if (beat != ss->_clockbeat || !SQClockBeatRunning()) {
    ss->_clockbeat = beat;
    if (ss->_interrupthook && ss->_interrupthook(this)) ss->_cancel.store(true, std::memory_order_relaxed);
  }
  if (ss->_cancel.load(std::memory_order_relaxed)) {
    ss->_budgetstopped = true;
    return true;
  }
  if (ss->_deadline != 0 && SQSteadyNanoseconds() >= ss->_deadline) {
    ss->_deadlinepassed = true;
    ss->_budgetstopped = true;
    return true;
  }
  return false;
}

void SQVM::SetStopError() {
  SQSharedState *ss = _ss;
  ss->_ticks = 0;
  SetError(ss->_cancel.load(std::memory_order_relaxed) ? "the script was cancelled"
           : ss->_deadlinepassed                        ? "the script ran past its time limit"
                                                        : "the script ran past its budget of instructions");
}

bool SQVM::LookAtClock() {
  // A call already stopped is told by its ticks; the natives that run while its error is
  // reported go on.
  if (_ss->_budgetstopped || !ClockStops()) return false;
  SetStopError();
  return true;
}

bool SQVM::ClockStopsCall() {
  return (_ss->_cancel.load(std::memory_order_relaxed) ||
          g_sqclockbeat.load(std::memory_order_relaxed) != _ss->_clockbeat) &&
         LookAtClock();
}

bool SQVM::NativeReturnStops(bool wasstopped) {
  SQSharedState *ss = _ss;
  // The common case in one test: nothing stopped, ticks left, no cancel, no new beat.
  const int look = int(ss->_budgetstopped) | int(ss->_ticks < 0) | int(ss->_cancel.load(std::memory_order_relaxed)) |
                   int(g_sqclockbeat.load(std::memory_order_relaxed) != ss->_clockbeat);
  if (__builtin_expect(look == 0, 1)) return false;
  if (ss->_budgetstopped) {
    if (wasstopped) return false;
    // A stop a script the native called met was told there already.
    if (!_errorreported) SetStopError();
    return true;
  }
  if (ss->_ticks < 0) return BudgetExpired();
  return ClockStopsCall();
}

bool SQVM::BudgetExpired() {
  SQSharedState *ss = _ss;
  bool beaten;
  ss->_ticks.TakeBeats(beaten);
  if (!ss->_budgetstopped && !ClockStops()) {
    // The pages taken afresh during the slice are charged at its end.
    if (ss->_budgetleft >= 0) ss->ChargeFreshPages();
    // A beat may come while the clock is looked at (the hook can take a while): its debt is
    // paid too, and only what is left once it is counts, never the count with a debt in it.
    const SQInteger ticks = ss->_ticks.TakeBeats(beaten);
    // Only a beat (or a cancel) ran the ticks out: the slice goes on.
    if (ticks >= 0) return false;
    if (ss->_budgetleft < 0) {
      ss->_ticks = SQSharedState::kBudgetSlice;
      return false;
    }
    // What is left: the tick that ran out, and what charges took beyond the slice.
    SQInteger left = ss->_budgetleft + ticks;
    if (left >= 0) {
      SQInteger n = left < SQSharedState::kBudgetSlice ? left : SQSharedState::kBudgetSlice;
      ss->_budgetleft = left - n;
      ss->_ticks = n;
      return false;
    }
    ss->_budgetpast = -left;
    ss->_budgetleft = 0;
    ss->_overdrawn = -left;
    ss->_budgetstopped = true;
  }
  SetStopError();
  return true;
}

bool SQVM::ChargeWork(SQInteger ticks) {
  _ss->_ticks -= ticks;
  if (_ss->_ticks < 0) return !BudgetExpired();
  return !ClockStopsCall();
}

static void PrintObjVal(SQVM *v, const SQObject &o, char *buf, size_t size) {
  switch (sq_type(o)) {
    case OT_STRING: snprintf(buf, size, "%s", _string(o)->_val); break;
    case OT_INTEGER: snprintf(buf, size, "%lld", _integer(o)); break;
    case OT_FLOAT: snprintf(buf, size, "%.14g", (double)_float(o)); break;
    default: snprintf(buf, size, "%s", GetTypeName(o)); break;
  }
}

void SQVM::ErrorIndexNotFound(const SQObjectPtr &key) {
  char buf[256];
  if (sq_type(key) == OT_STRING) {
    // The common case, put together directly: scripts probe for members inside try often.
    static const char head[] = "the index '", tail[] = "' does not exist";
    size_t n = strnlen(_string(key)->_val, 50);
    memcpy(buf, head, sizeof(head) - 1);
    memcpy(buf + sizeof(head) - 1, _string(key)->_val, n);
    memcpy(buf + sizeof(head) - 1 + n, tail, sizeof(tail));
    _lasterror = MakeString(this, buf, (SQInteger)(sizeof(head) - 1 + n + sizeof(tail) - 1));
    _errorreported = false;
    return;
  }
  PrintObjVal(this, key, buf, sizeof(buf));
  SetError("the index '%.50s' does not exist", buf);
}

SQTable *SQVM::DefaultDelegate(const SQObjectPtr &o) {
  switch (sq_type(o)) {
    case OT_TABLE: return _table(_ss->_table_default_delegate);
    case OT_ARRAY: return _table(_ss->_array_default_delegate);
    case OT_STRING: return _table(_ss->_string_default_delegate);
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: return _table(_ss->_number_default_delegate);
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: return _table(_ss->_closure_default_delegate);
    case OT_GENERATOR: return _table(_ss->_generator_default_delegate);
    case OT_THREAD: return _table(_ss->_thread_default_delegate);
    case OT_CLASS: return _table(_ss->_class_default_delegate);
    case OT_INSTANCE: return _table(_ss->_instance_default_delegate);
    case OT_WEAKREF: return _table(_ss->_weakref_default_delegate);
    default: return nullptr;
  }
}

bool SQVM::GetMetaMethod(const SQObjectPtr &o, SQMetaMethod mm, SQObjectPtr &closure) {
  switch (sq_type(o)) {
    case OT_INSTANCE:
      closure = _instance(o)->GetMetaMethod(mm);
      return sq_type(closure) != OT_NULL;
    case OT_TABLE:
    case OT_USERDATA: {
      SQTable *d = ((SQDelegable *)_refcounted(o))->_delegate;
      const SQObjectPtr &name = _ss->_metamethodnames[mm];
      // Each delegate looked in is a key looked up, a tick (a chain may be a thousand long).
      bool found = false;
      for (; d && !found; d = d->_delegate) found = d->Get(name, closure);
      return found;
    }
    default: return false;
  }
}

// Calls a metamethod with nargs values already pushed (this first); pops them.
bool SQVM::CallMetaMethod(const SQObjectPtr &closure, SQInteger nargs, SQObjectPtr &out) {
  Push(closure);
  // Move the callee below the arguments.
  for (SQInteger i = 0; i < nargs; i++) std::swap(_stack[_top - 1 - i], _stack[_top - 2 - i]);
  bool ok = Call(closure, nargs, _top - nargs, out, false);
  Pop();  // the callee
  return ok;
}

enum FallBack { FALLBACK_OK, FALLBACK_NO_MATCH, FALLBACK_ERROR };

static FallBack FallBackGet(SQVM *v, const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest) {
  switch (sq_type(self)) {
    case OT_TABLE:
    case OT_USERDATA: {
      // The delegate chain is searched slot by slot, then the built-in table methods every
      // delegate has; the _get metamethod (below) comes last.
      SQTable *d = ((SQDelegable *)_refcounted(self))->_delegate;
      if (!d) return FALLBACK_NO_MATCH;
      // Each delegate looked in is a key looked up, a tick (a chain may be a thousand long).
      for (SQTable *p = d; p; p = p->_delegate)
        if (p->Get(key, dest)) return FALLBACK_OK;
      if (_table(v->_ss->_table_default_delegate)->Get(key, dest)) return FALLBACK_OK;
      break;
    }
    case OT_INSTANCE: {
      SQObjectPtr mm;
      if (v->GetMetaMethod(self, MT_GET, mm)) {
        v->Push(self);
        v->Push(key);
        if (v->CallMetaMethod(mm, 2, dest)) return FALLBACK_OK;
        // A _get that throws null means "no such member".
        if (sq_type(v->_lasterror) == OT_NULL) return FALLBACK_NO_MATCH;
        return FALLBACK_ERROR;
      }
      break;
    }
    default: break;
  }
  if (sq_type(self) == OT_TABLE || sq_type(self) == OT_USERDATA) {
    SQObjectPtr mm;
    if (v->GetMetaMethod(self, MT_GET, mm)) {
      v->Push(self);
      v->Push(key);
      if (v->CallMetaMethod(mm, 2, dest)) return FALLBACK_OK;
      if (sq_type(v->_lasterror) == OT_NULL) return FALLBACK_NO_MATCH;
      return FALLBACK_ERROR;
    }
  }
  return FALLBACK_NO_MATCH;
}

bool SQVM::GetDelegated(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest) {
  SQTable *dd = DefaultDelegate(self);
  return dd && dd->Get(key, dest);
}

// Globals resolve in the root table the running closure was made under, which outlives a later
// setroottable; the thread's own root table serves when the closure has none.
const SQObject &SQVM::CurrentRoot() const {
  if (!_callstack.empty()) {
    const SQObjectPtr &cl = _callstack.back()._closure;
    if (sq_type(cl) == OT_CLOSURE) {
      const SQObjectPtr &r = _closure(cl)->_root;
      if (sq_type(r) == OT_WEAKREF && sq_type(_weakref(r)->_obj) == OT_TABLE)
        return _weakref(r)->_obj;
    }
  }
  return _roottable;
}

static bool RootTableOf(SQVM *v, SQObjectPtr &root) {
  root = v->CurrentRoot();
  return sq_type(root) == OT_TABLE;
}

// A weak reference stored in a container reads as the object it points to.
static inline bool Deref(SQObjectPtr &dest) {
  if (sq_type(dest) == OT_WEAKREF) dest = _weakref(dest)->_obj;
  return true;
}

bool SQVM::Get(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest, bool raw, bool rootfallback) {
  switch (sq_type(self)) {
    case OT_TABLE:
      if (_table(self)->Get(key, dest)) return Deref(dest);
      break;
    case OT_ARRAY:
      if (sq_isnumber(key)) {
        if (_array(self)->Get(tointeger(key), dest)) return Deref(dest);
        ErrorIndexNotFound(key);
        return false;
      }
      break;
    case OT_INSTANCE:
      if (_instance(self)->Get(key, dest)) return Deref(dest);
      break;
    case OT_CLASS:
      if (_class(self)->Get(key, dest)) return Deref(dest);
      break;
    case OT_STRING:
      if (sq_isnumber(key)) {
        SQInteger n = tointeger(key);
        SQInteger len = _string(self)->_len;
        if (n < 0) n += len;
        if (n >= 0 && n < len) {
          dest = SQObjectPtr((SQInteger)(signed char)_string(self)->_val[n]);
          return true;
        }
        ErrorIndexNotFound(key);
        return false;
      }
      break;
    default: break;
  }
  if (!raw) {
    switch (FallBackGet(this, self, key, dest)) {
      case FALLBACK_OK: return true;
      case FALLBACK_NO_MATCH: break;
      case FALLBACK_ERROR: return false;  // the _get metamethod failed: its error stands
    }
    if (GetDelegated(self, key, dest)) return true;
  }
  // The root table is searched as any table is: its delegates, its _get and the methods every
  // table has (so `len()` inside a method finds the table's `len`).
  if (rootfallback) {
    SQObjectPtr root;
    if (RootTableOf(this, root) && Get(root, key, dest, false, false)) return true;
  }
  ErrorIndexNotFound(key);
  return false;
}

bool SQVM::Set(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool rootfallback) {
  switch (sq_type(self)) {
    case OT_TABLE:
      if (_table(self)->Set(key, val)) return true;
      break;
    case OT_INSTANCE:
      if (_instance(self)->Set(key, val)) return true;
      break;
    case OT_ARRAY:
      if (!sq_isnumber(key)) return SetError("indexing %s with %s", GetTypeName(self), GetTypeName(key));
      if (!_array(self)->Set(tointeger(key), val)) {
        ErrorIndexNotFound(key);
        return false;
      }
      return true;
    case OT_USERDATA: break;
    default: return SetError("trying to set '%s'", GetTypeName(self));
  }
  // Delegates and the _set metamethod.
  if (sq_type(self) == OT_TABLE || sq_type(self) == OT_INSTANCE || sq_type(self) == OT_USERDATA) {
    SQObjectPtr mm;
    if (sq_type(self) != OT_INSTANCE) {
      SQTable *d = ((SQDelegable *)_refcounted(self))->_delegate;
      // A write through a delegate chain lands on the delegate that holds the key (each one
      // looked in is a key looked up, a tick).
      for (SQTable *p = d; p; p = p->_delegate)
        if (p->Set(key, val)) return true;
    }
    if (GetMetaMethod(self, MT_SET, mm)) {
      Push(self);
      Push(key);
      Push(val);
      SQObjectPtr res;
      if (CallMetaMethod(mm, 3, res)) return true;
      if (sq_type(_lasterror) != OT_NULL) {
        SQObjectPtr root;
        if (rootfallback && RootTableOf(this, root) && _table(root)->Set(key, val)) return true;
        return false;
      }
    }
  }
  if (rootfallback) {
    SQObjectPtr root;
    if (RootTableOf(this, root) && _table(root)->Set(key, val)) return true;
  }
  ErrorIndexNotFound(key);
  return false;
}

bool SQVM::NewSlot(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool isstatic) {
  if (sq_type(key) == OT_NULL) return SetError("null cannot be used as index");
  switch (sq_type(self)) {
    case OT_TABLE: {
      SQObjectPtr mm;
      if (GetMetaMethod(self, MT_NEWSLOT, mm)) {
        SQObjectPtr tmp;
        if (!_table(self)->Get(key, tmp)) {
          Push(self);
          Push(key);
          Push(val);
          SQObjectPtr res;
          return CallMetaMethod(mm, 3, res);
        }
      }
      _table(self)->NewSlot(key, val);
      return true;
    }
    case OT_CLASS: {
      SQClass *c = _class(self);
      if (!c->NewSlot(_ss, key, val, isstatic)) {
        if (c->_locked) return SetError("trying to modify a class that has already been instantiated");
        return SetError("the property '%s' already exists as a method", GetTypeName(key));
      }
      return true;
    }
    case OT_INSTANCE: {
      // An instance takes new slots only through its class's _newslot, which hears every key.
      SQObjectPtr mm;
      if (GetMetaMethod(self, MT_NEWSLOT, mm)) {
        Push(self);
        Push(key);
        Push(val);
        SQObjectPtr res;
        return CallMetaMethod(mm, 3, res);
      }
      return SetError("class instances do not support the new slot operator");
    }
    default: return SetError("indexing %s with %s", GetTypeName(self), GetTypeName(key));
  }
}

bool SQVM::NewMember(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val,
                     const SQObjectPtr &attrs, bool isstatic) {
  if (sq_type(self) == OT_CLASS) {
    SQObjectPtr mm = _class(self)->_metamethods[MT_NEWMEMBER];
    if (sq_type(mm) != OT_NULL) {
      Push(self);
      Push(key);
      Push(val);
      Push(attrs);
      Push(SQObjectPtr(isstatic));
      SQObjectPtr res;
      return CallMetaMethod(mm, 5, res);
    }
  }
  if (!NewSlot(self, key, val, isstatic)) return false;
  if (sq_type(self) == OT_CLASS && sq_type(attrs) != OT_NULL) _class(self)->SetAttributes(key, attrs);
  return true;
}

bool SQVM::DeleteSlot(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &res) {
  switch (sq_type(self)) {
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
      SQObjectPtr mm;
      if (GetMetaMethod(self, MT_DELSLOT, mm)) {
        Push(self);
        Push(key);
        return CallMetaMethod(mm, 2, res);
      }
      if (sq_type(self) != OT_TABLE) return SetError("cannot delete a slot from %s", GetTypeName(self));
      if (!_table(self)->Get(key, res)) {
        ErrorIndexNotFound(key);
        return false;
      }
      _table(self)->Remove(key);
      return true;
    }
    default: return SetError("attempt to delete a slot from a %s", GetTypeName(self));
  }
}

bool SQVM::Clone(const SQObjectPtr &self, SQObjectPtr &target) {
  switch (sq_type(self)) {
    case OT_TABLE: {
      target = SQObjectPtr(_table(self)->Clone());
      SQObjectPtr mm;
      if (GetMetaMethod(target, MT_CLONED, mm)) {
        Push(target);
        Push(self);
        SQObjectPtr r;
        if (!CallMetaMethod(mm, 2, r)) return false;
      }
      return true;
    }
    case OT_INSTANCE: {
      target = SQObjectPtr(_instance(self)->Clone(_ss));
      SQObjectPtr mm;
      if (GetMetaMethod(target, MT_CLONED, mm)) {
        Push(target);
        Push(self);
        SQObjectPtr r;
        if (!CallMetaMethod(mm, 2, r)) return false;
      }
      return true;
    }
    case OT_ARRAY: target = SQObjectPtr(_array(self)->Clone()); return true;
    default: return SetError("cloning a %s", GetTypeName(self));
  }
}

// Text of a number, boolean or null in buf (at least 64 bytes); returns its length. Integers go
// through to_chars, floats print as C's "%g" does (sqnum::Format gives the same text without
// the printf machinery for all but the tiniest and hugest values).
static SQInteger FormatScalar(const SQObject &o, char *buf, size_t size) {
  switch (sq_type(o)) {
    case OT_INTEGER: return std::to_chars(buf, buf + size, _integer(o)).ptr - buf;
    case OT_FLOAT: {
      int len = sqnum::Format((double)_float(o), 'g', 6, buf);
      if (len >= 0) return len;
      int n = snprintf(buf, size, "%g", (double)_float(o));
      return n < 0 ? 0 : (n < (int)size ? n : (SQInteger)size - 1);
    }
    case OT_BOOL:
      memcpy(buf, _integer(o) ? "true" : "false", _integer(o) ? 4 : 5);
      return _integer(o) ? 4 : 5;
    default: memcpy(buf, "null", 4); return 4;
  }
}

bool SQVM::ToString(const SQObjectPtr &o, SQObjectPtr &res) {
  char buf[64];
  switch (sq_type(o)) {
    case OT_STRING: res = o; return true;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
    case OT_NULL: res = MakeString(this, buf, FormatScalar(o, buf, sizeof(buf))); return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
      SQObjectPtr mm;
      if (GetMetaMethod(o, MT_TOSTRING, mm)) {
        Push(o);
        if (CallMetaMethod(mm, 1, res)) {
          if (sq_type(res) == OT_STRING) return true;
        } else {
          return false;
        }
      }
    }
    // fall through
    default:
      snprintf(buf, sizeof(buf), "(%s : 0x%p)", GetTypeName(o), (void *)_rawval(o));
      break;
  }
  res = MakeString(this, buf);
  return true;
}

bool SQVM::TypeOf(const SQObjectPtr &o, SQObjectPtr &res) {
  SQObjectPtr mm;
  if ((sq_type(o) == OT_TABLE || sq_type(o) == OT_INSTANCE || sq_type(o) == OT_USERDATA) &&
      GetMetaMethod(o, MT_TYPEOF, mm)) {
    Push(o);
    return CallMetaMethod(mm, 1, res);
  }
  res = MakeString(this, GetTypeName(o));
  return true;
}

// The text of a value for concatenation: strings as they are, numbers and booleans formatted
// into buf (no string object is made for them), anything else through ToString into hold.
static bool ConcatText(SQVM *v, const SQObjectPtr &o, char (&buf)[64], SQObjectPtr &hold, const SQChar *&text,
                       SQInteger &len) {
  switch (sq_type(o)) {
    case OT_STRING: text = _string(o)->_val; len = _string(o)->_len; return true;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
    case OT_NULL: text = buf; len = FormatScalar(o, buf, sizeof(buf)); return true;
    default:
      if (!v->ToString(o, hold)) return false;
      text = _string(hold)->_val;
      len = _string(hold)->_len;
      return true;
  }
}

bool SQVM::StringAppend(SQObjectPtr &a, const SQObjectPtr &b, bool &done) {
  done = false;
  SQObjectType tb = sq_type(b);
  if (sq_type(a) != OT_STRING || _string(a)->_uiRef != 1 || !SQStringTable::Extensible(_string(a)) ||
      (tb != OT_STRING && tb != OT_INTEGER && tb != OT_FLOAT && tb != OT_BOOL && tb != OT_NULL))
    return true;
  char buf[64];
  SQObjectPtr hold;
  const SQChar *tx;
  SQInteger lx;
  if (!ConcatText(this, b, buf, hold, tx, lx)) return false;
  if (_string(a)->_len + lx > kMaxStringLength) return SetError("string too long");
  bool existing;
  SQString *s = _ss->_stringtable->Append(_string(a), tx, lx, existing);
  a._unVal.pString = s;
  // The text was interned already: a's string is gone, a takes a reference to the existing one.
  if (existing) s->_uiRef++;
  done = true;
  return true;
}

bool SQVM::StringCat(const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &res) {
  char bufa[64], bufb[64];
  SQObjectPtr ha, hb;
  const SQChar *ta, *tb;
  SQInteger la, lb;
  if (!ConcatText(this, a, bufa, ha, ta, la) || !ConcatText(this, b, bufb, hb, tb, lb)) return false;
  if (la + lb > kMaxStringLength) return SetError("string too long");
  res = SQObjectPtr(_ss->_stringtable->AddConcat(ta, la, tb, lb));
  return true;
}

static SQMetaMethod ArithMetaMethod(SQInteger op) {
  switch (op) {
    case '+': return MT_ADD;
    case '-': return MT_SUB;
    case '*': return MT_MUL;
    case '/': return MT_DIV;
    default: return MT_MODULO;
  }
}

static bool IntArith(SQVM *v, SQInteger op, SQInteger a, SQInteger b, SQObjectPtr &res) {
  SQInteger r;
  switch (op) {
    case '+': r = (SQInteger)((SQUnsignedInteger)a + (SQUnsignedInteger)b); break;
    case '-': r = (SQInteger)((SQUnsignedInteger)a - (SQUnsignedInteger)b); break;
    case '*': r = (SQInteger)((SQUnsignedInteger)a * (SQUnsignedInteger)b); break;
    case '/':
      if (b == 0) return v->SetError("division by zero");
      // The one quotient that does not fit, and its remainder, are errors rather than a trap.
      if (b == -1 && a == INT64_MIN) return v->SetError("integer overflow");
      r = (b == -1) ? (SQInteger)(0 - (SQUnsignedInteger)a) : a / b;
      break;
    case '%':
      if (b == 0) return v->SetError("modulo by zero");
      if (b == -1 && a == INT64_MIN) return v->SetError("integer overflow");
      r = (b == -1) ? 0 : a % b;
      break;
    case '&': r = a & b; break;
    case '|': r = a | b; break;
    case '^': r = a ^ b; break;
    case '<': r = (SQInteger)((SQUnsignedInteger)a << (b & 63)); break;
    case '>': r = a >> (b & 63); break;
    case 'U': r = (SQInteger)((SQUnsignedInteger)a >> (b & 63)); break;
    default: return v->SetError("unknown operator");
  }
  res = r;
  return true;
}

bool SQVM::Arith(SQInteger op, const SQObjectPtr &a, const SQObjectPtr &b, SQObjectPtr &res) {
  SQObjectType ta = sq_type(a), tb = sq_type(b);
  bool bitwise = op == '&' || op == '|' || op == '^' || op == '<' || op == '>' || op == 'U';
  if (ta == OT_INTEGER && tb == OT_INTEGER) return IntArith(this, op, _integer(a), _integer(b), res);
  if (bitwise) {
    if (ta == OT_INTEGER && tb == OT_INTEGER) return IntArith(this, op, _integer(a), _integer(b), res);
    return SetError("bitwise op between '%s' and '%s'", GetTypeName(a), GetTypeName(b));
  }
  if (sq_isnumber(a) && sq_isnumber(b)) {
    SQFloat x = tofloat(a), y = tofloat(b), r;
    switch (op) {
      case '+': r = x + y; break;
      case '-': r = x - y; break;
      case '*': r = x * y; break;
      case '/': r = x / y; break;
      default: r = fmodf(x, y); break;
    }
    res = r;
    return true;
  }
  if (op == '+' && (ta == OT_STRING || tb == OT_STRING)) return StringCat(a, b, res);
  if (ta == OT_TABLE || ta == OT_INSTANCE || ta == OT_USERDATA) {
    SQObjectPtr mm;
    if (GetMetaMethod(a, ArithMetaMethod(op), mm)) {
      Push(a);
      Push(b);
      return CallMetaMethod(mm, 2, res);
    }
  }
  return SetError("arith op %c on between '%s' and '%s'", (char)op, GetTypeName(a), GetTypeName(b));
}

bool SQVM::Neg(const SQObjectPtr &a, SQObjectPtr &res) {
  switch (sq_type(a)) {
    case OT_INTEGER: res = (SQInteger)(0 - (SQUnsignedInteger)_integer(a)); return true;
    case OT_FLOAT: res = -_float(a); return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
      SQObjectPtr mm;
      if (GetMetaMethod(a, MT_UNM, mm)) {
        Push(a);
        return CallMetaMethod(mm, 1, res);
      }
    }
    // fall through
    default: return SetError("attempt to negate a %s", GetTypeName(a));
  }
}

bool SQVM::IsEqual(const SQObjectPtr &a, const SQObjectPtr &b) {
  if (sq_type(a) == sq_type(b)) {
    if (sq_type(a) == OT_FLOAT) return _float(a) == _float(b);
    return _rawval(a) == _rawval(b);
  }
  if (sq_isnumber(a) && sq_isnumber(b)) return tofloat(a) == tofloat(b);
  return false;
}

// Three-way comparison. Values of one type compare by value (strings as C strings, so up to a
// zero byte), objects through _cmp or else by identity; a float that is not a number is greater
// than everything; null is less than anything else; other mixes are errors.
bool SQVM::Compare(const SQObjectPtr &a, const SQObjectPtr &b, SQInteger &res) {
  SQObjectType ta = sq_type(a), tb = sq_type(b);
  if (ta == OT_INTEGER && tb == OT_INTEGER) {
    res = _integer(a) < _integer(b) ? -1 : (_integer(a) > _integer(b) ? 1 : 0);
    return true;
  }
  if (ta == OT_FLOAT && tb == OT_FLOAT) {
    // Two floats with the same bits are equal (a NaN with itself); otherwise the first is the
    // smaller only when `<` says so (-0.0 and 0.0 each come out greater than the other).
    SQFloat x = _float(a), y = _float(b);
    res = std::memcmp(&x, &y, sizeof x) == 0 ? 0 : (x < y ? -1 : 1);
    return true;
  }
  if (sq_isnumber(a) && sq_isnumber(b)) {
    SQFloat x = tofloat(a), y = tofloat(b);
    res = x == y ? 0 : (x < y ? -1 : 1);
    return true;
  }
  if (ta == tb) {
    if (_rawval(a) == _rawval(b)) {
      res = 0;
      return true;
    }
    if (ta == OT_STRING) {
      // As the C library's strcmp: up to a zero byte, the difference of the first bytes
      // (as unsigned) that differ; <=> gives that difference itself. The comparison takes a
      // tick, as a sort's does, and the bytes it reads their own, the first of them too: two
      // texts that differ at once cost as much as a few instructions of the loop.
      const unsigned char *x = (const unsigned char *)_string(a)->_val, *y = (const unsigned char *)_string(b)->_val;
      const unsigned char *from = x;
      while (*x && *x == *y) x++, y++;
      res = (SQInteger)*x - (SQInteger)*y;
      return ChargeWork(1 + (x - from + SQ_WORK_BYTES_PER_TICK) / SQ_WORK_BYTES_PER_TICK);
    }
    if (ta == OT_TABLE || ta == OT_INSTANCE || ta == OT_USERDATA) {
      SQObjectPtr mm;
      if (GetMetaMethod(a, MT_CMP, mm)) {
        Push(a);
        Push(b);
        SQObjectPtr r;
        if (!CallMetaMethod(mm, 2, r)) return false;
        if (sq_type(r) != OT_INTEGER) return SetError("_cmp must return an integer");
        res = _integer(r);
        return true;
      }
    }
    res = _rawval(a) < _rawval(b) ? -1 : 1;
    return true;
  }
  if (ta == OT_NULL || tb == OT_NULL) {
    res = ta == OT_NULL ? -1 : 1;
    return true;
  }
  char va[64], vb[64];
  PrintObjVal(this, a, va, sizeof(va));
  PrintObjVal(this, b, vb, sizeof(vb));
  return SetError("comparison between '%.50s' and '%.50s'", va, vb);
}

// Position an iterator stands at: null starts, anything but a non-negative integer ends.
static SQInteger IterPosition(const SQObjectPtr &iter) {
  if (sq_type(iter) == OT_NULL) return 0;
  if (sq_type(iter) != OT_INTEGER || _integer(iter) < 0) return INT64_MAX;
  return _integer(iter);
}

bool SQVM::NextSlot(const SQObjectPtr &o, const SQObjectPtr &iter, SQObjectPtr &key, SQObjectPtr &val,
                    SQObjectPtr &nextiter, bool &done) {
  done = false;
  switch (sq_type(o)) {
    case OT_TABLE: {
      SQInteger it = IterPosition(iter);
      SQInteger n = _table(o)->Next(it, key, val);
      if (n < 0) done = true;
      else nextiter = n;
      return true;
    }
    case OT_ARRAY: {
      SQInteger it = IterPosition(iter);
      if (it >= _array(o)->Size()) {
        done = true;
        return true;
      }
      key = it;
      val = SQRealValue(_array(o)->_values[it]);
      nextiter = it + 1;
      return true;
    }
    case OT_STRING: {
      SQInteger it = IterPosition(iter);
      if (it >= _string(o)->_len) {
        done = true;
        return true;
      }
      key = it;
      val = (SQInteger)(signed char)_string(o)->_val[it];
      nextiter = it + 1;
      return true;
    }
    case OT_CLASS: {
      SQInteger it = IterPosition(iter);
      SQInteger n = _class(o)->Next(it, key, val);
      if (n < 0) done = true;
      else nextiter = n;
      return true;
    }
    case OT_INSTANCE:
    case OT_USERDATA: {
      SQObjectPtr mm;
      if (GetMetaMethod(o, MT_NEXTI, mm)) {
        Push(o);
        Push(iter);
        SQObjectPtr r;
        if (!CallMetaMethod(mm, 2, r)) return false;
        if (sq_type(r) == OT_NULL) {
          done = true;
          return true;
        }
        key = r;
        nextiter = r;
        if (!Get(o, r, val, false, false)) return SetError("_nexti returned an invalid idx");
        return true;
      }
      // Without _nexti an instance (or userdata with a delegate) has no order to iterate in.
      if (sq_type(o) == OT_INSTANCE || ((SQDelegable *)_refcounted(o))->_delegate) return SetError("_nexti failed");
      return SetError("cannot iterate %s", GetTypeName(o));
    }
    default: return SetError("cannot iterate %s", GetTypeName(o));
  }
}
