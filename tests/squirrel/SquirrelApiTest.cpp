// C API tests: the calls a host binding relies on (stack, closures, classes, hooks, errors).
#include "squirrel.h"
#include "../../squirrel/sqopcodes.h"
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_out;
std::string g_err;

void PrintOut(HSQUIRRELVM, const SQChar *fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  g_out += buf;
}

void PrintErr(HSQUIRRELVM, const SQChar *fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  g_err += buf;
}

class SquirrelApi : public ::testing::Test {
 protected:
  void SetUp() override {
    g_out.clear();
    g_err.clear();
    v = sq_open(1024);
    sq_setprintfunc(v, PrintOut, PrintErr);
  }
  void TearDown() override {
    if (v) sq_close(v);
  }
  // Compiles and runs text with the root table as this; returns whether both succeeded.
  bool Run(const char *text, bool raise = true) {
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, text, (SQInteger)strlen(text), "test", raise))) return false;
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, raise));
    sq_settop(v, top);
    return ok;
  }
  std::string LastError() {
    sq_getlasterror(v);
    const SQChar *s = "";
    sq_getstring(v, -1, &s);
    std::string r = s;
    sq_pop(v, 1);
    return r;
  }
  void SetRoot(const char *name, SQFUNCTION f, SQInteger nfree = 0) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    if (nfree) sq_push(v, -3);  // the value to keep as free variable sits below the root table
    sq_newclosure(v, f, nfree);
    sq_setnativeclosurename(v, -1, name);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
  }
  HSQUIRRELVM v = nullptr;
};

TEST_F(SquirrelApi, StackIndicesCountFromTheFrameBaseAndFromTheTop) {
  sq_pushinteger(v, 10);
  sq_pushfloat(v, 2.5f);
  sq_pushstring(v, "abc", -1);
  sq_pushbool(v, SQTrue);
  sq_pushnull(v);
  ASSERT_EQ(sq_gettop(v), 5);
  struct Case {
    SQInteger idx;
    SQObjectType type;
  } cases[] = {{1, OT_INTEGER}, {2, OT_FLOAT}, {3, OT_STRING}, {4, OT_BOOL}, {5, OT_NULL},
               {-5, OT_INTEGER}, {-3, OT_STRING}, {-1, OT_NULL}};
  for (const Case &c : cases) EXPECT_EQ(sq_gettype(v, c.idx), c.type) << c.idx;
  SQInteger i;
  SQFloat f;
  const SQChar *s;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 1, &i)));
  EXPECT_EQ(i, 10);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, 1, &f)));  // integers convert
  EXPECT_EQ(f, 10.0f);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 2, &i)));
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 1, &s)));
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 4, &i)));  // a bool is no integer
  SQBool b;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getbool(v, 4, &b)));
  EXPECT_TRUE(SQ_FAILED(sq_getbool(v, 1, &b)));
  sq_tobool(v, 5, &b);  // any value has a truth value
  EXPECT_EQ(b, SQFalse);
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 99, &i)));  // outside the frame
  sq_remove(v, 1);
  EXPECT_EQ(sq_gettype(v, 1), OT_FLOAT);
  sq_settop(v, 1);
  EXPECT_EQ(sq_gettop(v), 1);
  sq_settop(v, 3);
  EXPECT_EQ(sq_gettype(v, 3), OT_NULL);
}

SQInteger ReadFreeValue(HSQUIRRELVM v) {
  // The free value is the last entry of the stack, after the arguments.
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getuserpointer(v, -1, &p))) return sq_throwerror(v, "no free value");
  SQInteger arg;
  sq_getinteger(v, 2, &arg);
  sq_pushinteger(v, *(SQInteger *)p + arg + (sq_gettop(v) - 2) * 1000);
  return 1;
}

TEST_F(SquirrelApi, NativeClosureSeesArgumentsThenItsFreeValue) {
  static SQInteger base = 7;
  sq_pushuserpointer(v, &base);
  SetRoot("addbase", ReadFreeValue, 1);
  sq_pop(v, 1);
  ASSERT_TRUE(Run("print(addbase(5));"));
  EXPECT_EQ(g_out, "1012");  // 7 + 5, and one argument beyond `this` (this, arg, free value)
}

SQInteger NeedsTwoInts(HSQUIRRELVM v) {
  SQInteger a, b;
  sq_getinteger(v, 2, &a);
  sq_getinteger(v, 3, &b);
  sq_pushinteger(v, a * b);
  return 1;
}

