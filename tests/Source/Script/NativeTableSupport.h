// The table of every native a game script can call, from the library and from the game, each with
// a call on inputs of a size the table's checks choose: the growth check (NativeGrowthTest) and
// the charge's calibration (ChargeCalibrationTest) measure them. The natives are found where they
// are registered, so that a native added without a row fails.
#pragma once

#include "../GAME/LevelTestSupport.h"
#include "ReefTestSupport.h"
#include "Script/ScriptObj.h"
#include "core/TempFolder.h"
#include "core/TestDataFiles.h"
#include "sqwrap/ScriptSandbox.h"
#include "sqwrap/sqwrap_stackcvs.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/GuiProps.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace nativetable {

// The natives' inputs: ::N elements and ::B bytes on the smaller run, eight times as many on the
// larger. The containers and the texts of ::B bytes take 256 KB or more on both runs, past the
// processor's nearest caches and past the size from which the allocators map fresh pages, so
// that the larger run alone does not pay for leaving the one or for the other. Texts of ::N
// bytes go only to natives that spend far more on a byte than its page costs (the path
// normalizer) or that look a name up and do not copy it: a native that copies its text (print,
// printf, a widget's text) takes ::S, since on ::N the larger copy alone takes fresh pages and
// grew printf's time some fortyfold on a busy machine.
inline constexpr int kElements = 16384;
inline constexpr int kBytesPerElement = 16;
// A widget has as many children as a sixteenth of the elements.
inline constexpr int kElementsPerChild = 16;
inline constexpr int kScale = 8;

// What a run makes before it measures, for both sizes: strings, containers and values of the
// size, which the rows' setups copy or use.
inline constexpr const char* kInputs = R"(
::Str <- function(n) { local s = "abcdefgh"; while (s.len() < n) s += s; return s.slice(0, n); }
::Digits <- function(n) { local s = "12345678"; while (s.len() < n) s += s; return s.slice(0, n); }
::Arr <- function(n) { local a = array(n); foreach (i, _ in a) a[i] = (i * 7919) % n; return a; }
::Tab <- function(n) { local t = {}; for (local i = 0; i < n; ++i) t[i] <- i; return t; }
::S <- Str(::B);
::SN <- Str(::N);
::P <- Str(::N).slice(0, ::N / 4);
::Path <- function(n) { local s = "ab/c/../d/"; while (s.len() < n) s += s; return s.slice(0, n); }
::PATH <- Path(::N);
::A <- Arr(::N);
::T <- Tab(::N);
::BL <- blob(::B);
for (local i = 0; i < ::B; i += 64) ::BL[i] = i & 0x7f;
::C <- class { x = 1; function f() { return 1; } };
::I <- ::C();
::F <- function(...) { return 1; };
::G <- function() { for (local i = 0; i < ::N; ++i) yield i; };
::W <- ::T.weakref();
::GN <- ::G();
::DG <- Digits(::N);
::BLANK <- " \t";
while (::BLANK.len() < ::B) ::BLANK += ::BLANK;
::AR <- [this];
::AR.extend(::A);
::L <- ::reef.level;
::RD <- VFS.Reader("locations/bay/reef/gameobjects.xml");
::V3 <- Vec3(1, 2, 3);
::V2 <- Vec2(1, 2);
::RC <- Rect(1, 2, 3, 4);
::CO <- Color(1, 2, 3, 4);
::RX <- regexp("a[b-d]+h");
::x <- 0;
::SRC <- "x = 1; ";
while (::SRC.len() < ::B / 4) ::SRC += ::SRC;
)";

struct Row {
    // The native's registered name: "print", "VFS.Normalize", "string.slice" (the default
    // delegate of strings), "Script.Level_Board.getPos".
    const char* native;
    // Run before each measured call, not measured.
    const char* setup;
    // The measured call.
    const char* call;
};

