// The public C API: VM lifetime, stack access, object creation, calls, compiling, raw access.
#include "sqvm.h"
#include "sqarray.h"
#include "squserdata.h"
#include "sqcompiler.h"
#include <algorithm>
#include <cstdarg>
#include <cstdlib>

// A positive index counts up from the frame base and a negative one counts down from the top. With
// _stackbase 10 and _top 14, index 1 and index -4 both name slot 10, and index 4 and index -1 both
// name slot 13. No range check happens here, so callers run ValidIndex or NEED first. The result
// is a reference into the stack itself, which is why functions that go on to push or pop often
// copy the object.
static SQObjectPtr &StackGet(HSQUIRRELVM v, SQInteger idx) {
  return idx >= 0 ? v->_stack[v->_stackbase + idx - 1] : v->_stack[v->_top + idx];
}

// Refuses indices outside the current frame, so a host mistake cannot read past the stack.
static bool ValidIndex(HSQUIRRELVM v, SQInteger idx) {
  // This repeats the arithmetic of StackGet and has to stay in step with it. With _stackbase 10
  // and _top 14, index 5 gives slot 14 and index -5 gives slot 9, and both are refused.
  SQInteger abs = idx >= 0 ? v->_stackbase + idx - 1 : v->_top + idx;
  return idx != 0 && abs >= v->_stackbase && abs < v->_top;
}

// Makes the enclosing function return SQ_ERROR with a message set, so it fits only functions that
// return SQRESULT. Void functions and those returning pointers call ValidIndex themselves and pick
// their own fallback. The do/while wrapper lets the macro stand as one statement under an if.
#define CHECK_INDEX(v, idx) \
  do { if (!ValidIndex(v, idx)) return sq_throwerror(v, "invalid stack index"); } while (0)

// Leaves the message in the VM through SetError and hands back SQ_ERROR, so a caller can return
// this result directly.
static SQRESULT TypeError(HSQUIRRELVM v, const SQObject &o, SQObjectType expected) {
  v->SetError("wrong argument type, expected '%s' got '%.50s'", GetTypeName(expected), GetTypeName(o));
  return SQ_ERROR;
}

// Refuses calls that would pop more values than the frame holds.
#define NEED(v, n) \
  do { if (sq_gettop(v) < (n)) return sq_throwerror(v, "not enough params in the stack"); } while (0)

// Returns from the enclosing function on a mismatch, as CHECK_INDEX does. The object argument is
// evaluated again for the error, so pass a plain variable rather than a call.
#define CHECK_TYPE(v, o, t) \
  do { if (sq_type(o) != (t)) return TypeError(v, o, t); } while (0)

// Builds the shared state and its root VM, which need each other: the VM is constructed on the
// state, and then the state is initialised with the VM. The base library comes last because it
// registers into a VM that is already set up. The pair is torn down by sq_close.
HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  SQSharedState *ss = new SQSharedState();
  SQVM *v = new SQVM(ss);
  // This reference stands for the host. Handles wrapped around the root VM may come and go without
  // the count reaching zero, and sq_close later deletes the VM directly.
  v->_uiRef = 1;
  ss->Init(v);
  v->Init(nullptr, initialstacksize);
  RegisterBaseLib(v);
  return v;
}

// The new thread shares the state of friendvm and is left on that VM's stack. The returned pointer
// is borrowed: the pushed handle is what holds the thread, so a host that pops it and still wants
// the thread must take its own reference first, for example with sq_addref.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  SQVM *v = new SQVM(friendvm->_ss);
  try {
    v->Init(friendvm, initialstacksize);
  } catch (...) {
    // Nothing refers to the thread until the Push below, so a failed Init has to delete it here
    // before the exception goes on to the caller.
    delete v;  // a script's thread past the memory bound
    throw;
  }
  friendvm->Push(SQObjectPtr(v));
  return v;
}

SQInteger sq_getvmstate(HSQUIRRELVM v) {
  // The suspended flag is tested before the call stack, so a VM that was suspended with frames
  // still on it reports suspended and not running.
  if (v->_suspended) return SQ_VMSTATE_SUSPENDED;
  return v->_callstack.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// Takes the handler from the top of the stack and pops it. Null is accepted and removes the
// handler. Another type changes nothing, stays on the stack and raises no error.
void sq_seterrorhandler(HSQUIRRELVM v) {
  if (sq_gettop(v) < 1) return;
  SQObjectPtr o = v->Top();
  if (sq_type(o) == OT_CLOSURE || sq_type(o) == OT_NATIVECLOSURE || sq_type(o) == OT_NULL) {
    v->_errorhandler = o;
    v->Pop();
  }
}

// The native hook and the script hook exclude each other, so setting one clears the other.
// UpdateDebugHookActive runs after both fields have their new values, since it derives its result
// from the VM's hook state.
void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook) {
  v->_nativedebughook = hook;
  v->_debughook.Null();
  v->UpdateDebugHookActive();
}

// Pops the hook only when it is accepted. Passing null clears both kinds of hook, because the
// native one is reset as well.
void sq_setdebughook(HSQUIRRELVM v) {
  if (sq_gettop(v) < 1) return;
  SQObjectPtr o = v->Top();
  if (sq_type(o) == OT_CLOSURE || sq_type(o) == OT_NATIVECLOSURE || sq_type(o) == OT_NULL) {
    v->_debughook = o;
    v->_nativedebughook = nullptr;
    v->UpdateDebugHookActive();
    v->Pop();
  }
}

// Accepts a VM of the state, not just the root, and ends the whole state with it. Script objects
// go first while the root VM and the shared state still exist, then the host's release hooks run,
// and the two structures are deleted last. After the call no VM or object handle of this state may
// be used.
void sq_close(HSQUIRRELVM v) {
  SQSharedState *ss = v->_ss;
  SQVM *root = ss->_root_vm;
  // Set before anything is released, so that code reached from the releases below can tell the
  // state is shutting down.
  ss->_closing = true;
  root->Finalize();
  // Drops the references the host took with sq_addref, including those it did not release itself.
  // The shared tables and default delegates follow, so that the final collection is not held back
  // by these roots.
  ss->_refs.clear();
  ss->_registry.Null();
  ss->_consts.Null();
  ss->_metamethodsmap.Null();
  ss->_table_default_delegate.Null();
  ss->_array_default_delegate.Null();
  ss->_string_default_delegate.Null();
  ss->_number_default_delegate.Null();
  ss->_closure_default_delegate.Null();
  ss->_generator_default_delegate.Null();
  ss->_thread_default_delegate.Null();
  ss->_class_default_delegate.Null();
  ss->_instance_default_delegate.Null();
  ss->_weakref_default_delegate.Null();
  // Deals with the objects that outlived the releases above, such as those in reference cycles,
  // which counting alone cannot free.
  GCFinalizeAll(ss);
  // The hooks receive the foreign pointers while the VM and the state are still allocated. The
  // root VM's hook comes before the shared one.
  if (root->_releasehook) root->_releasehook(root->_foreignptr, 0);
  if (ss->_releasehook) ss->_releasehook(ss->_foreignptr, 0);
  // The VM leaves the state's chain before its memory goes, so the chain does not keep a dangling
  // entry while the state itself is deleted.
  root->RemoveFromChain();
  delete root;
  ss->_root_vm = nullptr;
  delete ss;
}

SQInteger sq_getversion() { return SQUIRREL_VERSION_NUMBER; }

// On success the compiled closure is pushed; on failure nothing is pushed and SQ_ERROR comes back.
// The debug information setting is read from the shared state at this moment, so
// sq_enabledebuginfo affects later compiles and not closures that already exist.
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror) {
  SQObjectPtr o;
  if (CompileScript(v, read, p, sourcename, o, raiseerror != 0, v->_ss->_debuginfo)) {
    // The closure is tied to the root table in force now, through a weak reference, so a function
    // stored in that table does not form a cycle with it. When the root table is null, the
    // closure's root is left as the compiler made it.
    if (sq_type(v->_roottable) == OT_TABLE)
      _closure(o)->_root = SQObjectPtr(_refcounted(v->_roottable)->GetWeakRef(v->_ss, OT_TABLE));
    v->Push(o);
    return SQ_OK;
  }
  return SQ_ERROR;
}