TEST_F(SquirrelApi, ParameterChecksRejectWrongCountAndTypes) {
  sq_pushroottable(v);
  sq_pushstring(v, "mul", -1);
  sq_newclosure(v, NeedsTwoInts, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, 3, ".ii")));
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  ASSERT_TRUE(Run("print(mul(6, 7));"));
  EXPECT_EQ(g_out, "42");
  const char *bad[] = {"mul(1);", "mul(1, 2, 3);", "mul(1, \"x\");"};
  for (const char *b : bad) EXPECT_FALSE(Run(b, false)) << b;
  EXPECT_FALSE(Run("mul(1, 2.5);", false));
  EXPECT_NE(LastError().find("parameter 2 has an invalid type 'float'"), std::string::npos);
}

int g_released = 0;
SQInteger CountRelease(SQUserPointer p, SQInteger) {
  g_released += (int)(intptr_t)p;
  return 0;
}

TEST_F(SquirrelApi, TypeTagIsInheritedAndInstanceUpChecksTheChain) {
  static int tag;
  sq_pushroottable(v);
  sq_pushstring(v, "Base", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, &tag);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  ASSERT_TRUE(Run("class Derived extends Base {} ::d <- Derived(); ::other <- class {}();"));
  sq_pushroottable(v);
  sq_pushstring(v, "d", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQUserPointer t = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_gettypetag(v, -1, &t)));
  EXPECT_EQ(t, &tag);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setinstanceup(v, -1, (SQUserPointer)0x1234)));
  SQUserPointer up = nullptr;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &up, &tag, SQTrue)));
  EXPECT_EQ(up, (SQUserPointer)0x1234);
  sq_pop(v, 1);
  sq_pushstring(v, "other", -1);
  sq_get(v, -2);
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &up, &tag, SQTrue)));
  sq_pop(v, 2);
}

TEST_F(SquirrelApi, ReleaseHooksRunWhenInstancesDieAreCollectedOrTheVmCloses) {
  g_released = 0;
  ASSERT_TRUE(Run("class C { other = null; } ::keep <- C(); local a = C(), b = C(); a.other = b; b.other = a;"
                  "::plain <- C(); "));
  // Give each instance a pointer value that says which group it is in, and the hook.
  ASSERT_TRUE(Run("::all <- [keep, plain];"));
  const char *names[] = {"keep", "plain"};
  for (const char *n : names) {
    sq_pushroottable(v);
    sq_pushstring(v, n, -1);
    sq_get(v, -2);
    sq_setinstanceup(v, -1, (SQUserPointer)(intptr_t)(strcmp(n, "keep") == 0 ? 100 : 10));
    sq_setreleasehook(v, -1, CountRelease);
    sq_pop(v, 2);
  }
  ASSERT_TRUE(Run("::all = null; ::plain = null;"));
  EXPECT_EQ(g_released, 10);  // released as soon as the last reference went
  ASSERT_TRUE(Run("local a = C(), b = C(); a.other = b; b.other = a; ::cyc <- a; ::cyc = null;"));
  ASSERT_TRUE(Run("::cyc2 <- C(); ::cyc2.other = ::cyc2;"));
  sq_pushroottable(v);
  sq_pushstring(v, "cyc2", -1);
  sq_get(v, -2);
  sq_setinstanceup(v, -1, (SQUserPointer)1);
  sq_setreleasehook(v, -1, CountRelease);
  sq_pop(v, 2);
  ASSERT_TRUE(Run("::cyc2 = null;"));
  EXPECT_EQ(g_released, 10);  // a cycle waits for the collector
  EXPECT_GT(sq_collectgarbage(v), 0);
  EXPECT_EQ(g_released, 11);
  sq_close(v);
  v = nullptr;
  EXPECT_EQ(g_released, 111);  // the survivor is released at close
}

SQInteger MemberGet(HSQUIRRELVM v) {
  const SQChar *key;
  sq_getstring(v, 2, &key);
  if (strcmp(key, "answer") != 0) return sq_throwerror(v, "Member Variable not found");
  sq_pushinteger(v, 42);
  return 1;
}

SQInteger MemberSet(HSQUIRRELVM v) {
  const SQChar *key;
  sq_getstring(v, 2, &key);
  if (strcmp(key, "answer") == 0) return sq_throwerror(v, "Member Variable is readonly");
  return sq_throwerror(v, "Member Variable not found");
}

