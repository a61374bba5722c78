// Base library: the global functions every script sees (print, error, type, threads, compilestring...).
#include "sqvm.h"
#include "sqgc.h"
#include "sqarray.h"
#include "sqworkmeter.h"
#include <cstdio>

// The host's print function takes a text in one call, which cannot be cut: its bytes are charged
// a part at a time before it is made, so that a budget smaller than them stops the call within a
// part, before the host sees the text.
static bool ChargeTextInParts(HSQUIRRELVM v, SQInteger bytes) {
  // The callback does no work and lets each part through, so InParts serves here just to take the
  // charge.
  return sqwork::InParts(v, (size_t)bytes, SQ_WORK_BYTES_PER_TICK, [](size_t, size_t) { return true; });
}

// The value to print is at 2, after `this`. sq_tostring leaves its text on top of the stack, which
// is why the text and its size are both read at -1. With no print function set, the text is still
// converted and charged, then dropped.
static SQInteger base_print(HSQUIRRELVM v) {
  const SQChar *s;
  if (SQ_SUCCEEDED(sq_tostring(v, 2)) && SQ_SUCCEEDED(sq_getstring(v, -1, &s))) {
    if (!ChargeTextInParts(v, sq_getsize(v, -1))) return SQ_ERROR;
    // The text goes in as an argument of "%s", so a percent sign in a script's string is not read
    // as a format.
    if (v->_ss->_printfunc) v->_ss->_printfunc(v, "%s", s);
    return 0;
  }
  return SQ_ERROR;
}

// Takes the same path as print, but to the host's error function. It raises nothing: the script
// goes on after it.
static SQInteger base_error(HSQUIRRELVM v) {
  const SQChar *s;
  if (SQ_SUCCEEDED(sq_tostring(v, 2)) && SQ_SUCCEEDED(sq_getstring(v, -1, &s))) {
    if (!ChargeTextInParts(v, sq_getsize(v, -1))) return SQ_ERROR;
    if (v->_ss->_errorfunc) v->_ss->_errorfunc(v, "%s", s);
    return 0;
  }
  return SQ_ERROR;
}

static SQInteger base_getroottable(HSQUIRRELVM v) {
  sq_pushroottable(v);
  return 1;
}

static SQInteger base_setroottable(HSQUIRRELVM v) {
  // Held here across the swap, so that the old table outlives its replacement and can be handed
  // back to the script.
  SQObjectPtr old = v->_roottable;
  sq_push(v, 2);
  if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
  v->Push(old);
  return 1;
}

static SQInteger base_getconsttable(HSQUIRRELVM v) {
  sq_pushconsttable(v);
  return 1;
}

static SQInteger base_setconsttable(HSQUIRRELVM v) {
  // The const table belongs to the shared state, so a swap reaches every thread on it, while
  // setroottable replaces the root of the calling thread.
  SQObjectPtr old = v->_ss->_consts;
  sq_push(v, 2);
  if (SQ_FAILED(sq_setconsttable(v))) return SQ_ERROR;
  v->Push(old);
  return 1;
}

static SQInteger base_seterrorhandler(HSQUIRRELVM v) {
  sq_seterrorhandler(v);
  return 0;
}

static SQInteger base_setdebughook(HSQUIRRELVM v) {
  sq_setdebughook(v);
  return 0;
}

static SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
  SQBool b;
  sq_tobool(v, 2, &b);
  sq_enabledebuginfo(v, b);
  return 0;
}

static SQInteger base_assert(HSQUIRRELVM v) {
  SQBool b;
  sq_tobool(v, 2, &b);
  if (b) return 0;
  if (sq_gettop(v) > 2) {
    const SQChar *msg;
    // A message that cannot be made into text falls through to the fixed one, so a failed assert
    // raises an error either way.
    if (SQ_SUCCEEDED(sq_tostring(v, 3)) && SQ_SUCCEEDED(sq_getstring(v, -1, &msg))) return sq_throwerror(v, msg);
  }
  return sq_throwerror(v, "assertion failed");
}

static SQInteger base_compilestring(HSQUIRRELVM v) {
  const SQChar *src, *name = "unnamedbuffer";
  SQInteger size;
  // The results go unchecked here because the ".ss" mask in kBaseFuncs has already refused
  // arguments that are not strings.
  sq_getstringandsize(v, 2, &src, &size);
  if (sq_gettop(v) > 2) sq_getstring(v, 3, &name);
  // The compiler charges the source as it reads it.
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src, size, name, SQFalse))) return 1;
  return SQ_ERROR;
}

// A collection walks what the scripts hold: every object and value it looks at is charged as
// it goes.
static SQInteger base_collectgarbage(HSQUIRRELVM v) {
  const SQInteger n = GCCollect(v->_ss, v);
  // A negative count means that the collection was stopped: the call fails and pushes no number.
  if (n < 0) return SQ_ERROR;
  sq_pushinteger(v, n);
  return 1;
}

static SQInteger base_resurrectunreachable(HSQUIRRELVM v) {
  bool stopped = false;
  SQObjectPtr found = GCResurrect(v->_ss, v, &stopped);
  if (stopped) return SQ_ERROR;
  v->Push(found);
  return 1;
}

static SQInteger base_type(HSQUIRRELVM v) {
  sq_pushstring(v, GetTypeName(v->_stack[v->_stackbase + 1]), -1);
  return 1;
}