// Cursor over a caller's buffer. ptr is the next byte to hand out, and the end is reached when ptr
// equals size. The buffer is borrowed and must stay valid until the compile returns.
struct BufState {
  const SQChar *buf;
  SQInteger ptr;
  SQInteger size;
};

static SQInteger BufLexFeed(SQUserPointer file) {
  BufState *b = (BufState *)file;
  // The cast keeps bytes above 127 positive: byte 0xE9 is fed as 233 and not as a negative number.
  // Zero is the end marker, so a zero byte inside the buffer looks the same to the reader as its
  // end.
  if (b->size != b->ptr) return (unsigned char)b->buf[b->ptr++];
  return 0;
}

// Wraps the memory block in a reader for sq_compile. The cursor lives in this call's frame, which
// is enough because it is used only while sq_compile runs.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror) {
  BufState b{s, 0, size};
  return sq_compile(v, BufLexFeed, &b, sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->_ss->_debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->_ss->_notifyallexceptions = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->_ss->_compilererrorhandler = f; }

// Host references are kept in a map keyed by the object's address, apart from the object's own
// count. The map's handle is what keeps the object alive, and the number beside it counts the
// addref calls. Values without a reference count need no entry.
void sq_addref(HSQUIRRELVM v, HSQOBJECT *po) {
  if (!ISREFCOUNTED(po->_type)) return;
  auto &e = v->_ss->_refs[po->_unVal.pRefCounted];
  // A count of zero means the lookup has just created the entry, so the owning handle is stored
  // once, on the first reference.
  if (e.second == 0) e.first = *po;
  e.second++;
}

SQUnsignedInteger sq_getvmrefcount(HSQUIRRELVM v, const HSQOBJECT *po) {
  if (!ISREFCOUNTED(po->_type)) return 0;
  auto it = v->_ss->_refs.find(po->_unVal.pRefCounted);
  return it == v->_ss->_refs.end() ? 0 : it->second.second;
}

// Gives the host's count from the map, not the total number of holders. An object referenced just
// by scripts reports 0.
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT *po) { return sq_getvmrefcount(v, po); }

// Returns SQTrue when the last host reference is gone, or when the value has no count to begin
// with. An object that was not added gives SQFalse and nothing changes. After two sq_addref calls,
// the first release returns SQFalse and the second SQTrue.
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT *po) {
  if (!ISREFCOUNTED(po->_type)) return SQTrue;
  auto &refs = v->_ss->_refs;
  auto it = refs.find(po->_unVal.pRefCounted);
  if (it == refs.end()) return SQFalse;
  if (--it->second.second == 0) {
    // Moving the handle out first: its release may run hooks that touch the map.
    SQObjectPtr hold = std::move(it->second.first);
    // The entry is erased while hold still owns the object, so the object is released on return,
    // when the map no longer mentions it and no iterator is in use.
    refs.erase(it);
    return SQTrue;
  }
  return SQFalse;
}

// The characters belong to the string object, so the pointer lasts no longer than that string.
// Other types give null instead of being converted.
const SQChar *sq_objtostring(const HSQOBJECT *o) {
  return sq_type(*o) == OT_STRING ? _string(*o)->_val : nullptr;
}
// Non-numbers, bools among them, give 0 here and in the float variant. A caller that must tell
// that from a real zero has to look at the type first.
SQInteger sq_objtointeger(const HSQOBJECT *o) { return sq_isnumeric(*o) ? tointeger(*o) : 0; }
SQFloat sq_objtofloat(const HSQOBJECT *o) { return sq_isnumeric(*o) ? tofloat(*o) : 0; }
SQBool sq_objtobool(const HSQOBJECT *o) { return SQIsFalse(*o) ? SQFalse : SQTrue; }
SQUserPointer sq_objtouserpointer(const HSQOBJECT *o) {
  return sq_type(*o) == OT_USERPOINTER ? _userpointer(*o) : nullptr;
}

void sq_pushnull(HSQUIRRELVM v) { v->Push(_null_); }
// A null pointer pushes the null object and not an empty string, so scripts can tell a missing
// text from an empty one.
void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len) {
  if (s) v->Push(MakeString(v, s, len));
  else v->Push(_null_);
}
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(SQObjectPtr(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(SQObjectPtr(b != 0)); }
void sq_pushfloat(HSQUIRRELVM v, SQFloat n) { v->Push(SQObjectPtr(n)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(SQObjectPtr(p)); }
void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread) { v->Push(SQObjectPtr(thread)); }

// The userdata is pushed before its block is returned, because the stack slot is what owns it. The
// pointer leads into the object, so it is valid just as long as something still refers to the
// userdata.
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  SQUserData *ud = SQUserData::Create(v->_ss, (SQInteger)size);
  v->Push(SQObjectPtr(ud));
  return ud->Data();
}

void sq_newtable(HSQUIRRELVM v) { v->Push(SQObjectPtr(SQTable::Create(v->_ss, 0))); }
void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity) {
  v->Push(SQObjectPtr(SQTable::Create(v->_ss, initialcapacity)));
}
void sq_newarray(HSQUIRRELVM v, SQInteger size) {
  // The size is brought into the range 0 to kMaxArraySize instead of being refused: -3 gives an
  // empty array, and a request past the limit gives kMaxArraySize elements. sq_arrayresize reports
  // an error in the same cases.
  v->Push(SQObjectPtr(SQArray::Create(v->_ss, size < 0 ? 0 : (size > kMaxArraySize ? kMaxArraySize : size))));
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  SQClass *base = nullptr;
  if (hasbase) {
    NEED(v, 1);
    SQObjectPtr &b = StackGet(v, -1);
    if (sq_type(b) != OT_CLASS) return sq_throwerror(v, "invalid base type");
    base = _class(b);
  }
  // The class is created while the base is still on the stack, since base is a raw pointer that
  // the slot may be the last to own. After that the base is popped, so the new class takes its
  // place.
  SQObjectPtr c(SQClass::Create(v->_ss, base));
  if (hasbase) v->Pop();
  v->Push(c);
  return SQ_OK;
}

SQBool sq_instanceof(HSQUIRRELVM v) {
  if (sq_gettop(v) < 2) return SQFalse;
  SQObjectPtr &inst = StackGet(v, -1);
  SQObjectPtr &cl = StackGet(v, -2);
  if (sq_type(inst) != OT_INSTANCE || sq_type(cl) != OT_CLASS) return sq_throwerror(v, "invalid param type");
  return _instance(inst)->InstanceOf(_class(cl)) ? SQTrue : SQFalse;
}

// Appends the top value and pops it. If a check fails, the value stays on the stack for the caller
// to remove.
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr &arr = StackGet(v, idx);
  CHECK_TYPE(v, arr, OT_ARRAY);
  _array(arr)->Append(v->Top());
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  CHECK_INDEX(v, idx);
  // This is a copy and not a reference into the stack, so the array stays held while its last
  // element is taken out and pushed.
  SQObjectPtr arr = StackGet(v, idx);
  CHECK_TYPE(v, arr, OT_ARRAY);
  if (_array(arr)->Size() == 0) return sq_throwerror(v, "empty array");
  // The element as stored: a weak reference comes back as one.
  SQObjectPtr val = _array(arr)->_values.back();
  _array(arr)->_values.pop_back();
  if (pushval) v->Push(val);
  return SQ_OK;
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &arr = StackGet(v, idx);
  CHECK_TYPE(v, arr, OT_ARRAY);
  // Both limits are checked before the cast, since a negative size turned into size_t would become
  // a huge one. Growing adds null elements and shrinking releases the tail.
  if (newsize < 0) return sq_throwerror(v, "negative size");
  if (newsize > kMaxArraySize) return sq_throwerror(v, "size too big");
  _array(arr)->_values.resize((size_t)newsize);
  return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &arr = StackGet(v, idx);
  CHECK_TYPE(v, arr, OT_ARRAY);
  auto &vals = _array(arr)->_values;
  std::reverse(vals.begin(), vals.end());
  return SQ_OK;
}

SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &arr = StackGet(v, idx);
  CHECK_TYPE(v, arr, OT_ARRAY);
  auto &vals = _array(arr)->_values;
  if (itemidx < 0 || itemidx >= (SQInteger)vals.size()) return sq_throwerror(v, "index out of range");
  vals.erase(vals.begin() + itemidx);
  return SQ_OK;
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr &arr = StackGet(v, idx);
  CHECK_TYPE(v, arr, OT_ARRAY);
  auto &vals = _array(arr)->_values;
  // A position equal to the size is accepted and appends: for a two-element array, 0 to 2 are
  // valid and 3 is refused. sq_arrayremove stops one lower, because it needs an existing element.
  if (destpos < 0 || destpos > (SQInteger)vals.size()) return sq_throwerror(v, "index out of range");
  vals.insert(vals.begin() + destpos, v->Top());
  v->Pop();
  return SQ_OK;
}

// Binds the top nfreevars values to the new native closure and leaves the closure in their place.
// A count larger than the frame is cut down to what is there, so the closure may end up with fewer
// free variables than asked for.
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  if ((SQInteger)nfreevars > sq_gettop(v)) nfreevars = (SQUnsignedInteger)sq_gettop(v);
  SQNativeClosure *nc = SQNativeClosure::Create(v->_ss, func, (SQInteger)nfreevars);
  // The handle owns the closure while the loop pops values, since popping can release other
  // objects and nothing else refers to the closure yet.
  SQObjectPtr hold(nc);
  // Filled from the last index down, because the top of the stack is the value pushed last.
  // Pushing a, b, c gives free variables 0, 1, 2 in that same order.
  for (SQInteger i = (SQInteger)nfreevars - 1; i >= 0; i--) {
    nc->_outervalues[i] = v->Top();
    v->Pop();
  }
  v->Push(hold);
}

// Either output pointer may be null when the caller does not need it. For a native closure,
// nparams is the stored parameter check, exactly as sq_setparamscheck left it, while a script
// closure reports its declared number of parameters.
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQInteger *nparams, SQInteger *nfreevars) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) == OT_CLOSURE) {
    SQFunctionProto *p = _closure(o)->Proto();
    if (nparams) *nparams = p->_nparams;
    if (nfreevars) *nfreevars = (SQInteger)p->_outervalues.size();
    return SQ_OK;
  }
  if (sq_type(o) == OT_NATIVECLOSURE) {
    if (nparams) *nparams = _nativeclosure(o)->_nparamscheck;
    if (nfreevars) *nfreevars = (SQInteger)_nativeclosure(o)->_outervalues.size();
    return SQ_OK;
  }
  return sq_throwerror(v, "the object is not a closure");
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) != OT_NATIVECLOSURE) return sq_throwerror(v, "the object is not a nativeclosure");
  _nativeclosure(o)->_name = MakeString(v, name);
  return SQ_OK;
}

// Turns a text mask into one bit set per parameter. Letters joined by '|' share an entry, and
// spaces are skipped. "t|x n" gives two entries: table or instance, then integer or float. On a
// false return, res may already hold the entries parsed so far, so callers must not use it.
bool CompileTypeMask(std::vector<SQInteger> &res, const SQChar *typemask) {
  SQInteger mask = 0;
  res.clear();
  for (const SQChar *p = typemask; *p; p++) {
    switch (*p) {
      case ' ': continue;
      case 'o': mask |= _RT_NULL; break;
      case 'i': mask |= _RT_INTEGER; break;
      case 'f': mask |= _RT_FLOAT; break;
      case 'n': mask |= _RT_FLOAT | _RT_INTEGER; break;
      case 's': mask |= _RT_STRING; break;
      case 't': mask |= _RT_TABLE; break;
      case 'a': mask |= _RT_ARRAY; break;
      case 'u': mask |= _RT_USERDATA; break;
      case 'c': mask |= _RT_CLOSURE | _RT_NATIVECLOSURE; break;
      case 'b': mask |= _RT_BOOL; break;
      case 'g': mask |= _RT_GENERATOR; break;
      case 'p': mask |= _RT_USERPOINTER; break;
      case 'v': mask |= _RT_THREAD; break;
      case 'x': mask |= _RT_INSTANCE; break;
      case 'y': mask |= _RT_CLASS; break;
      case 'r': mask |= _RT_WEAKREF; break;
      // The dot accepts any type: -1 has every bit set. It stores its entry at once and skips the
      // '|' handling below, so a '|' right after a dot is met as an unknown letter and fails the
      // mask.
      case '.': mask = -1; res.push_back(mask); mask = 0; continue;
      default: return false;
    }
    // Looking one character ahead keeps the mask open, so the next letter adds its bits to the
    // same entry. A '|' at the very end has nothing to join and fails the mask.
    if (p[1] == '|') {
      p++;
      if (!p[1]) return false;
      continue;
    }
    res.push_back(mask);
    mask = 0;
  }
  return true;
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask) {
  NEED(v, 1);
  SQObjectPtr &o = StackGet(v, -1);
  if (sq_type(o) != OT_NATIVECLOSURE) return sq_throwerror(v, "native closure expected");
  SQNativeClosure *nc = _nativeclosure(o);
  nc->_nparamscheck = nparamscheck;
  if (typemask) {
    // Parsed into a local list first, so the closure's own type list is replaced only after the
    // whole mask has been understood.
    std::vector<SQInteger> res;
    if (!CompileTypeMask(res, typemask)) return sq_throwerror(v, "invalid typemask");
    nc->_typecheck.assign(res.begin(), res.end());
  } else {
    nc->_typecheck.clear();
  }
  // Has to come after the type list is stored, since the count is taken from it: the mask "t s n"
  // makes it 3. Without a mask the list is empty and the count becomes 0.
  if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->_nparamscheck = (SQInteger)nc->_typecheck.size();
  return SQ_OK;
}

// Leaves the closure at idx untouched and replaces the environment on top of the stack with a
// bound clone. The clone refers to the environment weakly, so binding does not keep that object
// alive: the host or script has to hold it elsewhere.
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) != OT_CLOSURE && sq_type(o) != OT_NATIVECLOSURE) return sq_throwerror(v, "the target is not a closure");
  SQObjectPtr &env = StackGet(v, -1);
  if (!sq_istable(env) && !sq_isclass(env) && !sq_isinstance(env))
    return sq_throwerror(v, "invalid environment");
  SQObjectPtr w(_refcounted(env)->GetWeakRef(v->_ss, sq_type(env)));
  SQObjectPtr ret;
  if (sq_type(o) == OT_CLOSURE) {
    SQClosure *c = _closure(o)->Clone();
    c->_env = w;
    ret = SQObjectPtr(c);
  } else {
    SQNativeClosure *c = _nativeclosure(o)->Clone();
    c->_env = w;
    ret = SQObjectPtr(c);
  }
  v->Pop();
  v->Push(ret);
  return SQ_OK;
}

// Stores a weak reference to the new root, the same form sq_compile uses and sq_getclosureroot
// expects. The table must be kept alive by someone else.
SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr &c = StackGet(v, idx);
  SQObjectPtr o = StackGet(v, -1);
  if (sq_type(c) != OT_CLOSURE) return sq_throwerror(v, "closure expected");
  if (sq_type(o) != OT_TABLE) return sq_throwerror(v, "invalid type");
  _closure(c)->_root = SQObjectPtr(_refcounted(o)->GetWeakRef(v->_ss, OT_TABLE));
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &c = StackGet(v, idx);
  if (sq_type(c) != OT_CLOSURE) return sq_throwerror(v, "closure expected");
  SQObjectPtr r = _closure(c)->_root;
  // A closure whose root is not a weak reference has none of its own, so the VM's current root
  // table is reported instead.
  v->Push(sq_type(r) == OT_WEAKREF ? SQObjectPtr(_weakref(r)->_obj) : v->_roottable);
  return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  switch (sq_type(o)) {
    case OT_TABLE: _table(o)->Clear(); break;
    case OT_ARRAY: _array(o)->_values.clear(); break;
    default: return sq_throwerror(v, "clear only works on table and array");
  }
  return SQ_OK;
}

void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->_roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(v->_ss->_registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->Push(v->_ss->_consts); }

// Null is allowed here and leaves the VM without a root table, a case that sq_compile tests for.
// sq_setconsttable does not accept null.
SQRESULT sq_setroottable(HSQUIRRELVM v) {
  NEED(v, 1);
  SQObjectPtr o = v->Top();
  if (sq_istable(o) || sq_isnull(o)) {
    v->_roottable = o;
    v->Pop();
    return SQ_OK;
  }
  return sq_throwerror(v, "invalid type");
}