TEST_F(SquirrelApi, GetAndSetMetamethodsAddedToAClassServeItsInstances) {
  sq_pushroottable(v);
  sq_pushstring(v, "Bound", -1);
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "_get", -1);
  sq_newclosure(v, MemberGet, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "_set", -1);
  sq_newclosure(v, MemberSet, 0);
  sq_newslot(v, -3, SQFalse);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  ASSERT_TRUE(Run("local b = Bound(); print(b.answer);"));
  EXPECT_EQ(g_out, "42");
  EXPECT_FALSE(Run("Bound().answer = 1;", false));
  EXPECT_EQ(LastError(), "Member Variable is readonly");
  EXPECT_FALSE(Run("Bound().nothing;", false));
  EXPECT_EQ(LastError(), "Member Variable not found");
}

int g_handled = 0;
SQInteger CountingErrorHandler(HSQUIRRELVM v) {
  g_handled++;
  const SQChar *s = "";
  sq_getstring(v, 2, &s);
  g_err += s;
  return 0;
}

TEST_F(SquirrelApi, ErrorHandlerRunsOnlyForUncaughtErrors) {
  g_handled = 0;
  sq_newclosure(v, CountingErrorHandler, 0);
  sq_seterrorhandler(v);
  EXPECT_TRUE(Run("try { throw \"inner\"; } catch (e) {} try { [].top(); } catch (e) {}"));
  EXPECT_EQ(g_handled, 0);
  EXPECT_FALSE(Run("function f() { local a = [].top(); } f();"));
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_err, "top() on a empty array");
  // Without raiseerror the host handles the error itself.
  EXPECT_FALSE(Run("throw \"quiet\";", false));
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(LastError(), "quiet");
}

struct CompileErrorRecord {
  std::string desc, source;
  SQInteger line = 0, column = 0;
} g_compile;

void RecordCompileError(HSQUIRRELVM, const SQChar *desc, const SQChar *source, SQInteger line, SQInteger column) {
  g_compile = {desc, source, line, column};
}

TEST_F(SquirrelApi, CompileErrorsReportSourceLineAndColumn) {
  sq_setcompilererrorhandler(v, RecordCompileError);
  struct Case {
    const char *text;
    SQInteger line, column;
    const char *desc;
  } cases[] = {{"local a = 1;\nlocal b = ;", 2, 12, "expression expected"},
               {"\n\n  x = \"open", 3, 12, "unfinished string"},
               {"if (1) {", 1, 8, "expression expected"},
               {"local 5 = 1;", 1, 7, "expected 'IDENTIFIER'"}};
  for (const Case &c : cases) {
    g_compile = {};
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, c.text, (SQInteger)strlen(c.text), "src.nut", SQTrue)));
    EXPECT_EQ(g_compile.source, "src.nut");
    EXPECT_EQ(g_compile.line, c.line) << c.text;
    EXPECT_EQ(g_compile.column, c.column) << c.text;
    EXPECT_EQ(g_compile.desc, c.desc) << c.text;
  }
  g_compile = {};
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, "local = ", 8, "quiet.nut", SQFalse)));
  EXPECT_EQ(g_compile.line, 0);  // raiseerror false: the handler stays silent
}

TEST_F(SquirrelApi, ReferencesFromTheHostSurviveCollection) {
  g_released = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, "return class { self = null; }();", 32, "t", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
  HSQOBJECT obj;
  sq_getstackobj(v, -1, &obj);
  sq_addref(v, &obj);
  sq_setinstanceup(v, -1, (SQUserPointer)5);
  sq_setreleasehook(v, -1, CountRelease);
  sq_settop(v, 0);
  EXPECT_EQ(sq_getrefcount(v, &obj), 1u);
  sq_collectgarbage(v);
  EXPECT_EQ(g_released, 0);
  sq_pushobject(v, obj);
  EXPECT_EQ(sq_gettype(v, -1), OT_INSTANCE);
  sq_pop(v, 1);
  EXPECT_TRUE(sq_release(v, &obj));
  EXPECT_EQ(g_released, 5);
}

TEST_F(SquirrelApi, WeakReferencesDoNotKeepTheirObject) {
  sq_newtable(v);
  sq_weakref(v, -1);
  sq_getweakrefval(v, -1);
  EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
  sq_pop(v, 1);
  sq_remove(v, 1);  // the table's last strong reference
  sq_getweakrefval(v, -1);
  EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
}