static SQInteger base_callee(HSQUIRRELVM v) {
  // The caller of callee() is the frame below this native one.
  if (v->_callstack.size() >= 2) {
    v->Push(v->_callstack[v->_callstack.size() - 2]._closure);
    return 1;
  }
  return sq_throwerror(v, "no closure in the calls stack");
}

static SQInteger base_getstackinfos(HSQUIRRELVM v) {
  SQInteger level;
  SQStackInfos si;
  sq_getinteger(v, -1, &level);
  // A level with no frame gives null rather than an error, so a script can walk up the levels
  // until it gets null.
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) {
    sq_pushnull(v);
    return 1;
  }
  sq_newtable(v);
  sq_pushstring(v, "func", -1);
  sq_pushstring(v, si.funcname, -1);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "src", -1);
  sq_pushstring(v, si.source, -1);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "line", -1);
  sq_pushinteger(v, si.line);
  sq_newslot(v, -3, SQFalse);
  // This key waits under the new table while the locals are filled in; the newslot after the loop
  // takes both.
  sq_pushstring(v, "locals", -1);
  sq_newtable(v);
  const SQChar *name;
  SQInteger seq = 0;
  // sq_getlocal pushes the local's value and returns its name. With the name and a copy of the
  // value on top, the stack reads locals table (-4), value (-3), name (-2), copy (-1). newslot
  // takes the last two, and the pop drops the first value, so each round ends with the table on
  // top.
  while ((name = sq_getlocal(v, level, seq))) {
    sq_pushstring(v, name, -1);
    sq_push(v, -2);
    sq_newslot(v, -4, SQFalse);
    sq_pop(v, 1);
    seq++;
  }
  sq_newslot(v, -3, SQFalse);
  return 1;
}

static SQInteger base_array(HSQUIRRELVM v) {
  SQInteger size;
  sq_getinteger(v, 2, &size);
  if (size < 0) return sq_throwerror(v, "negative size");
  // Checked before anything is allocated: 16777216 elements pass, 16777217 do not.
  if (size > kMaxArraySize) return sq_throwerror(v, "size too big");
  // Created empty so that all of the growth goes through the charged resize. `a` owns the array
  // meanwhile, so a stopped call lets it go on return. `fill` stays null unless a second argument
  // is given.
  SQObjectPtr a(SQArray::Create(v->_ss, 0)), fill;
  if (sq_gettop(v) > 2) fill = v->_stack[v->_stackbase + 2];
  if (!SQArrayResizeCharged(v, a, size, fill)) return SQ_ERROR;
  v->Push(a);
  return 1;
}

static SQInteger base_newthread(HSQUIRRELVM v) {
  SQObjectPtr func = v->_stack[v->_stackbase + 1];
  // A small stack to start with (it grows as the thread calls deeper): games make many threads.
  HSQUIRRELVM t = sq_newthread(v, 128);  // pushes the thread on v
  // The function just waits on the new thread's stack; nothing runs yet. The thread is still on
  // top of v, so it is what the script gets.
  t->Push(func);
  return 1;
}

// The result must go back unchanged, as the VM learns of the suspension from it.
static SQInteger base_suspend(HSQUIRRELVM v) { return sq_suspendvm(v); }

static SQInteger base_dummy(HSQUIRRELVM) { return 0; }

// The counts include `this`: 2 means exactly one argument, -2 at least one, 0 no check. So array,
// with -2 and ".n", needs a numeric size and may take a fill value. The row with a null name ends
// the loop in RegisterBaseLib.
static const SQRegFunction kBaseFuncs[] = {
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"assert", base_assert, -2, nullptr},
    {"print", base_print, 2, nullptr},
    {"error", base_error, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"array", base_array, -2, ".n"},
    {"type", base_type, 2, nullptr},
    {"callee", base_callee, 0, nullptr},
    {"dummy", base_dummy, 0, nullptr},
    {"collectgarbage", base_collectgarbage, 0, nullptr},
    {"resurrectunreachable", base_resurrectunreachable, 0, nullptr},
    {nullptr, nullptr, 0, nullptr}};

void RegisterBaseLib(SQVM *v) {
  sq_pushroottable(v);
  for (const SQRegFunction *f = kBaseFuncs; f->name; f++) {
    sq_pushstring(v, f->name, -1);
    // The name and the parameter check are set on the closure at the top of the stack, so both
    // must come before newslot pops it.
    sq_newclosure(v, f->f, 0);
    sq_setnativeclosurename(v, -1, f->name);
    sq_setparamscheck(v, f->nparamscheck, f->typemask);
    sq_newslot(v, -3, SQFalse);
  }
  sq_pushstring(v, "_version_", -1);
  sq_pushstring(v, SQUIRREL_VERSION, -1);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "_versionnumber_", -1);
  sq_pushinteger(v, SQUIRREL_VERSION_NUMBER);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "_charsize_", -1);
  sq_pushinteger(v, sizeof(SQChar));
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "_intsize_", -1);
  sq_pushinteger(v, sizeof(SQInteger));
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "_floatsize_", -1);
  sq_pushinteger(v, sizeof(SQFloat));
  sq_newslot(v, -3, SQFalse);
  // Takes the root table off again, leaving the stack as it was found.
  sq_pop(v, 1);
}