// clang-format off
inline const Row kRows[] = {
    // The base library.
    {"print", "", "print(::S)"},
    {"error", "", "error(::S)"},
    {"getroottable", "", "getroottable()"},
    {"setroottable", "", "setroottable(getroottable())"},
    {"getconsttable", "", "getconsttable()"},
    {"setconsttable", "", "setconsttable(getconsttable())"},
    {"seterrorhandler", "", "seterrorhandler(null)"},
    {"setdebughook", "", "setdebughook(null)"},
    {"enabledebuginfo", "", "enabledebuginfo(false)"},
    {"getstackinfos", "", "getstackinfos(1)"},
    {"assert", "", "assert(::S)"},
    {"compilestring", "", "compilestring(::SRC)"},
    {"newthread", "", "newthread(::F)"},
    {"suspend", "::th <- newthread(function() { suspend(::S); });", "::th.call()"},
    {"array", "", "array(::N, 1)"},
    {"type", "", "type(::S)"},
    {"callee", "", "callee()"},
    {"dummy", "", "dummy()"},
    {"collectgarbage", "::held <- ::A.map(@(x) [x]);", "collectgarbage()"},
    {"resurrectunreachable", "::held <- ::A.map(@(x) [x]);", "resurrectunreachable()"},
    // The default delegates.
    {"table.len", "", "::T.len()"},
    {"table.rawget", "", "::T.rawget(1)"},
    {"table.rawset", "", "::T.rawset(-1, 1)"},
    {"table.rawdelete", "::t <- clone ::T;", "::t.rawdelete(1)"},
    {"table.rawin", "", "::T.rawin(1)"},
    {"table.weakref", "", "::T.weakref()"},
    {"table.tostring", "", "::T.tostring()"},
    {"table.clear", "::t <- clone ::T;", "::t.clear()"},
    {"table.setdelegate", "::t <- clone ::T;", "::t.setdelegate({})"},
    {"table.getdelegate", "", "::T.getdelegate()"},
    {"table.filter", "", "::T.filter(@(k, v) v & 1)"},
    {"table.map", "", "::T.map(@(k, v) v)"},
    {"table.keys", "", "::T.keys()"},
    {"table.values", "", "::T.values()"},
    {"array.len", "", "::A.len()"},
    {"array.append", "::a <- clone ::A;", "::a.append(1)"},
    {"array.extend", "::a <- clone ::A;", "::a.extend(::A)"},
    {"array.push", "::a <- clone ::A;", "::a.push(1)"},
    {"array.pop", "::a <- clone ::A;", "::a.pop()"},
    {"array.top", "", "::A.top()"},
    {"array.insert", "::a <- clone ::A;", "::a.insert(0, 1)"},
    {"array.remove", "::a <- clone ::A;", "::a.remove(0)"},
    {"array.resize", "::a <- clone ::A;", "::a.resize(::N * 2, 1)"},
    {"array.reverse", "::a <- clone ::A;", "::a.reverse()"},
    {"array.sort", "::a <- clone ::A;", "::a.sort()"},
    {"array.sort", "::a <- ::A.slice(0, ::N / 32);", "::a.sort(@(x, y) x <=> y)"},
    {"array.sort", "::a <- ::A.map(@(x) x.tofloat());", "::a.sort()"},
    {"array.slice", "", "::A.slice(1)"},
    {"array.weakref", "", "::A.weakref()"},
    {"array.tostring", "", "::A.tostring()"},
    {"array.clear", "::a <- clone ::A;", "::a.clear()"},
    {"array.map", "", "::A.map(@(x) x)"},
    {"array.apply", "::a <- clone ::A;", "::a.apply(@(x) x)"},
    {"array.reduce", "", "::A.reduce(@(a, b) a)"},
    {"array.filter", "", "::A.filter(@(i, x) x & 1)"},
    {"array.find", "", "::A.find(-1)"},
    {"string.len", "", "::S.len()"},
    {"string.tointeger", "", "::DG.tointeger()"},
    {"string.tofloat", "", "::DG.tofloat()"},
    {"string.tostring", "", "::S.tostring()"},
    {"string.slice", "", "::S.slice(1)"},
    {"string.find", "", "::S.find(\"zz\")"},
    {"string.tolower", "", "::S.tolower()"},
    {"string.toupper", "", "::S.toupper()"},
    {"string.weakref", "", "::S.weakref()"},
    {"number.tointeger", "", "(1.5).tointeger()"},
    {"number.tofloat", "", "(1).tofloat()"},
    {"number.tostring", "", "(1.5).tostring()"},
    {"number.tochar", "", "(65).tochar()"},
    {"number.weakref", "", "(1).weakref()"},
    {"function.call", "", "::F.call(this, ::S)"},
    {"function.pcall", "", "::F.pcall(this, ::S)"},
    {"function.acall", "", "::F.acall(::AR)"},
    {"function.pacall", "", "::F.pacall(::AR)"},
    {"function.weakref", "", "::F.weakref()"},
    {"function.tostring", "", "::F.tostring()"},
    {"function.bindenv", "", "::F.bindenv(::T)"},
    {"function.getinfos", "", "::F.getinfos()"},
    {"function.setroot", "", "::F.setroot(getroottable())"},
    {"function.getroot", "", "::F.getroot()"},
    {"generator.getstatus", "", "::GN.getstatus()"},
    {"generator.weakref", "", "::GN.weakref()"},
    {"generator.tostring", "", "::GN.tostring()"},
    {"thread.call", "::th <- newthread(::F);", "::th.call(::S)"},
    {"thread.wakeup", "::th <- newthread(function() { return suspend(1); }); ::th.call();", "::th.wakeup(::S)"},
    {"thread.wakeupthrow", "::th <- newthread(function() { suspend(1); }); ::th.call();", "::th.wakeupthrow(::SN, false)"},
    {"thread.getstatus", "::th <- newthread(::F);", "::th.getstatus()"},
    {"thread.weakref", "::th <- newthread(::F);", "::th.weakref()"},
    {"thread.getstackinfos", "::th <- newthread(function() { suspend(1); }); ::th.call();", "::th.getstackinfos(1)"},
    {"thread.tostring", "::th <- newthread(::F);", "::th.tostring()"},
    {"class.getattributes", "", "::C.getattributes(null)"},
    {"class.setattributes", "", "::C.setattributes(null, ::S)"},
    {"class.rawget", "", "::C.rawget(\"x\")"},
    {"class.rawset", "", "::C.rawset(\"x\", ::S)"},
    {"class.rawin", "", "::C.rawin(\"x\")"},
    {"class.weakref", "", "::C.weakref()"},
    {"class.tostring", "", "::C.tostring()"},
    {"class.instance", "", "::C.instance()"},
    {"class.getbase", "", "::C.getbase()"},
    {"class.newmember", "::cc <- class {};", "::cc.newmember(\"y\", ::S)"},
    {"class.rawnewmember", "::cc <- class {};", "::cc.rawnewmember(\"y\", ::S)"},
    {"instance.getclass", "", "::I.getclass()"},
    {"instance.rawget", "", "::I.rawget(\"x\")"},
    {"instance.rawset", "", "::I.rawset(\"x\", ::S)"},
    {"instance.rawin", "", "::I.rawin(\"x\")"},
    {"instance.weakref", "", "::I.weakref()"},
    {"instance.tostring", "", "::I.tostring()"},
    {"weakref.ref", "", "::W.ref()"},
    {"weakref.weakref", "", "::W.weakref()"},
    {"weakref.tostring", "", "::W.tostring()"},
    // The blob and its stream, the file, the io library.
    {"blob.constructor", "", "blob(::B)"},
    {"blob.resize", "::b <- blob(0);", "::b.resize(::B)"},
    {"blob.swap2", "::b <- clone ::BL;", "::b.swap2()"},
    {"blob.swap4", "::b <- clone ::BL;", "::b.swap4()"},
    {"blob._cloned", "", "clone ::BL"},
    {"blob.readblob", "::b <- ::BL; ::b.seek(0);", "::b.readblob(::B)"},
    {"blob.readn", "::b <- ::BL; ::b.seek(0);", "::b.readn('i')"},
    {"blob.writeblob", "::b <- blob(0);", "::b.writeblob(::BL)"},
    {"blob.writen", "::b <- clone ::BL;", "::b.writen(1, 'i')"},
    {"blob.seek", "", "::BL.seek(::B / 2)"},
    {"blob.tell", "", "::BL.tell()"},
    {"blob.len", "", "::BL.len()"},
    {"blob.eos", "", "::BL.eos()"},
    {"blob.flush", "", "::BL.flush()"},
    {"casti2f", "", "casti2f(1)"},
    {"castf2i", "", "castf2i(1.0)"},
    {"swap2", "", "swap2(1)"},
    {"swap4", "", "swap4(1)"},
    {"swapfloat", "", "swapfloat(1.0)"},
    {"file.constructor", "", "file(\"g.bin\", \"wb\").close()"},
    {"file.close", "::f <- file(\"g.bin\", \"wb\");", "::f.close()"},
    {"file.writen", "::f <- file(\"g.bin\", \"wb\");", "::f.writen(1, 'i')"},
    {"file.writeblob", "::f <- file(\"g.bin\", \"wb\");", "::f.writeblob(::BL)"},
    {"writeclosuretofile", "::cl <- compilestring(::SRC);", "writeclosuretofile(\"g.cnut\", ::cl)"},
    // Content files, of one size: the compiling is compilestring's.
    {"loadfile", "", "loadfile(\"locations/bay/reef/Reef.nut\")"},
    {"dofile", "", "dofile(\"locations/bay/reef/Reef.nut\")"},
    {"remove", "file(\"r.txt\", \"w\").close();", "remove(\"r.txt\")"},
    {"rename", "try { remove(\"q.txt\"); } catch (e) {} file(\"r.txt\", \"w\").close();", "rename(\"r.txt\", \"q.txt\")"},
    // The math, string and system libraries, and the game's math over them.
    {"atan2", "", "atan2(1.0, 2.0)"},
    {"floor", "", "floor(1.5)"},
    {"ceil", "", "ceil(1.5)"},
    {"srand", "", "srand(1)"},
    {"rand", "", "rand()"},
    {"randf", "", "randf()"},
    {"sin", "", "sin(1.0)"},
    {"cos", "", "cos(1.0)"},
    {"tan", "", "tan(1.0)"},
    {"asin", "", "asin(0.5)"},
    {"acos", "", "acos(0.5)"},
    {"atan", "", "atan(0.5)"},
    {"abs", "", "abs(-1)"},
    {"fabs", "", "fabs(-1.0)"},
    {"exp", "", "exp(1.0)"},
    {"log", "", "log(2.0)"},
    {"log10", "", "log10(2.0)"},
    {"pow", "", "pow(2.0, 3.0)"},
    {"sqrt", "", "sqrt(2.0)"},
    {"regexp.constructor", "", "regexp(::P)"},
    {"regexp.search", "", "::RX.search(::S)"},
    {"regexp.match", "", "::RX.match(::S)"},
    {"regexp.capture", "", "::RX.capture(::S)"},
    {"regexp.subexpcount", "", "::RX.subexpcount()"},
    {"format", "", "format(\"%s%d\", ::S, 1)"},
    {"printf", "", "printf(\"%s\\n\", ::S)"},
    {"escape", "", "escape(::S)"},
    {"startswith", "", "startswith(::S, ::S)"},
    {"endswith", "", "endswith(::S, ::S)"},
    {"strip", "", "strip(::BLANK)"},
    {"lstrip", "", "lstrip(::BLANK)"},
    {"rstrip", "", "rstrip(::BLANK)"},
    {"split", "", "split(::S, \"c\")"},
    {"getenv", "", "getenv(::S)"},
    {"clock", "", "clock()"},
    {"time", "", "time()"},
    {"date", "", "date()"},
    // The engine's value classes, message box, widgets, file helpers.
    {"MsgBox", "", "MsgBox(\"growth\", ::P)"},
    {"Rect.constructor", "", "Rect(1, 2, 3, 4)"},
    {"Rect.weakref", "", "::RC.weakref()"},
    {"Vec2.constructor", "", "Vec2(1, 2)"},
    {"Vec2.weakref", "", "::V2.weakref()"},
    {"Vec2.length", "", "::V2.length()"},
    {"Vec3.constructor", "", "Vec3(1, 2, 3)"},
    {"Vec3.weakref", "", "::V3.weakref()"},
    {"Vec3.length", "", "::V3.length()"},
    {"Color.constructor", "", "Color(1, 2, 3, 4)"},
    {"Color.weakref", "", "::CO.weakref()"},
    {"Gui.WidgetContainer.constructor", "", "Gui.WidgetContainer()"},
    {"Gui.WidgetContainer.weakref", "", "::WI.weakref()"},
    {"Gui.Widget.constructor", "", "Gui.Widget()"},
    {"Gui.Widget.weakref", "", "::WI.weakref()"},
    {"Gui.Widget.child", "", "::WI.child(::N / 16 + 1)"},
    {"Gui.Widget.moveFront", "::last <- ::WI.child(::N / 16 + 1);", "::WI.moveFront(::last)"},
    {"Gui.Widget.moveBack", "::first <- ::WI.child(2);", "::WI.moveBack(::first)"},
    {"Gui.Widget.onCommand", "", "::WI.onCommand(::SN, null)"},
    {"Gui.Widget.move", "", "::WI.move(1, 2)"},
    {"Gui.Widget.setColor", "", "::WI.setColor(0, ::CO)"},
    {"Gui.Widget.resize", "", "::WI.resize(1, 2, 3, 4)"},
    {"Gui.Widget.resize", "", "::WI.resize(::RC)"},
    {"Gui.Widget.setText", "", "::WI.setText(::S)"},
    {"Gui.Widget.setText", "", "::WI.setText(::S, 1)"},
    {"Gui.Props.constructor", "", "Gui.Props()"},
    {"Gui.Props.weakref", "", "::PR.weakref()"},
    {"Gui.Props.find", "", "::PR.find(::SN)"},
    {"VFS.Reader.constructor", "", "VFS.Reader(\"locations/bay/reef/gameobjects.xml\")"},
    {"VFS.Reader.weakref", "", "::RD.weakref()"},
    {"VFS.Reader.enterSection", "::RD.resetSection();", "::RD.enterSection(::SN)"},
    {"VFS.Reader.leaveSection", "::RD.resetSection(); ::RD.enterSection(\"GameObjects\");", "::RD.leaveSection()"},
    {"VFS.Reader.resetSection", "", "::RD.resetSection()"},
    {"VFS.Reader.attrib", "::RD.resetSection(); ::RD.tag(\"GameObject\");", "::RD.attrib(::SN)"},
    {"VFS.Reader.read", "::RD.resetSection(); ::RD.tag(\"GameObject\"); ::RD.attrib(\"name\");", "::RD.read()"},
    {"VFS.Reader.tag", "::RD.resetSection();", "::RD.tag(::SN)"},
    {"VFS.Reader.tag", "::RD.resetSection();", "::RD.tag()"},
    {"VFS.GetSysDesktopPath", "", "VFS.GetSysDesktopPath()"},
    {"VFS.DoSysFileCopy", "", "VFS.DoSysFileCopy(\"copy.txt\", \"locations/bay/reef/Reef.nut\")"},
    {"VFS.AddSlash", "", "VFS.AddSlash(::S)"},
    {"VFS.Normalize", "", "VFS.Normalize(::PATH, ::PATH)"},
    {"VFS.GetResourcesRoot", "", "VFS.GetResourcesRoot()"},
    // The game's objects and levels.
    {"Script.ScriptObj.constructor", "", "try { Script.ScriptObj(); } catch (e) {}"},
    {"Script.ScriptObj.weakref", "", "::GO.weakref()"},
    {"Script.ScriptObj.setPos", "", "::GO.setPos(::V3)"},
    {"Script.ScriptObj.getPos", "", "::GO.getPos()"},
    {"Script.ScriptObj.getStateName", "", "::GO.getStateName()"},
    {"Script.ScriptObj.getStateNum", "", "::GO.getStateNum()"},
    {"Script.ScriptObj.setAngle", "", "::GO.setAngle(1.0)"},
    {"Script.ScriptObj.getAngle", "", "::GO.getAngle()"},
    {"Script.ScriptObj.setScale", "", "::GO.setScale(::V2)"},
    {"Script.ScriptObj.getScale", "", "::GO.getScale()"},
    {"Script.ScriptObj.setColor", "", "::GO.setColor(::CO)"},
    {"Script.ScriptObj.getColor", "", "::GO.getColor()"},
    {"Script.ScriptObj.setAlpha", "", "::GO.setAlpha(1)"},
    {"Script.ScriptObj.getAlpha", "", "::GO.getAlpha()"},
    {"Script.ScriptObj.setFrame", "", "::GO.setFrame(0)"},
    {"Script.ScriptObj.getFrame", "", "::GO.getFrame()"},
    {"Script.ScriptObj.IsMouseOver", "", "::GO.IsMouseOver()"},
    {"Script.ScriptObj.setState", "", "::GO.setState(::SN)"},
    {"Script.ScriptObj.setState", "", "::GO.setState(1)"},
    {"Script.Level_Board.constructor", "", "try { Script.Level_Board(); } catch (e) {}"},
    {"Script.Level_Board.weakref", "", "::L.weakref()"},
    {"Script.Level_Board.drawImage", "::L.clearImages();", "::L.drawImage(::SN, ::V3)"},
    {"Script.Level_Board.clearImages", "::L.clearImages(); ::L.drawImage(\"locations/bay/reef/star.png\", ::V3);", "::L.clearImages()"},
    {"Script.Level_Board.getStateName", "", "::L.getStateName(::SN)"},
    {"Script.Level_Board.getStateNum", "", "::L.getStateNum(::SN)"},
    {"Script.Level_Board.getPos", "", "::L.getPos(::SN)"},
    {"Script.Level_Board.setPos", "", "::L.setPos(::SN, ::V3)"},
    {"Script.Level_Board.getClickedObject", "", "::L.getClickedObject()"},
    {"Script.Level_Board.getAngle", "", "::L.getAngle(::SN)"},
    {"Script.Level_Board.setAngle", "", "::L.setAngle(::SN, 1.0)"},
    {"Script.Level_Board.setColor", "", "::L.setColor(::SN, ::CO)"},
    {"Script.Level_Board.getColor", "", "::L.getColor(::SN)"},
    {"Script.Level_Board.setAlpha", "", "::L.setAlpha(::SN, 1)"},
    {"Script.Level_Board.getAlpha", "", "::L.getAlpha(::SN)"},
    {"Script.Level_Board.setFrame", "", "::L.setFrame(::SN, 0)"},
    {"Script.Level_Board.getFrame", "", "::L.getFrame(::SN)"},
    {"Script.Level_Board.IsMouseOver", "", "::L.IsMouseOver(::SN)"},
    {"Script.Level_Board.getMousePos", "", "::L.getMousePos()"},
    {"Script.Level_Board.setState", "", "::L.setState(::SN, 1)"},
    {"Script.Level_Board.setState", "", "::L.setState(::SN, ::SN)"},
};
// clang-format on

inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The natives reachable from the container on top of the stack, by name; a native closure
// reached under several names (a class's inherited method) is one entry.
inline void CollectNatives(HSQUIRRELVM vm, const std::string& prefix, std::map<const void*, std::set<std::string>>& natives,
                    std::set<const void*>& seen)
{
    HSQOBJECT self;
    sq_getstackobj(vm, -1, &self);
    if (!seen.insert(self._unVal.pRefCounted).second)
        return;
    sq_pushnull(vm);
    while (SQ_SUCCEEDED(sq_next(vm, -2))) {
        const SQChar* key = nullptr;
        if (sq_gettype(vm, -2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(vm, -2, &key))) {
            const std::string name = prefix + key;
            HSQOBJECT value;
            sq_getstackobj(vm, -1, &value);
            if (value._type == OT_NATIVECLOSURE)
                natives[value._unVal.pRefCounted].insert(name);
            else if (value._type == OT_TABLE || value._type == OT_CLASS)
                CollectNatives(vm, name + ".", natives, seen);
        }
        sq_pop(vm, 2);
    }
    sq_pop(vm, 1);
}

inline std::map<const void*, std::set<std::string>> RegisteredNatives(HSQUIRRELVM vm)
{
    std::map<const void*, std::set<std::string>> natives;
    std::set<const void*> seen;
    sq_pushroottable(vm);
    CollectNatives(vm, "", natives, seen);
    sq_pop(vm, 1);
    const std::pair<SQObjectType, const char*> delegates[] = {
        {OT_TABLE, "table."},         {OT_ARRAY, "array."},   {OT_STRING, "string."},
        {OT_INTEGER, "number."},      {OT_CLOSURE, "function."}, {OT_GENERATOR, "generator."},
        {OT_THREAD, "thread."},       {OT_CLASS, "class."},   {OT_INSTANCE, "instance."},
        {OT_WEAKREF, "weakref."}};
    for (const auto& [type, prefix] : delegates) {
        if (SQ_FAILED(sq_getdefaultdelegate(vm, type)))
            continue;
        CollectNatives(vm, prefix, natives, seen);
        sq_pop(vm, 1);
    }
    return natives;
}