TEST_F(SquirrelApi, CallingAClassMakesAnInstanceAndRunsTheConstructor) {
  ASSERT_TRUE(Run("class P { x = 0; constructor(a) { x = a * 2; } }"));
  sq_pushroottable(v);
  sq_pushstring(v, "P", -1);
  sq_get(v, -2);
  sq_pushroottable(v);  // placeholder for the new instance
  sq_pushinteger(v, 21);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)));
  ASSERT_EQ(sq_gettype(v, -1), OT_INSTANCE);
  sq_pushstring(v, "x", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger x;
  sq_getinteger(v, -1, &x);
  EXPECT_EQ(x, 42);
}

TEST_F(SquirrelApi, RunawayRecursionIsAScriptError) {
  EXPECT_FALSE(Run("function f(n) { return 1 + f(n + 1); } f(0);", false));
  EXPECT_EQ(LastError(), "stack overflow");
  EXPECT_TRUE(Run("print(\"still alive\");"));
  EXPECT_EQ(g_out, "still alive");
}

// With debug information a native hook hears each statement on a new line once per pass
// (the loop's condition line is not heard again), the end of the script is a line of its own,
// and a function without a name has none.
TEST_F(SquirrelApi, NativeDebugHookHearsStatementLinesAndUnnamedFunctions) {
  static std::string events;
  events.clear();
  sq_enabledebuginfo(v, SQTrue);
  sq_setnativedebughook(v, [](HSQUIRRELVM, SQInteger type, const SQChar *, SQInteger line, const SQChar *name) {
    events += (char)type + std::to_string(line) + (name ? name : "?") + " ";
  });
  ASSERT_TRUE(Run("local n = 0;\nlocal lam = @(x) x + 1;\nfor (local i = 0; i < 2; i++)\n  n += lam(i);\n"));
  sq_setnativedebughook(v, nullptr);
  EXPECT_EQ(events, "c1main l1main l2main l3main l4main c2? r2? l4main c2? r2? l5main r5main ");
}

TEST_F(SquirrelApi, StackInfosNameNativeClosuresAndScriptLines) {
  static std::vector<std::string> frames;
  frames.clear();
  SetRoot("where", [](HSQUIRRELVM v) -> SQInteger {
    SQStackInfos si;
    for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
      frames.push_back(std::string(si.funcname) + "@" + si.source + ":" + std::to_string(si.line));
    return 0;
  });
  ASSERT_TRUE(Run("function outer() {\n  where();\n}\nouter();"));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], "where@NATIVE:-1");
  EXPECT_EQ(frames[1], "outer@test:2");
  EXPECT_EQ(frames[2], "main@test:4");
}

}  // namespace

namespace {

SQInteger FailWithStaleError(HSQUIRRELVM v) {
  // Leaves the error text of a failed lookup as the reason, the way a binding does.
  SQUserPointer p;
  sq_getinstanceup(v, 1, &p, (SQUserPointer)1, SQTrue);
  return SQ_ERROR;
}

TEST_F(SquirrelApi, EveryFailedNativeCallReachesTheErrorHandler) {
  g_handled = 0;
  g_err.clear();
  sq_newclosure(v, CountingErrorHandler, 0);
  sq_seterrorhandler(v);
  SetRoot("failing", FailWithStaleError);
  EXPECT_FALSE(Run("failing();"));
  EXPECT_FALSE(Run("failing();"));
  EXPECT_EQ(g_handled, 2);
  EXPECT_EQ(g_err, "the object is not a class instancethe object is not a class instance");
}

}  // namespace

namespace {

struct ByteStream {
  std::string data;
  size_t pos = 0;
};

SQInteger WriteBytes(SQUserPointer up, SQUserPointer p, SQInteger n) {
  ((ByteStream *)up)->data.append((const char *)p, (size_t)n);
  return n;
}

SQInteger ReadBytes(SQUserPointer up, SQUserPointer p, SQInteger n) {
  ByteStream *s = (ByteStream *)up;
  if (s->pos + (size_t)n > s->data.size()) return -1;
  memcpy(p, s->data.data() + s->pos, (size_t)n);
  s->pos += (size_t)n;
  return n;
}

TEST_F(SquirrelApi, SerializedClosuresRunAgainAndDamagedStreamsAreRefused) {
  const char *src =
      "local t = { a = 1 }; function g(x, y = 2) { return x * y + t.a; }"
      "foreach (v in [1, 2]) t.a += v; print(g(5) + \" \" + 1.5 + \" \" + (class { z = 3 })().z);";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "ser", SQTrue)));
  ByteStream out;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, &out)));
  sq_pop(v, 1);
  ByteStream in{out.data};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, ReadBytes, &in)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pop(v, 1);
  EXPECT_EQ(g_out, "14 1.5 3");
  // Every truncation and a flipped byte at every position either loads or fails cleanly.
  for (size_t len = 0; len < out.data.size(); len++) {
    ByteStream cut{out.data.substr(0, len)};
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, ReadBytes, &cut))) << len;
  }
  for (size_t i = 0; i < out.data.size(); i++) {
    ByteStream bad{out.data};
    bad.data[i] = (char)(bad.data[i] ^ 0x5A);
    SQInteger top = sq_gettop(v);
    sq_readclosure(v, ReadBytes, &bad);
    sq_settop(v, top);
  }
}

}  // namespace