SQRESULT sq_setconsttable(HSQUIRRELVM v) {
  NEED(v, 1);
  SQObjectPtr o = v->Top();
  if (sq_istable(o)) {
    v->_ss->_consts = o;
    v->Pop();
    return SQ_OK;
  }
  return sq_throwerror(v, "invalid type, expected table");
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }
void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_ss->_foreignptr = p; }
SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v) { return v->_ss->_foreignptr; }
void sq_setvmreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook) { v->_releasehook = hook; }
SQRELEASEHOOK sq_getvmreleasehook(HSQUIRRELVM v) { return v->_releasehook; }
void sq_setsharedreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook) { v->_ss->_releasehook = hook; }
SQRELEASEHOOK sq_getsharedreleasehook(HSQUIRRELVM v) { return v->_ss->_releasehook; }

// An index outside the frame pushes null, so the stack grows by one in either case and the
// caller's later relative indices still hold. The value is copied out of its slot before Push
// changes the stack.
void sq_push(HSQUIRRELVM v, SQInteger idx) {
  v->Push(ValidIndex(v, idx) ? SQObjectPtr(StackGet(v, idx)) : SQObjectPtr());
}
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) {
  if (!ValidIndex(v, idx)) return OT_NULL;
  return sq_type(StackGet(v, idx));
}

// The result comes from the VM's TypeOf and not from the type tag alone, so it can fail; then
// nothing is pushed and the VM holds the error. sq_gettype is the plain tag lookup.
SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr res;
  if (!v->TypeOf(SQObjectPtr(StackGet(v, idx)), res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr res;
  if (!v->ToString(SQObjectPtr(StackGet(v, idx)), res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b) {
  *b = ValidIndex(v, idx) && !SQIsFalse(StackGet(v, idx)) ? SQTrue : SQFalse;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger *i) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_isnumeric(o)) {
    *i = tointeger(o);
    return SQ_OK;
  }
  return SQ_ERROR;  // bools are not numbers here
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_isnumeric(o)) {
    *f = tofloat(o);
    return SQ_OK;
  }
  return SQ_ERROR;
}

// Accepts bools only and does no conversion. sq_tobool is the one that judges any value by its
// truth and treats a bad index as false.
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_isbool(o)) {
    *b = _integer(o) ? SQTrue : SQFalse;
    return SQ_OK;
  }
  return SQ_ERROR;
}

// Hands out a pointer into the string object without copying, so the string must stay referenced
// while the pointer is used. The size may be skipped by passing null, as sq_getstring does.
SQRESULT sq_getstringandsize(HSQUIRRELVM v, SQInteger idx, const SQChar **c, SQInteger *size) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) != OT_STRING) return TypeError(v, o, OT_STRING);
  *c = _string(o)->_val;
  if (size) *size = _string(o)->_len;
  return SQ_OK;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c) {
  return sq_getstringandsize(v, idx, c, nullptr);
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  CHECK_TYPE(v, o, OT_THREAD);
  *thread = _thread(o);
  return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr res;
  if (!v->Clone(SQObjectPtr(StackGet(v, idx)), res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}

// The unit depends on the type: length for a string, used slots for a table, elements for an
// array, and a memory size for userdata, instances and classes. A bad index gives -1 without
// setting an error message.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  if (!ValidIndex(v, idx)) return -1;
  SQObjectPtr &o = StackGet(v, idx);
  switch (sq_type(o)) {
    case OT_STRING: return _string(o)->_len;
    case OT_TABLE: return _table(o)->CountUsed();
    case OT_ARRAY: return _array(o)->Size();
    case OT_USERDATA: return _userdata(o)->_size;
    case OT_INSTANCE: return _instance(o)->_memsize;
    case OT_CLASS: return _class(o)->_udsize;
    default: return sq_throwerror(v, "type not supported");
  }
}

SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx) {
  if (!ValidIndex(v, idx)) return 0;
  return HashKey(StackGet(v, idx));
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  CHECK_TYPE(v, o, OT_USERDATA);
  *p = _userdata(o)->Data();
  if (typetag) *typetag = _userdata(o)->_typetag;
  return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  switch (sq_type(o)) {
    case OT_USERDATA: _userdata(o)->_typetag = typetag; break;
    case OT_CLASS: _class(o)->_typetag = typetag; break;
    default: return sq_throwerror(v, "invalid object type");
  }
  return SQ_OK;
}

// Works on a bare object without a VM, so it can return SQ_ERROR but cannot leave a message;
// sq_gettypetag adds that. An instance has no tag of its own and answers with its class's tag, or
// null when it has no class.
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag) {
  switch (sq_type(*o)) {
    case OT_INSTANCE: *typetag = _instance(*o)->_class ? _instance(*o)->_class->_typetag : nullptr; break;
    case OT_USERDATA: *typetag = _userdata(*o)->_typetag; break;
    case OT_CLASS: *typetag = _class(*o)->_typetag; break;
    default: return SQ_ERROR;
  }
  return SQ_OK;
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag) {
  CHECK_INDEX(v, idx);
  if (SQ_FAILED(sq_getobjtypetag(&StackGet(v, idx), typetag))) return sq_throwerror(v, "invalid object type");
  return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  CHECK_TYPE(v, o, OT_USERPOINTER);
  *p = _userpointer(o);
  return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) != OT_INSTANCE) return sq_throwerror(v, "the object is not a class instance");
  _instance(o)->_userpointer = p;
  return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) != OT_CLASS) return sq_throwerror(v, "the object is not a class");
  // A locked class no longer accepts a new user data size, so the host has to set it before the
  // class is locked.
  if (_class(o)->_locked) return sq_throwerror(v, "the class is locked");
  if (udsize > SQInstance::kMaxUdSize) return sq_throwerror(v, "invalid size");
  _class(o)->_udsize = udsize;
  return SQ_OK;
}

// The pointer is written before the tag is compared, so callers must go by the return value and
// not by *p. Passing a null typetag skips the comparison. With throwerror false a failure leaves
// no new message, which suits a host that is just probing.
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag, SQBool throwerror) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) != OT_INSTANCE) return throwerror ? sq_throwerror(v, "the object is not a class instance") : SQ_ERROR;
  SQInstance *inst = _instance(o);
  *p = inst->_userpointer;
  // The search goes from the instance's own class up through its bases and stops at the first
  // matching tag. An instance of a derived class therefore passes for the tag of its base class,
  // but not the other way round.
  if (typetag) {
    SQClass *c = inst->_class;
    while (c && c->_typetag != typetag) c = c->_base;
    if (!c) return throwerror ? sq_throwerror(v, "invalid type tag") : SQ_ERROR;
  }
  return SQ_OK;
}

// The hook is kept per object and replaces the one set before. A bad index or another type is
// ignored without an error.
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  if (!ValidIndex(v, idx)) return;
  SQObjectPtr &o = StackGet(v, idx);
  switch (sq_type(o)) {
    case OT_USERDATA: _userdata(o)->_hook = hook; break;
    case OT_INSTANCE: _instance(o)->_hook = hook; break;
    case OT_CLASS: _class(o)->_hook = hook; break;
    default: break;
  }
}

SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx) {
  if (!ValidIndex(v, idx)) return nullptr;
  SQObjectPtr &o = StackGet(v, idx);
  switch (sq_type(o)) {
    case OT_USERDATA: return _userdata(o)->_hook;
    case OT_INSTANCE: return _instance(o)->_hook;
    case OT_CLASS: return _class(o)->_hook;
    default: return nullptr;
  }
}

SQInteger sq_gettop(HSQUIRRELVM v) { return v->_top - v->_stackbase; }

// Growing fills the new slots with null. From 2 values to 5, the loop pushes three times. A
// negative size is taken as 0, which empties the frame but leaves the slots below it alone.
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  SQInteger top = sq_gettop(v);
  if (newtop < 0) newtop = 0;
  if (top > newtop) sq_pop(v, top - newtop);
  else
    while (top++ < newtop) sq_pushnull(v);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop) {
  SQInteger avail = v->_top - v->_stackbase;
  // The count is cut to what this frame holds, so a host that pops too many empties its own frame
  // and does not eat into the caller's values.
  if (nelemstopop > avail) nelemstopop = avail;
  v->Pop(nelemstopop);
}