// The reef level and its script machine without a budget or a deadline, the table's inputs made
// on demand, each in a table of its own that a select puts in the root table.
class NativeTableTest : public scripttest::ReefTest {
protected:
    void SetUp() override
    {
        ReefTest::SetUp();
        if (HasFatalFailure())
            return;
        Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
        vm.SetCallBudget(0);
        vm.SetCallDeadline(0);
        Sqwrap::StackCvs<Ovek::Gui::Props*>::Push(vm.Handle(), props.get());
        GlobalFromTop("PR");
        ASSERT_FALSE(reef->Objects().empty());
        PushScriptObj(vm.Handle(), reef->Objects().front().get());
        GlobalFromTop("GO");
        // The scripts' folder, which the file natives write into.
        UseUserData(home);
    }
    void TearDown() override
    {
        for (int size = 0; size < kInputSets; ++size)
            for (auto& child : children[size])
                widgets[size]->RemoveWidget(child.get());
        for (auto& select : selects)
            select = Sqwrap::Function();
        ReefTest::TearDown();
    }

    void GlobalFromTop(const char* name)
    {
        HSQUIRRELVM vm = Sqwrap::GetScriptVM()->Handle();
        sq_pushroottable(vm);
        sq_pushstring(vm, name, -1);
        sq_push(vm, -3);
        sq_newslot(vm, -3, SQFalse);
        sq_pop(vm, 2);
    }