namespace {

struct TextSource {
  const char *text;
  size_t pos;
};

SQInteger ReadChar(SQUserPointer up) {
  TextSource *s = (TextSource *)up;
  return s->text[s->pos] ? (unsigned char)s->text[s->pos++] : 0;
}

TEST_F(SquirrelApi, CompilingFromAReaderStopsAtTheFirstZero) {
  TextSource src{"print(\"from reader\");", 0};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compile(v, ReadChar, &src, "reader.nut", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  EXPECT_EQ(g_out, "from reader");
}

TEST_F(SquirrelApi, TablesBuiltFromTheHostAreSeenByScriptsAndBack) {
  sq_pushroottable(v);
  sq_pushstring(v, "Gui", -1);
  sq_newtable(v);
  sq_pushstring(v, "answer", -1);
  sq_pushinteger(v, 42);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
  sq_pop(v, 1);
  ASSERT_TRUE(Run("Gui.extra <- Gui.answer + 1;"));
  sq_pushroottable(v);
  sq_pushstring(v, "Gui", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushstring(v, "extra", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger extra = 0;
  sq_getinteger(v, -1, &extra);
  EXPECT_EQ(extra, 43);
  sq_pop(v, 1);
  sq_pushstring(v, "missing", -1);
  SQInteger top = sq_gettop(v);
  EXPECT_TRUE(SQ_FAILED(sq_get(v, -2)));
  EXPECT_EQ(sq_gettop(v), top - 1);  // the key is consumed, nothing pushed
  // Iteration with sq_next visits every slot once.
  int count = 0;
  sq_pushnull(v);
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    count++;
    sq_pop(v, 2);
  }
  sq_pop(v, 1);
  EXPECT_EQ(count, 2);
}

SQInteger CountUserdataRelease(SQUserPointer p, SQInteger size) {
  g_released += (int)size + *(int *)p;
  return 0;
}

TEST_F(SquirrelApi, UserdataKeepsItsTagAndRunsItsHookOnce) {
  static int tag;
  g_released = 0;
  int *data = (int *)sq_newuserdata(v, sizeof(int));
  *data = 100;
  sq_settypetag(v, -1, &tag);
  sq_setreleasehook(v, -1, CountUserdataRelease);
  SQUserPointer p, t;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserdata(v, -1, &p, &t)));
  EXPECT_EQ(p, (SQUserPointer)data);
  EXPECT_EQ(t, (SQUserPointer)&tag);
  EXPECT_EQ(sq_getsize(v, -1), (SQInteger)sizeof(int));
  EXPECT_EQ(sq_gettype(v, -1), OT_USERDATA);
  sq_pop(v, 1);
  EXPECT_EQ(g_released, 104);
}

TEST_F(SquirrelApi, InstancesMadeWithoutConstructorTakeAHostPointer) {
  ASSERT_TRUE(Run("class Widget { constructor() { throw \"not called\"; } function id() { return 7; } }"));
  sq_pushroottable(v);
  sq_pushstring(v, "Widget", -1);
  sq_get(v, -2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(v, -1)));
  sq_remove(v, -2);
  int native = 0;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setinstanceup(v, -1, &native)));
  SQUserPointer up = nullptr;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &up, nullptr, SQTrue)));
  EXPECT_EQ(up, &native);
  SQUserPointer tag = (SQUserPointer)1;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_gettypetag(v, -1, &tag)));
  EXPECT_EQ(tag, nullptr);  // no tag set: 0
  sq_pushstring(v, "w", -1);
  sq_push(v, -2);
  sq_newslot(v, -4, SQFalse);
  ASSERT_TRUE(Run("print(w.id());"));
  EXPECT_EQ(g_out, "7");
  sq_pushinteger(v, 5);
  EXPECT_TRUE(SQ_FAILED(sq_gettypetag(v, -1, &tag)));  // integers carry no tag
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST_F(SquirrelApi, EveryConformanceScriptSurvivesASerialisationRoundTrip) {
  // The reader checks the stack balance of every function, so this also checks what the
  // compiler emits for every construct the conformance scripts use.
  std::filesystem::path dir = std::filesystem::path(TESK_TEST_DATA_DIR).parent_path() / "conformance";
  int scripts = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".nut" || entry.path().filename().string().find("syntax_error") != std::string::npos)
      continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string src = text.str();
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "conf", SQTrue)))
        << entry.path();
    ByteStream out;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, &out))) << entry.path();
    sq_pop(v, 1);
    ByteStream back{out.data};
    EXPECT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, ReadBytes, &back))) << entry.path() << ": " << LastError();
    sq_settop(v, 0);
    scripts++;
  }
  EXPECT_GT(scripts, 0);  // the folder was found
}

}  // namespace