void sq_poptop(HSQUIRRELVM v) { sq_pop(v, 1); }

void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  if (!ValidIndex(v, idx)) return;
  SQInteger abs = idx >= 0 ? v->_stackbase + idx - 1 : v->_top + idx;
  // Closes the gap by moving the values above down one slot. Removing slot 11 with _top 14 moves
  // 12 to 11 and 13 to 12, and the Pop then drops the leftover slot 13. Positive indices above the
  // removed one shift by one.
  for (SQInteger i = abs; i < v->_top - 1; i++) v->_stack[i] = std::move(v->_stack[i + 1]);
  v->Pop();
}

// nsize is room beyond the current top, not a total size. The values on the stack and the top
// itself stay as they are.
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {
  if (!v->EnsureStack(v->_top + nsize)) return SQ_ERROR;
  return SQ_OK;
}

// Compares the value below the top with the top value and leaves both on the stack. With fewer
// than two values it gives 0, the same answer as for equal ones.
SQInteger sq_cmp(HSQUIRRELVM v) {
  SQInteger res = 0;
  if (sq_gettop(v) < 2) return 0;
  v->Compare(SQObjectPtr(StackGet(v, -2)), SQObjectPtr(StackGet(v, -1)), res);
  return res;
}

// Expects the key below the value on top of the stack. Once NewSlot is attempted both are popped,
// whether it worked or not, but a failed check before that leaves them there. The third value
// needed by the count check is the target itself.
SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  CHECK_INDEX(v, idx);
  if (sq_gettop(v) < 3) return sq_throwerror(v, "not enough params in the stack");
  SQObjectPtr self = StackGet(v, idx);
  if (sq_type(self) != OT_TABLE && sq_type(self) != OT_CLASS) return sq_throwerror(v, "invalid type");
  SQObjectPtr key = StackGet(v, -2), val = StackGet(v, -1);
  if (sq_type(key) == OT_NULL) return sq_throwerror(v, "null is not a valid key");
  bool ok = v->NewSlot(self, key, val, bstatic != 0);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx);
  if (sq_type(self) != OT_TABLE) return TypeError(v, self, OT_TABLE);
  // The key is copied because it is used after the stack changes, and res receives the removed
  // value so it can be pushed in the key's place.
  SQObjectPtr key = v->Top(), res;
  if (sq_type(key) == OT_NULL) return sq_throwerror(v, "null is not a valid key");
  if (!v->DeleteSlot(self, key, res)) {
    v->Pop();
    return SQ_ERROR;
  }
  v->Pop();
  if (pushval) v->Push(res);
  return SQ_OK;
}

// Goes through the VM's Set, with the key below the value on top. Target, key and value are copied
// first, so they stay held whatever happens to the stack meanwhile. Key and value are popped on
// success and on failure alike.
SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 2);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx), key = StackGet(v, -2), val = StackGet(v, -1);
  bool ok = v->Set(self, key, val, false);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

// Writes straight to the container without the VM's Set, so delegates and metamethods take no
// part. Past the two opening checks, key and value are popped on each path, error or not.
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 2);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx), key = StackGet(v, -2), val = StackGet(v, -1);
  if (sq_type(key) == OT_NULL) {
    v->Pop(2);
    return sq_throwerror(v, "null key");
  }
  bool ok = true;
  switch (sq_type(self)) {
    case OT_TABLE: _table(self)->NewSlot(key, val); break;
    case OT_CLASS:
      // An instantiated class keeps its fields: the write is dropped without an error.
      _class(self)->NewSlot(v->_ss, key, val, false);
      break;
    case OT_INSTANCE: ok = _instance(self)->Set(key, val); break;
    // The numeric test comes first, so a string key on an array fails as a missing index and is
    // not converted. Range checking is left to the array's Set.
    case OT_ARRAY: ok = sq_isnumeric(key) && _array(self)->Set(tointeger(key), val); break;
    default: ok = false; break;
  }
  v->Pop(2);
  if (!ok) {
    // The key has already left the stack, but the local copy still holds it for the message.
    v->ErrorIndexNotFound(key);
    return SQ_ERROR;
  }
  return SQ_OK;
}

// Shared body of sq_newmember and sq_rawnewmember. It expects key, value and attributes pushed in
// that order and pops the three once the checks have passed. The raw form writes to the class
// directly and sets its own error, while the other goes through the VM's NewMember.
static SQRESULT NewMember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic, bool raw) {
  NEED(v, 3);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx);
  if (sq_type(self) != OT_CLASS) return sq_throwerror(v, "new member only works with classes");
  SQObjectPtr key = StackGet(v, -3), val = StackGet(v, -2), attrs = StackGet(v, -1);
  if (sq_type(key) == OT_NULL) return sq_throwerror(v, "null key");
  bool ok;
  if (raw) {
    ok = _class(self)->NewSlot(v->_ss, key, val, bstatic != 0);
    if (!ok) v->SetError("trying to modify a class that has already been instantiated");
    else if (sq_type(attrs) != OT_NULL) {
      _class(self)->SetAttributes(key, attrs);
    }
  } else {
    ok = v->NewMember(self, key, val, attrs, bstatic != 0);
  }
  v->Pop(3);
  return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) { return NewMember(v, idx, bstatic, false); }
SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) { return NewMember(v, idx, bstatic, true); }

// Sets the table on top of the stack as delegate, or removes the delegate when it is null.
// SetDelegate may refuse a table because the chain would loop or grow too long; in that case the
// table is left on the stack.
SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx), mt = v->Top();
  SQObjectType t = sq_type(self);
  if (t != OT_TABLE && t != OT_USERDATA) return sq_throwerror(v, "wrong type");
  if (sq_type(mt) == OT_TABLE) {
    bool toolong = false;
    if (!((SQDelegable *)_refcounted(self))->SetDelegate(_table(mt), &toolong))
      return sq_throwerror(v, toolong ? "delegate chain too long" : "delegate cycle");
  } else if (sq_type(mt) == OT_NULL) {
    ((SQDelegable *)_refcounted(self))->SetDelegate(nullptr);
  } else {
    return TypeError(v, self, OT_TABLE);
  }
  v->Pop();
  return SQ_OK;
}

// The value is read before the slot goes, since afterwards it could no longer be found. A missing
// key is not an error: t stays null and, if asked for, null is pushed.
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx);
  CHECK_TYPE(v, self, OT_TABLE);
  SQObjectPtr key = v->Top(), t;
  _table(self)->Get(key, t);
  _table(self)->Remove(key);
  v->Pop();
  if (pushval) v->Push(t);
  return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &self = StackGet(v, idx);
  switch (sq_type(self)) {
    case OT_TABLE:
    case OT_USERDATA: {
      SQTable *d = ((SQDelegable *)_refcounted(self))->_delegate;
      v->Push(d ? SQObjectPtr(d) : SQObjectPtr());
      return SQ_OK;
    }
    default: return sq_throwerror(v, "wrong type");
  }
}

// Replaces the key on top of the stack with the value found. On failure the key is popped too and
// nothing is pushed, so the caller has to push a key again before another try.
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx), key = v->Top(), res;
  if (v->Get(self, key, res, false, false)) {
    v->Pop();
    v->Push(res);
    return SQ_OK;
  }
  v->Pop();
  return SQ_ERROR;
}

// Reads the container itself, without the VM's Get and its fallbacks. The key is popped on
// success, on a missing index and for an unsupported type.
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx), key = v->Top(), res;
  bool ok = false;
  switch (sq_type(self)) {
    case OT_TABLE: ok = _table(self)->Get(key, res); break;
    case OT_CLASS: ok = _class(self)->Get(key, res); break;
    case OT_INSTANCE: ok = _instance(self)->Get(key, res); break;
    case OT_ARRAY: ok = sq_isnumeric(key) && _array(self)->Get(tointeger(key), res); break;
    default: v->Pop(); return sq_throwerror(v, "rawget works only on array/table/instance and class");
  }
  v->Pop();
  if (!ok) return sq_throwerror(v, "the index doesn't exist");
  v->Push(res);
  return SQ_OK;
}

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po) {
  CHECK_INDEX(v, idx);
  *po = StackGet(v, idx);
  return SQ_OK;
}