    Sqwrap::Function Compile(const std::string& code)
    {
        std::istringstream stream(code);
        return Sqwrap::GetScriptVM()->Compile(stream, "natives.nut");
    }

    // The widget's children: ids 2 to n + 1.
    void SetChildren(int size, int n)
    {
        for (int i = 0; i < n; ++i) {
            children[size].emplace_back(new Fendle::Widget(i + 2));
            widgets[size]->AddWidget(children[size].back().get());
        }
    }

    // Makes the inputs, each of n[i] elements with extra[i] run after the table's own making;
    // each select puts one of them in the root table.
    void MakeInputs(const std::vector<int>& n, const std::vector<std::string>& extra)
    {
        for (size_t size = 0; size < n.size() && size < kInputSets; ++size) {
            script->Run("::N <- " + std::to_string(n[size]) + "; ::B <- " + std::to_string(n[size] * kBytesPerElement) +
                        ";" + kInputs + extra[size]);
            ASSERT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
            SetChildren(int(size), n[size] / kElementsPerChild);
            Sqwrap::StackCvs<Fendle::Widget*>::Push(Sqwrap::GetScriptVM()->Handle(), widgets[size].get());
            GlobalFromTop("WI");
            const std::string table = "::IN" + std::to_string(size);
            script->Run(table + " <- {}; foreach (k, v in getroottable()) if (k.len() != 3 || k.slice(0, 2) != \"IN\") " +
                        table + "[k] <- v;");
            selects[size] = Compile("foreach (k, v in " + table + ") getroottable()[k] = v;");
        }
    }

    static constexpr int kInputSets = 3;
    TempFolder home;
    boost::intrusive_ptr<Fendle::Widget> widgets[kInputSets] = {new Fendle::Widget(1), new Fendle::Widget(1),
                                                                new Fendle::Widget(1)};
    Sqwrap::Function selects[kInputSets];
    std::vector<boost::intrusive_ptr<Fendle::Widget>> children[kInputSets];
    boost::intrusive_ptr<Ovek::Gui::Props> props{new Ovek::Gui::Props};
};

} // namespace nativetable