namespace {

TEST_F(SquirrelApi, CallStackLevelsOutsideTheStackAreRefused) {
  // Script-supplied levels, negative or far too deep, give null instead of reading past the frames.
  ASSERT_TRUE(Run("foreach (l in [-1, -2, -1000000, 50, 0x7fffffffffffffff]) print((getstackinfos(l) == null) + \" \");"));
  EXPECT_EQ(g_out, "true true true true true ");
  SQStackInfos si;
  EXPECT_TRUE(SQ_FAILED(sq_stackinfos(v, -1, &si)));
  EXPECT_TRUE(SQ_FAILED(sq_stackinfos(v, 0, &si)));
  SQFunctionInfo fi;
  EXPECT_TRUE(SQ_FAILED(sq_getfunctioninfo(v, -1, &fi)));
  EXPECT_TRUE(SQ_FAILED(sq_getfunctioninfo(v, 3, &fi)));
  EXPECT_EQ(sq_getlocal(v, (SQUnsignedInteger)-1, 0), nullptr);
  EXPECT_EQ(sq_getlocal(v, 7, 0), nullptr);
}

// Replaces, in the serialized form of src, every instruction with opcode `from` by `to` (same
// stack effect), loads the result and runs it: the VM must answer with an error, not crash.
std::string RunPatchedBytecode(HSQUIRRELVM v, const char *src, uint8_t from, uint8_t to, bool &loaded) {
  loaded = false;
  if (SQ_FAILED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "patched", SQFalse))) return "compile";
  ByteStream out;
  if (SQ_FAILED(sq_writeclosure(v, WriteBytes, &out))) return "write";
  sq_pop(v, 1);
  // The instruction block follows the header and the two names; patching every 8-byte aligned
  // candidate of the whole stream is enough to hit it.
  for (size_t i = 0; i + sizeof(SQInstr) <= out.data.size(); i++) {
    SQInstr in;
    memcpy(&in, out.data.data() + i, sizeof in);
    if (in.op == from && in.a == 0 && in.b == 0 && in.arg >= 0 && in.arg < 16) out.data[i] = (char)to;
  }
  ByteStream in{out.data};
  if (SQ_FAILED(sq_readclosure(v, ReadBytes, &in))) return "refused";
  loaded = true;
  sq_pushroottable(v);
  SQRESULT r = sq_call(v, 1, SQFalse, SQFalse);
  sq_pop(v, 1);
  if (SQ_SUCCEEDED(r)) return "ran";
  sq_getlasterror(v);
  const SQChar *e = "";
  sq_getstring(v, -1, &e);
  std::string text = e;
  sq_pop(v, 1);
  return text;
}

TEST_F(SquirrelApi, LoadedBytecodeWithWrongOperandTypesFailsCleanly) {
  bool loaded;
  // An append to something that is not an array, and the end of a class body on a non-class.
  EXPECT_EQ(RunPatchedBytecode(v, "return [1, 2];", OP_NEWARRAY, OP_PUSHNULL, loaded), "invalid instruction");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(RunPatchedBytecode(v, "class C {} return C;", OP_NEWCLASS, OP_PUSHNULL, loaded), "invalid instruction");
  EXPECT_TRUE(loaded);
  // A trap popped that was never pushed.
  EXPECT_NE(RunPatchedBytecode(v, "try { print(1); } catch (e) {} return 1;", OP_PUSHTRAP, OP_NOP, loaded), "ran");
}