// Index into the call stack of the frame `level` steps below the innermost one, or -1.
static SQInteger FrameAt(HSQUIRRELVM v, SQUnsignedInteger level) {
  SQUnsignedInteger n = (SQUnsignedInteger)v->_callstack.size();
  // Level 0 is the innermost call. With 3 frames, level 0 gives index 2, level 2 gives index 0,
  // and level 3 gives -1. Comparing before subtracting keeps the unsigned arithmetic from
  // wrapping.
  return level < n ? (SQInteger)(n - level - 1) : -1;
}

// Pushes the variable's value and returns its name, or returns null and pushes nothing. The
// closure's outer values are numbered first and the live locals follow. With 2 outer values, idx 0
// and 1 name those and idx 2 the first live local, so a debugger can count up until it gets null.
const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  SQInteger lvl = FrameAt(v, level);
  if (lvl < 0) return nullptr;
  SQCallInfo &ci = v->_callstack[lvl];
  if (sq_type(ci._closure) != OT_CLOSURE) return nullptr;
  SQClosure *c = _closure(ci._closure);
  SQFunctionProto *p = c->Proto();
  if (idx < p->_outervalues.size()) {
    v->Push(_outer(c->_outervalues[idx])->Value());
    return _string(p->_outervalues[idx].name)->_val;
  }
  idx -= p->_outervalues.size();
  SQInteger op = ci._ip - p->_instructions.data() - 1;
  // Locals live at this instruction, innermost scope first (the order they were recorded in);
  // the compiler's nameless temporaries are not shown.
  for (const SQLocalVarInfo &lv : p->_localvarinfos) {
    if (lv.startop > op || lv.endop < op || _string(lv.name)->_len == 0) continue;
    if (idx-- == 0) {
      // The recorded position is relative to that call's own stack base and not to the current
      // frame. A slot outside the stack yields null, while the name is still returned.
      SQInteger at = ci._stackbase + lv.pos;
      v->Push(at >= 0 && at < (SQInteger)v->_stack.size() ? v->_stack[at] : _null_);
      return _string(lv.name)->_val;
    }
  }
  return nullptr;
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->Push(SQObjectPtr(obj)); }
void sq_resetobject(HSQOBJECT *po) {
  po->_unVal.raw = 0;
  po->_type = OT_NULL;
}

// Stores the message as the VM's last error without running a handler, and returns SQ_ERROR so
// that a native function can return the call itself. The reported flag is cleared because this is
// a new error.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err) {
  v->_lasterror = MakeString(v, err);
  v->_errorreported = false;
  return SQ_ERROR;
}

// The thrown object may be of any type, null included. _errorthrown is set because a null
// _lasterror could not otherwise be told from having no error.
SQRESULT sq_throwobject(HSQUIRRELVM v) {
  NEED(v, 1);
  v->_lasterror = v->Top();
  v->_errorreported = false;
  v->_errorthrown = true;
  v->Pop();
  return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.Null(); }

// Starts a fresh budget and forgets what the last one left behind: its stopped flag, its overdraft
// and the deadline mark. Zero or less switches the budget off, which is recorded as _budgetleft
// -1, while _ticks still gets a full slice to count down.
void sq_setcallbudget(HSQUIRRELVM v, SQInteger ticks) {
  SQSharedState *ss = v->_ss;
  ss->_budgetstopped = false;
  ss->_deadlinepassed = false;
  ss->_budgetpast = 0;
  ss->_overdrawn = 0;
  if (ticks <= 0) {
    ss->_budgetleft = -1;
    ss->_ticks = SQSharedState::kBudgetSlice;
    return;
  }
  ss->MarkFreshPages();
  // The budget is handed out in slices: _ticks holds the part in use and _budgetleft the rest. A
  // budget of kBudgetSlice + 5 starts with a full slice and leaves 5, while a budget of 5 goes
  // entirely into _ticks and leaves 0.
  SQInteger first = ticks < SQSharedState::kBudgetSlice ? ticks : SQSharedState::kBudgetSlice;
  ss->_ticks = first;
  ss->_budgetleft = ticks - first;
}

void sq_setmemorylimit(HSQUIRRELVM v, SQUnsignedInteger bytes) { v->_ss->_memlimit = (size_t)bytes; }

HSQMEMORYACCOUNT sq_getmemoryaccount(HSQUIRRELVM v) { return v->_ss; }

// Lets host code count its own memory against the state's bound. The exception is turned into
// SQFalse here because callers of a C interface cannot handle it. What was taken has to be given
// back through sq_givememory with the same number of bytes.
SQBool sq_takememory(HSQMEMORYACCOUNT account, SQUnsignedInteger bytes) {
  try {
    static_cast<SQSharedState *>(account)->TakeMemory((size_t)bytes);
  } catch (const std::bad_alloc &) {
    return SQFalse;
  }
  return SQTrue;
}

SQBool sq_takememoryuncharged(HSQMEMORYACCOUNT account, SQUnsignedInteger bytes) {
  try {
    static_cast<SQSharedState *>(account)->TakeMemoryUncharged((size_t)bytes);
  } catch (const std::bad_alloc &) {
    return SQFalse;
  }
  return SQTrue;
}

SQBool sq_takeblockmemory(HSQMEMORYACCOUNT account, SQUnsignedInteger bytes) {
  try {
    static_cast<SQSharedState *>(account)->TakeBlockMemory((size_t)bytes);
  } catch (const std::bad_alloc &) {
    return SQFalse;
  }
  return SQTrue;
}

void sq_givememory(HSQMEMORYACCOUNT account, SQUnsignedInteger bytes) {
  static_cast<SQSharedState *>(account)->GiveMemory((size_t)bytes);
}

SQUnsignedInteger sq_getmemoryused(HSQUIRRELVM v) { return (SQUnsignedInteger)v->_ss->_memused; }

// Zero means no limit, and negative counts are stored as zero. Lowering the limit below the number
// of open files closes nothing; sq_takeopenfile just refuses until enough have been given back.
void sq_setopenfilelimit(HSQUIRRELVM v, SQInteger count) { v->_ss->_openfilelimit = count > 0 ? count : 0; }
SQInteger sq_getopenfiles(HSQUIRRELVM v) { return v->_ss->_openfiles; }

SQBool sq_takeopenfile(HSQMEMORYACCOUNT account) {
  SQSharedState *ss = static_cast<SQSharedState *>(account);
  // With a limit of 2, the third request is refused while two files are open. A refusal does not
  // raise the count, so it must not be matched by sq_giveopenfile.
  if (ss->_openfilelimit && ss->_openfiles >= ss->_openfilelimit) return SQFalse;
  ss->_openfiles++;
  return SQTrue;
}

void sq_giveopenfile(HSQMEMORYACCOUNT account) {
  SQSharedState *ss = static_cast<SQSharedState *>(account);
  if (ss->_openfiles > 0) ss->_openfiles--;
}

SQBool sq_callbudgetspent(HSQUIRRELVM v) { return v->_ss->_budgetstopped ? SQTrue : SQFalse; }

// Returns -1 when no budget is set. While one is running, the result is the unused part of the
// current slice plus what has not yet been handed out.
SQInteger sq_getcallbudgetleft(HSQUIRRELVM v) {
  SQSharedState *ss = v->_ss;
  if (ss->_budgetleft < 0) return -1;
  // Once the budget stopped the call: what it had taken beyond it then.
  if (ss->_budgetstopped && ss->_overdrawn > 0) return -ss->_overdrawn;
  // Charged before _ticks is read, so the pages touched since the last look are already counted in
  // the answer.
  ss->ChargeFreshPages();
  // The ticks without the debts of the beats that came since the clock was last looked at.
  SQInteger ticks = ss->_ticks;
  while (ticks < -SQTicks::kBeatDebt / 2) ticks += SQTicks::kBeatDebt;
  // A beat pulls _ticks far below zero by kBeatDebt to force an early look. If 300 ticks were left
  // and one beat came, _ticks reads 300 - kBeatDebt; the loop adds the debt back, and with
  // _budgetleft 1000 the answer is 1300.
  return ss->_budgetleft + ticks;
}

SQInteger sq_getcallbudgetpast(HSQUIRRELVM v) { return v->_ss->_budgetpast; }
SQInteger sq_getfreshpages(HSQUIRRELVM v) { return v->_ss->_budgetleft < 0 ? 0 : (SQInteger)v->_ss->_freshpages; }

SQRESULT sq_chargework(HSQUIRRELVM v, SQInteger ticks) {
  // One charge is capped at kMaxCharge, so a huge figure from the host cannot push the tick
  // counter arbitrarily far. SQ_ERROR means the calling native function should stop its work and
  // return the error.
  return v->ChargeWork(ticks < SQTicks::kMaxCharge ? ticks : SQTicks::kMaxCharge) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_chargeworkpart(HSQUIRRELVM v, SQInteger ticks) {
  SQSharedState *ss = v->_ss;
  // Settles the fresh pages first, so a long job charged in parts pays for the memory it touches
  // as it goes. This is skipped when no budget is set or when it has already stopped the call.
  if (ss->_budgetleft >= 0 && !ss->_budgetstopped) ss->ChargeFreshPages();
  return sq_chargework(v, ticks);
}

void sq_setcalldeadline(HSQUIRRELVM v, SQInteger milliseconds) {
  SQSharedState *ss = v->_ss;
  ss->_deadlinepassed = false;
  // The deadline is a point on the steady clock in nanoseconds: 250 milliseconds adds 250000000 to
  // the current reading. Zero stands for no deadline, and zero or negative arguments store that.
  ss->_deadline = milliseconds > 0 ? SQSteadyNanoseconds() + (int64_t)milliseconds * 1000000 : 0;
  if (ss->_deadline != 0) SQBeatState(ss);
}

void sq_delaycalldeadline(HSQUIRRELVM v, SQInteger milliseconds) {
  SQSharedState *ss = v->_ss;
  // Only an existing deadline is moved. Adding to the zero that means none would create a deadline
  // near the clock's origin, which could already lie in the past.
  if (ss->_deadline != 0 && milliseconds > 0) ss->_deadline += (int64_t)milliseconds * 1000000;
}

void sq_setinterrupthook(HSQUIRRELVM v, SQBool (*hook)(HSQUIRRELVM)) {
  v->_ss->_interrupthook = hook;
  if (hook) SQBeatState(v->_ss);
}

void sq_cancelscripts(HSQUIRRELVM v, SQBool cancel) {
  SQSharedState *ss = v->_ss;
  // The flag is stored before the beat below, which makes the script look at the shared state
  // early. Passing false withdraws the request and needs no beat.
  ss->_cancel.store(cancel != SQFalse, std::memory_order_relaxed);
  // The running script sees it at its next call or backward jump.
  if (cancel) ss->_ticks.Beat();
}

SQRESULT sq_getlasterror(HSQUIRRELVM v) {
  v->Push(v->_lasterror);
  return SQ_OK;
}

// The closure sits just below its parameters. With _top 20 and 2 parameters, these are in slots 18
// and 19, the closure is in slot 17, and the call's base is 18. A result is pushed only when
// retval is set and the call succeeded.
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  if (params < 0 || sq_gettop(v) < params + 1) return sq_throwerror(v, "not enough parameters in the stack");
  SQObjectPtr res;
  // The copy keeps the closure alive during the call, even if the script overwrites or drops its
  // other references to it.
  SQObjectPtr closure = v->_stack[v->_top - params - 1];
  v->_errorreported = false;
  if (!v->Call(closure, params, v->_top - params, res, raiseerror != 0)) return SQ_ERROR;
  if (retval) v->Push(res);
  return SQ_OK;
}

SQRESULT sq_tailcall(HSQUIRRELVM v, SQInteger nparams) {
  SQRESULT r = sq_call(v, nparams, SQTrue, SQFalse);
  if (SQ_FAILED(r)) return r;
  // Tells the VM that the native function returns one value, the result that sq_call has just
  // pushed.
  return 1;
}

// Runs the generator on top of the stack through Call with no parameters, starting at the current
// top. The generator is not popped here, so it can be resumed again, and a requested result is
// pushed above it.
SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
  NEED(v, 1);
  SQObjectPtr g = v->Top();
  if (sq_type(g) != OT_GENERATOR) return sq_throwerror(v, "only generators can be resumed");
  SQObjectPtr res;
  if (!v->Call(g, 0, v->_top, res, raiseerror != 0)) return SQ_ERROR;
  if (retval) v->Push(res);
  return SQ_OK;
}

// Only returns the marker value; the VM acts on it when the native function returns it in turn.
// Calling this without returning its result suspends nothing.
SQRESULT sq_suspendvm(HSQUIRRELVM v) { return SQ_SUSPEND_FLAG; }

// Continues a VM that has been suspended. With throwerror set, the top value becomes an error that
// is raised inside the sleeping script, because _pendingthrow is set before WakeUp runs.
SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror, SQBool throwerror) {
  if (!v->_suspended) return sq_throwerror(v, "cannot resume a vm that is not running any code");
  SQObjectPtr ret;
  if (throwerror) {
    v->_lasterror = v->Top();
    v->Pop();
    v->_pendingthrow = true;
  }
  if (!v->WakeUp(wakeupret != 0, ret, raiseerror != 0)) return SQ_ERROR;
  if (retval) v->Push(ret);
  return SQ_OK;
}

SQRESULT sq_getcallee(HSQUIRRELVM v) {
  if (v->_callstack.size() > 1) {
    v->Push(v->_callstack[v->_callstack.size() - 1]._closure);
    return SQ_OK;
  }
  return sq_throwerror(v, "no closure in the calls stack");
}

// Pushes the value and returns its name, or returns null and pushes nothing. Native free variables
// have no names, so they share one fixed text.
const SQChar *sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  if (!ValidIndex(v, idx)) return nullptr;
  SQObjectPtr &self = StackGet(v, idx);
  if (sq_type(self) == OT_CLOSURE) {
    SQClosure *c = _closure(self);
    if (nval < c->_outervalues.size()) {
      v->Push(_outer(c->_outervalues[nval])->Value());
      return _string(c->Proto()->_outervalues[nval].name)->_val;
    }
  } else if (sq_type(self) == OT_NATIVECLOSURE) {
    SQNativeClosure *c = _nativeclosure(self);
    if (nval < c->_outervalues.size()) {
      v->Push(c->_outervalues[nval]);
      return "@NATIVE";
    }
  }
  return nullptr;
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr &self = StackGet(v, idx);
  switch (sq_type(self)) {
    case OT_CLOSURE:
      if (nval >= _closure(self)->_outervalues.size()) return sq_throwerror(v, "invalid free var index");
      // Writes through the outer object instead of replacing it, so other closures that share this
      // variable see the new value. A native closure holds its values directly, and there the
      // change stays with that closure.
      _outer(_closure(self)->_outervalues[nval])->Value() = v->Top();
      break;
    case OT_NATIVECLOSURE:
      if (nval >= _nativeclosure(self)->_outervalues.size()) return sq_throwerror(v, "invalid free var index");
      _nativeclosure(self)->_outervalues[nval] = v->Top();
      break;
    default: return sq_throwerror(v, "invalid closure");
  }
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 2);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx);
  if (sq_type(self) != OT_CLASS) return sq_throwerror(v, "the target is not a class");
  SQObjectPtr key = StackGet(v, -2), val = StackGet(v, -1), old;
  // The old attributes have to be read before SetAttributes overwrites them, because they are the
  // result that replaces key and value on the stack.
  _class(self)->GetAttributes(key, old);
  if (!_class(self)->SetAttributes(key, val)) {
    v->Pop(2);
    return sq_throwerror(v, "wrong index");
  }
  v->Pop(2);
  v->Push(old);
  return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx);
  if (sq_type(self) != OT_CLASS) return sq_throwerror(v, "the target is not a class");
  SQObjectPtr key = v->Top(), attrs;
  v->Pop();
  if (!_class(self)->GetAttributes(key, attrs)) return sq_throwerror(v, "wrong index");
  v->Push(attrs);
  return SQ_OK;
}

// Resolves a member name once, so that later access can go by index without a lookup. The encoded
// entry holds both the kind and the index: _static chooses the method list and otherwise the index
// refers to the fields. The handle holds no reference to the class.
SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE *handle) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr self = StackGet(v, idx);
  if (sq_type(self) != OT_CLASS) return sq_throwerror(v, "the object is not a class");
  SQObjectPtr key = v->Top(), enc;
  v->Pop();
  if (!_class(self)->_members->Get(key, enc)) return sq_throwerror(v, "wrong index");
  handle->_static = MemberKind(_integer(enc)) == MEMBER_METHOD;
  handle->_index = MemberIndex(_integer(enc));
  return SQ_OK;
}