TEST_F(SquirrelApi, DelegateChainsAreBoundedAndCyclesRefused) {
  ASSERT_TRUE(Run("local a = {}, b = {}.setdelegate(a);"
                  "try { a.setdelegate(b); } catch (e) { print(\"cycle \"); }"
                  "local t = {}, n = 0;"
                  "try { for (; n < 100000; n++) t = {}.setdelegate(t); } catch (e) { print(n); }"));
  EXPECT_EQ(g_out, "cycle 1000");
}

TEST_F(SquirrelApi, HostReferenceCountsAndInstancePointersFollowTheDocumentedCalls) {
  HSQOBJECT o;
  sq_newtable(v);
  sq_getstackobj(v, -1, &o);
  EXPECT_EQ(sq_getvmrefcount(v, &o), 0u);
  sq_addref(v, &o);
  sq_addref(v, &o);
  EXPECT_EQ(sq_getvmrefcount(v, &o), 2u);
  sq_release(v, &o);
  sq_release(v, &o);
  // Without throwerror a failed query leaves the last error alone.
  sq_resetobject(&o);
  sq_throwerror(v, "before");
  SQUserPointer up = nullptr;
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &up, nullptr, SQFalse)));
  EXPECT_EQ(LastError(), "before");
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &up, nullptr, SQTrue)));
  EXPECT_EQ(LastError(), "the object is not a class instance");
  sq_pop(v, 1);
}

}  // namespace

namespace {

SQInteger PauseNative(HSQUIRRELVM v) {
  sq_pushinteger(v, 7);
  return sq_suspendvm(v);
}

TEST_F(SquirrelApi, ScriptsSuspendTheRootVmAndThreadsThroughNativesAndGenerators) {
  SetRoot("pause", PauseNative);
  // The root VM: sq_call comes back with the VM suspended; waking it continues the script.
  const char *src = "local got = pause(); print(\"woke \" + got);";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, (SQInteger)strlen(src), "root", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
  EXPECT_EQ(g_out, "");
  sq_pushstring(v, "w", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQFalse, SQTrue, SQFalse)));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  EXPECT_EQ(g_out, "woke w");
  g_out.clear();
  // A native that suspends a thread hands its top value to the caller; a generator resumed
  // inside a thread may suspend the thread.
  ASSERT_TRUE(Run("local t = newthread(pause); print(t.call() + \" \" + t.getstatus() + \";\");"
                  "function gen() { local x = suspend(\"in gen\"); yield x; yield 2; }"
                  "local th = newthread(function() { local g = gen(); local a = resume g; return a + (resume g); });"
                  "print(th.call() + \" \" + th.getstatus() + \" \"); print(th.wakeup(\"w\") + \" \" + th.getstatus());"));
  EXPECT_EQ(g_out, "7 suspended;in gen suspended w2 idle");
}

TEST_F(SquirrelApi, ForeachRunsAGeneratorInTheCallersLoop) {
  // A suspend inside a generator that foreach runs suspends the whole thread, and the loop
  // goes on where it stopped when the thread is woken.
  ASSERT_TRUE(Run("function gen() { for (local i = 0; i < 3; i++) { local w = suspend(i); yield w + i; } }"
                  "local th = newthread(function() { local s = \"\"; foreach (k, v in gen()) s += k + \"=\" + v + \" \"; return s; });"
                  "local r = th.call(); local n = 0;"
                  "while (th.getstatus() == \"suspended\") { print(r + \";\"); r = th.wakeup(\"w\" + n++); }"
                  "print(r);"));
  EXPECT_EQ(g_out, "0;1;2;0=w00 1=w11 2=w22 ");
  g_out.clear();
  // Generators iterating generators nest deeper than native re-entry allows; an error thrown
  // by the generator reaches the loop's handler; iterating a running generator is refused.
  ASSERT_TRUE(Run("function deep(n) { if (n > 0) foreach (x in deep(n - 1)) yield x; yield n; }"
                  "local c = 0; foreach (x in deep(500)) c += x; print(c + \";\");"
                  "function thrower() { yield 1; throw \"boom\"; }"
                  "try { foreach (x in thrower()) print(x + \";\"); } catch (e) print(e + \";\");"
                  "function self() { foreach (x in g) print(x); yield 1; }"
                  "g <- self(); try { foreach (x in g) print(x); } catch (e) print(e);"));
  EXPECT_EQ(g_out, "125250;1;boom;cannot iterate generator");
}

TEST_F(SquirrelApi, ConstructorsRunInTheCallersLoop) {
  // A constructor may suspend its thread; its own return value is dropped for the instance.
  ASSERT_TRUE(Run("class P { x = 0; constructor(a) { x = a + suspend(\"in ctor\"); return 99; } }"
                  "local th = newthread(function() { local p = P(1); return p.x + \" \" + (p instanceof P); });"
                  "print(th.call() + \";\"); print(th.wakeup(5));"
                  "class Q { constructor() { throw \"refused\"; } }"
                  "try { Q(); } catch (e) print(\";\" + e);"));
  EXPECT_EQ(g_out, "in ctor;6 true;refused");
}

TEST_F(SquirrelApi, MemberAccessSitesFollowEachObjectsClass) {
  // The same read and write sites see instances of classes with different layouts, tables, and
  // classes made and dropped one after another; a field turned into a method is seen as one.
  ASSERT_TRUE(Run("function getx(o) { return o.x; } function setx(o, v) { o.x = v; return o.x; }"
                  "class A { x = 1; } class B { y = 2; x = 3; } class D extends B { z = 9; x = 4; }"
                  "foreach (o in [A(), B(), D(), {x = 5}, A()]) print(getx(o) + \" \" + setx(o, getx(o) * 10) + \";\");"
                  "for (local i = 0; i < 4; i++) {"
                  "  local C = (i % 2) ? class { a = i; b = 0; x = i * 100 } : class { x = -i; function f() { return x; } };"
                  "  local c = C(); print(getx(c) + \" \" + setx(c, i) + \";\"); }"
                  "class E { x = 1; } local e = E(); print(getx(e) + \";\");"
                  "E.x <- function() { return 2; }; print(typeof getx(e) + \";\");"
                  "try { setx(e, 3); } catch (err) print(err + \";\");"));
  EXPECT_EQ(g_out, "1 10;3 30;4 40;5 50;1 10;0 0;100 1;-2 2;300 3;1;function;the index 'x' does not exist;");
  g_out.clear();
  // A member store whose object is a local reads it when the store happens, after the value;
  // compound stores go through `this`, then the root table; a missing member is an error.
  ASSERT_TRUE(Run("class A { x = 1; } local p = A(), q = A(); p.x = (p = q).x + 100; print(p.x + \" \" + q.x + \";\");"
                  "g <- 1; function inc(k) { g += k; x += k; return g; } local t = {x = 10, inc = inc};"
                  "print(t.inc(2) + \" \" + t.x + \" \" + g + \";\");"
                  "class F { n = 0; function add(k) { n += k; n *= 2; return this; } }"
                  "local f = F(); f.add(1).add(2); f.n -= 3; print(f.n + \";\");"
                  "try { f.nope += 1; } catch (err) print(err + \";\");"
                  "try { zz += 1; } catch (err) print(err);"));
  EXPECT_EQ(g_out, "101 101;3 12 3;5;the index 'nope' does not exist;the index 'zz' does not exist");
}

TEST_F(SquirrelApi, DeepCallsAndArrayElementsKeepTheirValues) {
  // Frames far deeper than one block of frames return in order and are seen by a collection
  // in the deepest one; array elements by index, in range or not, numbers of either kind.
  ASSERT_TRUE(Run("function deep(n) { if (n == 0) { collectgarbage(); return 0; } return n + deep(n - 1); }"
                  "print(deep(300) + \";\");"
                  "local a = [1, 2, 3]; a[1] = 5; a[2.0] = 7; print(a[1] + a[2] + a[0.5] + \";\");"
                  "try { print(a[3]); } catch (e) print(e + \";\");"
                  "try { print(a[-1]); } catch (e) print(e + \";\");"
                  "try { a[3] = 1; } catch (e) print(e + \";\");"
                  "try { a[\"x\"] = 1; } catch (e) print(e + \";\");"
                  "local w = [a.weakref()]; print(w[0].len() + \";\");"
                  "local big = []; for (local i = 0; i < 100; i++) big.push(i * 7 % 13);"
                  "big.sort(); print(big[0] + \" \" + big[99] + \" \" + big.len());"));
  EXPECT_EQ(g_out, "45150;13;the index '3' does not exist;the index '-1' does not exist;"
                   "the index '3' does not exist;indexing array with string;3;0 12 100");
}

}  // namespace