// Finds the storage behind a handle, or null when the index is out of range or the object is
// neither an instance nor a class. The pointer leads into the object's own storage, so it must be
// used at once and not kept.
static SQObjectPtr *MemberByHandle(HSQUIRRELVM v, SQObjectPtr &self, const HSQMEMBERHANDLE *h) {
  if (sq_type(self) == OT_INSTANCE) {
    SQInstance *i = _instance(self);
    // Methods live in the class even when reached through an instance, so setting one by handle
    // changes it for the class and its other instances. Fields come from the instance's own
    // values.
    if (h->_static) return (SQUnsignedInteger)h->_index < i->_class->_methods.size() ? &i->_class->_methods[h->_index].val : nullptr;
    return (SQUnsignedInteger)h->_index < i->_nvalues ? &i->Values()[h->_index] : nullptr;
  }
  if (sq_type(self) == OT_CLASS) {
    SQClass *c = _class(self);
    if (h->_static) return (SQUnsignedInteger)h->_index < c->_methods.size() ? &c->_methods[h->_index].val : nullptr;
    return (SQUnsignedInteger)h->_index < c->_defaultvalues.size() ? &c->_defaultvalues[h->_index].val : nullptr;
  }
  return nullptr;
}

SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &self = StackGet(v, idx);
  SQObjectPtr *p = MemberByHandle(v, self, handle);
  if (!p) return sq_throwerror(v, "wrong member handle");
  // The value is copied into a handle of its own before Push touches the stack.
  v->Push(SQObjectPtr(*p));
  return SQ_OK;
}

SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr &self = StackGet(v, idx);
  SQObjectPtr *p = MemberByHandle(v, self, handle);
  if (!p) return sq_throwerror(v, "wrong member handle");
  *p = v->Top();
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &self = StackGet(v, idx);
  if (sq_type(self) != OT_CLASS) return sq_throwerror(v, "the object is not a class");
  v->Push(_class(self)->_base ? SQObjectPtr(_class(self)->_base) : SQObjectPtr());
  return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &self = StackGet(v, idx);
  if (sq_type(self) != OT_INSTANCE) return sq_throwerror(v, "the object is not a class instance");
  v->Push(SQObjectPtr(_instance(self)->_class));
  return SQ_OK;
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &self = StackGet(v, idx);
  if (sq_type(self) != OT_CLASS) return sq_throwerror(v, "the object is not a class");
  v->Push(SQObjectPtr(_class(self)->CreateInstance()));
  return SQ_OK;
}

// Values without a reference count cannot be weakly referenced, so they are pushed as they are. A
// bad index pushes nothing.
void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
  if (!ValidIndex(v, idx)) return;
  SQObjectPtr o = StackGet(v, idx);
  if (ISREFCOUNTED(sq_type(o))) v->Push(SQObjectPtr(_refcounted(o)->GetWeakRef(v->_ss, sq_type(o))));
  else v->Push(o);
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) != OT_WEAKREF) return sq_throwerror(v, "the object must be a weakref");
  v->Push(SQObjectPtr(_weakref(o)->_obj));
  return SQ_OK;
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
  SQObjectPtr probe;
  // The probe carries only a type tag and no object behind it. It must be set back to OT_NULL
  // before it is destroyed, or its destructor would try to release an object that does not exist.
  probe._type = t;
  SQTable *d = v->DefaultDelegate(probe);
  probe._type = OT_NULL;
  if (!d) return sq_throwerror(v, "the type doesn't have a default delegate");
  v->Push(SQObjectPtr(d));
  return SQ_OK;
}

// Expects the iterator on top of the stack and replaces it with the next iterator, the key and the
// value. A loop pops two values after each step, which leaves the iterator ready for the next
// call. At the end SQ_ERROR is returned and the old iterator stays on the stack, so the caller
// pops it.
SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  NEED(v, 1);
  CHECK_INDEX(v, idx);
  SQObjectPtr o = StackGet(v, idx), iter = v->Top(), key, val, next;
  bool done;
  if (sq_type(o) == OT_GENERATOR) return sq_throwerror(v, "cannot iterate a generator");
  if (!v->NextSlot(o, iter, key, val, next, done)) return SQ_ERROR;
  if (done) return SQ_ERROR;
  v->Pop();
  v->Push(next);
  v->Push(key);
  v->Push(val);
  return SQ_OK;
}

SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) { return v->_ss->GetScratchPad(minsize); }

SQRESULT sq_resurrectunreachable(HSQUIRRELVM v) {
  v->Push(GCResurrect(v->_ss));
  return SQ_OK;
}

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return GCCollect(v->_ss); }

SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi) {
  // Negative levels are caught before the cast, which would otherwise turn them into large
  // unsigned numbers.
  SQInteger lvl = level < 0 ? -1 : FrameAt(v, (SQUnsignedInteger)level);
  if (lvl < 0) return sq_throwerror(v, "the level doesn't exist");
  SQCallInfo &ci = v->_callstack[lvl];
  if (sq_type(ci._closure) != OT_CLOSURE) return sq_throwerror(v, "the function is not a closure");
  SQFunctionProto *p = _closure(ci._closure)->Proto();
  // The function's address serves as its identity. The name and source pointers are borrowed from
  // its strings, so they last as long as the function does.
  fi->funcid = p;
  fi->name = sq_type(p->_name) == OT_STRING ? _string(p->_name)->_val : "unknown";
  fi->source = sq_type(p->_sourcename) == OT_STRING ? _string(p->_sourcename)->_val : "unknown";
  fi->line = p->_lineinfos.empty() ? p->_firstline : p->_lineinfos[0].line;
  return SQ_OK;
}

// A level that does not exist returns SQ_ERROR without a message, so a host can print a call stack
// by counting up from 0 until it fails. The defaults set first describe a nameless native frame
// and are overwritten where more is known.
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si) {
  SQInteger lvl = level < 0 ? -1 : FrameAt(v, (SQUnsignedInteger)level);
  if (lvl < 0) return SQ_ERROR;
  SQCallInfo &ci = v->_callstack[lvl];
  si->funcname = "unknown";
  si->source = "NATIVE";
  si->line = -1;
  if (sq_type(ci._closure) == OT_CLOSURE) {
    SQFunctionProto *p = _closure(ci._closure)->Proto();
    if (sq_type(p->_name) == OT_STRING) si->funcname = _string(p->_name)->_val;
    if (sq_type(p->_sourcename) == OT_STRING) si->source = _string(p->_sourcename)->_val;
    si->line = p->GetLine(ci._ip - p->_instructions.data());
  } else if (sq_type(ci._closure) == OT_NATIVECLOSURE) {
    SQNativeClosure *nc = _nativeclosure(ci._closure);
    if (sq_type(nc->_name) == OT_STRING) si->funcname = _string(nc->_name)->_val;
  }
  return SQ_OK;
}

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc) {
  v->_ss->_printfunc = printfunc;
  v->_ss->_errorfunc = errfunc;
}
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->_ss->_printfunc; }
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v) { return v->_ss->_errorfunc; }

// A size of zero is raised to 1 here and in sq_realloc, because the C library may answer a zero
// size with null, which would look like a failure, and realloc to zero may free the block.
void *sq_malloc(SQUnsignedInteger size) { return malloc(size ? size : 1); }
void *sq_realloc(void *p, SQUnsignedInteger, SQUnsignedInteger newsize) { return realloc(p, newsize ? newsize : 1); }
void sq_free(void *p, SQUnsignedInteger) { free(p); }

// Copies the value to the other stack and leaves the source as it was. A bad index pushes null, so
// dest grows by one in either case.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) {
  dest->Push(ValidIndex(src, idx) ? SQObjectPtr(StackGet(src, idx)) : SQObjectPtr());
}

SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx) {
  CHECK_INDEX(v, idx);
  SQObjectPtr &o = StackGet(v, idx);
  if (sq_type(o) == OT_CLOSURE) v->Push(_closure(o)->Proto()->_name);
  else if (sq_type(o) == OT_NATIVECLOSURE) v->Push(_nativeclosure(o)->_name);
  else return sq_throwerror(v, "the target is not a closure");
  return SQ_OK;
}

