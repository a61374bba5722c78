// The table of every native a game script can call, from the library and from the game, each with
// a call on inputs of a size the table's users choose and the measure of the work it does: the
// charge check (NativeGrowthTest) counts the ticks each is charged against that measure, and
// the benchmark of what the budget buys (bench/ChargeBench.cpp) times them. The natives are found where they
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
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace nativetable {

// The natives' inputs for the charge checks: ::N elements and ::B bytes on the smaller run,
// eight times as many on the larger. Every text stays below a megabyte on both, so that no block
// is made of pages the system gives for the first time, whose count (and charge) depends on the
// allocator and the machine: the ticks are the same on every run. (The benchmark takes its own
// sizes.)
inline constexpr int kElements = 4096;
inline constexpr int kBytesPerElement = 16;
// A widget has as many children as a sixteenth of the elements.
inline constexpr int kElementsPerChild = 16;
inline constexpr int kScale = 8;

// The budget's rates, for the rows' measures of their work, read from the engine's own constants
// so that a rate changed there moves every measure with it: bytes made a tick (BYTE), bytes a
// native's own loop reads or writes one at a time a tick (STEP), bytes moved in one block a tick
// (BLOCK: a long text is made in one block, its bytes copied in with one move; the pages the
// system gives it for the first time, which the checks measure themselves, are charged
// besides), values moved, swapped or set without a call a tick (MOVED), elements visited a tick
// (ELEMENT), the ticks of a script function a native calls and of a byte of script compiled;
// the bytes of a value in an array or on the stack; what a key added to a table built key by key
// costs (its node made, and its share of the rebuilds as the table grows: the nodes rebuilt and
// the keys moved).
inline const std::string kRates = "::BYTE <- " + std::to_string(SQ_WORK_BYTES_PER_TICK) +
                                  "; ::STEP <- " + std::to_string(SQ_WORK_BYTE_STEPS_PER_TICK) +
                                  "; ::MOVED <- " + std::to_string(SQ_WORK_MOVED_ELEMENTS_PER_TICK) +
                                  "; ::ELEMENT <- " + std::to_string(SQ_WORK_ELEMENTS_PER_TICK) +
                                  "; ::BLOCK <- " + std::to_string(SQ_WORK_BULK_BYTES_PER_TICK) +
                                  "; ::CALLBACK <- " + std::to_string(SQ_WORK_TICKS_PER_CALLBACK) +
                                  "; ::SOURCE <- " + std::to_string(SQ_WORK_TICKS_PER_SOURCE_BYTE) +
                                  "; ::VALUE <- " + std::to_string(sizeof(SQObject)) + "; ::NATIVE <- " + std::to_string(SQ_WORK_TICKS_PER_NATIVE_CALL) + "; ::KEYMADE <- 46;";

// What a run makes before it measures, for both sizes: strings, containers and values of the
// size, which the rows' setups copy or use.
inline constexpr const char* kInputs = R"(
::LOG2 <- function(n) { return log(n) / log(2); };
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
    // The work the call does, by its own measure, in ticks at the budget's rates: a script
    // expression evaluated after the setup, before the call (bytes made over ::BYTE, bytes read or
    // written one at a time over ::STEP, bytes moved in one block over ::BLOCK, values moved over
    // ::MOVED, elements visited over ::ELEMENT, comparisons). "0": work that does not grow with
    // the input.
    const char* work = "0";
};

// clang-format off
inline const Row kRows[] = {
    // The base library.
    {"print", "", "print(::S)", "::S.len() / ::BYTE"},
    {"error", "", "error(::S)", "::S.len() / ::BYTE"},
    {"getroottable", "", "getroottable()"},
    {"setroottable", "", "setroottable(getroottable())"},
    {"getconsttable", "", "getconsttable()"},
    {"setconsttable", "", "setconsttable(getconsttable())"},
    {"seterrorhandler", "", "seterrorhandler(null)"},
    {"setdebughook", "", "setdebughook(null)"},
    {"enabledebuginfo", "", "enabledebuginfo(false)"},
    {"getstackinfos", "", "getstackinfos(1)"},
    {"assert", "", "assert(::S)"},
    // Two ticks a byte of its text, and the code and tables it makes (on this text of one short
    // statement over and over, some a tick a byte).
    {"compilestring", "", "compilestring(::SRC)", "::SRC.len() * (::SOURCE + 1)"},
    {"newthread", "", "newthread(::F)"},
    {"suspend", "::th <- newthread(function() { suspend(::S); });", "::th.call()"},
    // The values set (the room they go into is counted, not charged: it is written only as they are).
    {"array", "", "array(::N, 1)", "::N / ::MOVED"},
    {"type", "", "type(::S)"},
    {"callee", "", "callee()"},
    {"dummy", "", "dummy()"},
    // The list's values, each array and its value marked, and each array walked past as the
    // collection frees what is unreachable.
    {"collectgarbage", "::held <- ::A.map(@(x) [x]);", "collectgarbage()", "::held.len() * 4"},
    {"resurrectunreachable", "::held <- ::A.map(@(x) [x]);", "resurrectunreachable()", "::held.len() * 4"},
    // The default delegates.
    {"table.len", "", "::T.len()"},
    {"table.rawget", "", "::T.rawget(1)"},
    {"table.rawset", "", "::T.rawset(-1, 1)"},
    {"table.rawdelete", "::t <- clone ::T;", "::t.rawdelete(1)"},
    {"table.rawin", "", "::T.rawin(1)"},
    {"table.weakref", "", "::T.weakref()"},
    {"table.tostring", "", "::T.tostring()"},
    // Every node passed, each key and value let go: this table, built key by key, has two nodes a key.
    {"table.clear", "::t <- clone ::T;", "::t.clear()", "2 * ::T.len() / ::ELEMENT"},
    {"table.setdelegate", "::t <- clone ::T;", "::t.setdelegate({})"},
    {"table.getdelegate", "", "::T.getdelegate()"},
    // A callback and a visit a key, and a table of half the keys built.
    {"table.filter", "", "::T.filter(@(k, v) v & 1)", "::T.len() * (::CALLBACK + 1) + ::T.len() / 2 * ::KEYMADE"},
    {"table.map", "", "::T.map(@(k, v) v)", "::T.len() * (::CALLBACK + 1 + ::VALUE / ::BYTE)"},
    {"table.keys", "", "::T.keys()", "::T.len() * (1 + ::VALUE / ::BYTE)"},
    {"table.values", "", "::T.values()", "::T.len() * (1 + ::VALUE / ::BYTE)"},
    {"array.len", "", "::A.len()"},
    // The values moved in one block as the array grows past its room.
    {"array.append", "::a <- clone ::A;", "::a.append(1)", "::A.len() * ::VALUE / ::BLOCK"},
    {"array.extend", "::a <- clone ::A;", "::a.extend(::A)", "::A.len() * (::VALUE / ::BYTE) + ::A.len() * ::VALUE / ::BLOCK"},
    {"array.push", "::a <- clone ::A;", "::a.push(1)", "::A.len() * ::VALUE / ::BLOCK"},
    {"array.pop", "::a <- clone ::A;", "::a.pop()"},
    {"array.top", "", "::A.top()"},
    {"array.insert", "::a <- clone ::A;", "::a.insert(0, 1)", "2 * ::A.len() * ::VALUE / ::BLOCK"},
    {"array.remove", "::a <- clone ::A;", "::a.remove(0)", "::A.len() * ::VALUE / ::BLOCK"},
    {"array.resize", "::a <- clone ::A;", "::a.resize(::N * 2, 1)", "::N / ::MOVED + ::A.len() * ::VALUE / ::BLOCK"},
    // A pair of values swapped in place, a value moved.
    {"array.reverse", "::a <- clone ::A;", "::a.reverse()", "::A.len() / 2 / ::MOVED"},
    // A comparison a tick (of integers, as values moved in place), some a log2 n of them an
    // element; a script comparator's each a
    // callback's ticks and its own call's (counted as it is called).
    {"array.sort", "::a <- clone ::A;", "::a.sort()", "::A.len() * LOG2(::A.len()) / ::MOVED"},
    {"array.sort", "::a <- ::A.slice(0, ::N / 32); ::cmp <- 0;", "::a.sort(function(x, y) { ++::cmp; return x <=> y; })", "::cmp * (::CALLBACK + 2)"},
    {"array.sort", "::a <- ::A.map(@(x) x.tofloat());", "::a.sort()", "2 * ::A.len() * LOG2(::A.len())"},
    {"array.slice", "", "::A.slice(1)", "::A.len() * ::VALUE / ::BYTE"},
    {"array.weakref", "", "::A.weakref()"},
    {"array.tostring", "", "::A.tostring()"},
    {"array.clear", "::a <- clone ::A;", "::a.clear()", "::A.len() / ::MOVED"},
    {"array.map", "", "::A.map(@(x) x)", "::A.len() * (::CALLBACK + 1 + ::VALUE / ::BYTE)"},
    {"array.apply", "::a <- clone ::A;", "::a.apply(@(x) x)", "::A.len() * (::CALLBACK + 1)"},
    {"array.reduce", "", "::A.reduce(@(a, b) a)", "::A.len() * (::CALLBACK + 1)"},
    {"array.filter", "", "::A.filter(@(i, x) x & 1)", "::A.len() * (::CALLBACK + 1)"},
    {"array.find", "", "::A.find(-1)", "::A.len()"},
    {"string.len", "", "::S.len()"},
    // Read twice a byte at a time: looked through for a fraction's mark, then converted.
    {"string.tointeger", "", "::DG.tointeger()", "2 * ::DG.len() / ::STEP"},
    {"string.tofloat", "", "::DG.tofloat()", "2 * ::DG.len() / ::STEP"},
    {"string.tostring", "", "::S.tostring()"},
    // A long text is made in one block.
    {"string.slice", "", "::S.slice(1)", "::S.len() / ::BLOCK"},
    {"string.find", "", "::S.find(\"zz\")", "::S.len() / ::BYTE"},
    // Changed a byte at a time, made in one block.
    {"string.tolower", "", "::S.tolower()", "::S.len() / ::STEP + ::S.len() / ::BLOCK"},
    {"string.toupper", "", "::S.toupper()", "::S.len() / ::STEP + ::S.len() / ::BLOCK"},
    {"string.weakref", "", "::S.weakref()"},
    {"number.tointeger", "", "(1.5).tointeger()"},
    {"number.tofloat", "", "(1).tofloat()"},
    {"number.tostring", "", "(1.5).tostring()"},
    {"number.tochar", "", "(65).tochar()"},
    {"number.weakref", "", "(1).weakref()"},
    {"function.call", "", "::F.call(this, ::S)"},
    {"function.pcall", "", "::F.pcall(this, ::S)"},
    // Every argument moved onto the stack and into the list of the callee's extra arguments,
    // which is made. The stack is grown to hold them before (as many as it keeps room for
    // between calls): a stack grown during the call is charged the room it makes, which depends
    // on the room it had.
    {"function.acall", "::aq <- ::AR.slice(0, ::N / 4); ::F.acall(::aq);", "::F.acall(::aq)", "::aq.len() / ::MOVED + ::aq.len() * ::VALUE / ::BYTE"},
    {"function.pacall", "::aq <- ::AR.slice(0, ::N / 4); ::F.acall(::aq);", "::F.pacall(::aq)", "::aq.len() / ::MOVED + ::aq.len() * ::VALUE / ::BYTE"},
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
    // A weak reference read from a variable or a container is the object it points to: the
    // reference itself is only at hand where it is made.
    {"weakref.ref", "", "::T.weakref().ref()"},
    {"weakref.weakref", "", "::W.weakref()"},
    {"weakref.tostring", "", "::W.tostring()"},
    // The blob and its stream, the file, the io library.
    {"blob.constructor", "", "blob(::B)", "::B / ::BLOCK"},
    // A larger size leaves the blob as it is; a smaller one cuts it where it stands.
    {"blob.resize", "::b <- blob(0);", "::b.resize(::B)"},
    {"blob.resize", "::b <- clone ::BL;", "::b.resize(::B / 2)"},
    {"blob.swap2", "::b <- clone ::BL;", "::b.swap2()", "::BL.len() / ::BYTE"},
    {"blob.swap4", "::b <- clone ::BL;", "::b.swap4()", "::BL.len() / ::BYTE"},
    {"blob._cloned", "", "clone ::BL", "::BL.len() / ::BLOCK"},
    {"blob.readblob", "::b <- ::BL; ::b.seek(0);", "::b.readblob(::B)", "2 * ::B / ::BLOCK"},
    {"blob.readn", "::b <- ::BL; ::b.seek(0);", "::b.readn('i')"},
    {"blob.writeblob", "::b <- blob(0);", "::b.writeblob(::BL)", "2 * ::BL.len() / ::BLOCK"},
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
    {"file.writeblob", "::f <- file(\"g.bin\", \"wb\");", "::f.writeblob(::BL)", "::BL.len() / ::BLOCK"},
    // The code written, some four bytes a byte of its source.
    {"writeclosuretofile", "::cl <- compilestring(::SRC);", "writeclosuretofile(\"g.cnut\", ::cl)", "::SRC.len() * 4 / ::BYTE"},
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
    // A node of four words made a character of the pattern; its steps on the text, some three a
    // character of this one.
    {"regexp.constructor", "", "regexp(::P)", "::P.len() * 32 / ::BYTE"},
    {"regexp.search", "", "::RX.search(::S)", "::S.len() * 3"},
    // A match, like getenv, reads the text to its end in one block first.
    {"regexp.match", "", "::RX.match(::S)", "::S.len() / ::BLOCK"},
    {"regexp.capture", "", "::RX.capture(::S)", "::S.len() * 3"},
    {"regexp.subexpcount", "", "::RX.subexpcount()"},
    // The text's end found, the text copied into the result and the result made: three blocks.
    {"format", "", "format(\"%s%d\", ::S, 1)", "3 * ::S.len() / ::BLOCK"},
    // Formatted as format does, copied out in one block into the machine's scratch buffer (made
    // here for the first time on each input: its bytes made), and printed as print prints.
    {"printf", "", "printf(\"%s\\n\", ::S)", "4 * ::S.len() / ::BLOCK + 2 * ::S.len() / ::BYTE"},
    // Every byte spelled one at a time (these need no more than themselves), the result made.
    {"escape", "", "escape(::S)", "::S.len() / ::STEP + ::S.len() / ::BLOCK"},
    {"startswith", "", "startswith(::S, ::S)", "::S.len() / ::BLOCK"},
    {"endswith", "", "endswith(::S, ::S)", "::S.len() / ::BLOCK"},
    {"strip", "", "strip(::BLANK)", "::BLANK.len() / ::STEP"},
    {"lstrip", "", "lstrip(::BLANK)", "::BLANK.len() / ::STEP"},
    {"rstrip", "", "rstrip(::BLANK)", "::BLANK.len() / ::STEP"},
    // Read, and a piece every eight bytes: a text of some 48 bytes made and a value of the list.
    {"split", "", "split(::S, \"c\")", "::S.len() / ::BYTE + ::S.len() / 8 * (48 + ::VALUE) / ::BYTE"},
    {"getenv", "", "getenv(::S)", "::S.len() / ::BLOCK"},
    {"clock", "", "clock()"},
    {"time", "", "time()"},
    {"date", "", "date()"},
    // The engine's value classes, message box, widgets, file helpers. A text argument is copied
    // into the engine's text in one block; a long name looked up is neither copied nor read to
    // its end (it differs from every name it is compared with within its first bytes), so a
    // look-up's work does not grow with it.
    // A box shows and logs a bounded front of its text.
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
    {"Gui.Widget.child", "", "::WI.child(::N / 16 + 1)", "::N / 16"},
    {"Gui.Widget.moveFront", "::last <- ::WI.child(::N / 16 + 1);", "::WI.moveFront(::last)", "::N / 16 / ::MOVED"},
    {"Gui.Widget.moveBack", "::first <- ::WI.child(2);", "::WI.moveBack(::first)", "::N / 16 / ::MOVED"},
    {"Gui.Widget.onCommand", "", "::WI.onCommand(::SN, null)", "::SN.len() / ::BLOCK"},
    {"Gui.Widget.move", "", "::WI.move(1, 2)"},
    {"Gui.Widget.setColor", "", "::WI.setColor(0, ::CO)"},
    {"Gui.Widget.resize", "", "::WI.resize(1, 2, 3, 4)"},
    {"Gui.Widget.resize", "", "::WI.resize(::RC)"},
    {"Gui.Widget.setText", "", "::WI.setText(::S)", "::S.len() / ::BLOCK"},
    {"Gui.Widget.setText", "", "::WI.setText(::S, 1)", "::S.len() / ::BLOCK"},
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
    // The argument converted to the engine's text, the path copied with its slash and the result
    // made: three blocks.
    {"VFS.AddSlash", "", "VFS.AddSlash(::S)", "3 * ::S.len() / ::BLOCK"},
    // The path walked a byte at a time, segment by segment, and the result (the base and what is
    // left of the path) walked once more for its separators; the arguments, the base, the path and
    // the result copied in some eight blocks of the path's length.
    {"VFS.Normalize", "", "VFS.Normalize(::PATH, ::PATH)", "(::PATH.len() + VFS.Normalize(::PATH, ::PATH).len()) / ::STEP + 8 * ::PATH.len() / ::BLOCK"},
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
    {"Script.ScriptObj.setState", "", "::GO.setState(::SN)", "::SN.len() / ::BLOCK"},
    {"Script.ScriptObj.setState", "", "::GO.setState(1)"},
    {"Script.Level_Board.constructor", "", "try { Script.Level_Board(); } catch (e) {}"},
    {"Script.Level_Board.weakref", "", "::L.weakref()"},
    // The path converted and looked at in some five passes.
    {"Script.Level_Board.drawImage", "::L.clearImages();", "::L.drawImage(::SN, ::V3)", "5 * ::SN.len() / ::BYTE"},
    {"Script.Level_Board.clearImages", "::L.clearImages(); ::L.drawImage(\"locations/bay/reef/star.png\", ::V3);", "::L.clearImages()"},
    {"Script.Level_Board.getStateName", "", "::L.getStateName(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.getStateNum", "", "::L.getStateNum(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.getPos", "", "::L.getPos(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.setPos", "", "::L.setPos(::SN, ::V3)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.getClickedObject", "", "::L.getClickedObject()"},
    {"Script.Level_Board.getAngle", "", "::L.getAngle(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.setAngle", "", "::L.setAngle(::SN, 1.0)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.setColor", "", "::L.setColor(::SN, ::CO)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.getColor", "", "::L.getColor(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.setAlpha", "", "::L.setAlpha(::SN, 1)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.getAlpha", "", "::L.getAlpha(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.setFrame", "", "::L.setFrame(::SN, 0)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.getFrame", "", "::L.getFrame(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.IsMouseOver", "", "::L.IsMouseOver(::SN)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.getMousePos", "", "::L.getMousePos()"},
    {"Script.Level_Board.setState", "", "::L.setState(::SN, 1)", "3 * ::SN.len() / ::BLOCK"},
    {"Script.Level_Board.setState", "", "::L.setState(::SN, ::SN)", "4 * ::SN.len() / ::BLOCK"},
};
// clang-format on

// The colliding input: the texts are pieces of one length (64 bytes, a long common start, then a
// number) joined by the letter the rows split at; the table's keys are small integers 512 apart,
// which share one chain of its 512 nodes.
inline constexpr const char* kColliding = R"(
::PAD <- "";
while (::PAD.len() < 54) ::PAD += "x";
::Piece <- function(i) { return ::PAD + format("%06d", i) + ".png"; };
::S <- "";
for (local i = 0; ::S.len() < ::B; ++i) ::S += ::Piece(i) + "c";
::A <- split(::S, "c");
::AR <- [this];
::AR.extend(::A);
::T <- {};
for (local i = -128; i < 127; ++i) ::T[i * 512] <- i;
)";

// Made for every input: a table whose keys share one chain, a table cleared of its keys, a chain of
// delegates whose last holds a member and a metamethod (as long as the input allows, up to the
// longest chain the interpreter takes), a long line of base classes.
inline constexpr const char* kShapes = R"(
::CH <- {};
for (local i = -128; i < 127; ++i) ::CH[i * 512] <- i;
::E <- Tab(::N * 2);
::E.clear();
::DEEP <- { x = 1, _add = function(o) { return 1; } };
::DEPTH <- ::N / 160 < 999 ? ::N / 160 : 999;
for (local i = 0; i < ::DEPTH; ++i) { local d = {}; d.setdelegate(::DEEP); ::DEEP = d; }
::BASE <- class {};
::TOP <- ::BASE;
::BASES <- ::N / 16 < 8192 ? ::N / 16 : 8192;
for (local i = 0; i < ::BASES; ++i) ::TOP = class extends ::TOP {};
::INST <- ::TOP();
::PIECES <- split(::S, "c");
::KEYED <- {};
foreach (p in ::PIECES) ::KEYED[p] <- 1;
::ONE <- ::PIECES[::PIECES.len() / 2];
::SL <- ::S.slice(1);
)";

// The interpreter's own operations whose work grows with their data, and natives on the shapes of
// ordinary scripts: a name found early in a short list, a text read token by token.
// clang-format off
inline const Row kInstructions[] = {
    {"array.find", "::FOUR <- [\"lamp\", \"key\", \"map\", \"rope\"];", "for (local i = 0; i < 4096; ++i) ::FOUR.find(\"map\")"},
    {"string.find", "", "local at = 0; for (local i = 0; i < 4096; ++i) at = ::S.find(\"a\", at) + 1"},
    {"a lookup along a table's chain", "", "for (local i = 0; i < 64; ++i) ((-128 * 512) in ::CH)"},
    {"a new key along a table's chain", "::c <- clone ::CH; ::c.rawdelete(126 * 512);", "::c[126 * 512] <- 1"},
    {"a table rebuilt as it grows (fraction keys)", "", "local t = {}, f = 0.5; for (local i = 0; i < ::N * 2; ++i) { t[f] <- 1; f += 0.00001; }", "::N * 2 * ::KEYMADE"},
    {"a table rebuilt as it shrinks", "::t <- clone ::T;", "foreach (k, v in ::T) delete ::t[k]", "::T.len() * 27"},
    {"a metamethod along a delegate chain", "", "for (local i = 0; i < 64; ++i) ::DEEP + 1", "64 * (::DEPTH + 1)"},
    {"a member along a delegate chain", "", "for (local i = 0; i < 64; ++i) ::DEEP.x", "64 * (::DEPTH + 1)"},
    {"instanceof along a line of bases", "", "for (local i = 0; i < 64; ++i) ::INST instanceof ::BASE", "64 * (::BASES + 1) / ::MOVED"},
    {"foreach over a table", "", "foreach (k, v in ::T) {}", "::T.len() * 2"},
    {"foreach over a cleared table", "", "for (local i = 0; i < 64; ++i) foreach (k, v in ::E) {}"},
    {"foreach over an array", "", "foreach (v in ::A) {}", "::A.len()"},
    {"a text doubled", "", "local s = \"ab\"; while (s.len() < ::B) s += s;", "2 * ::B / ::BLOCK"},
    // Appended in place: the loop's step, the bytes copied in (a block), the text taken out of
    // the table of texts and put back as it changes, a step or so along its chain each, and
    // hashed again (some 32 characters of a long text, read one at a time); the text moved as
    // it outgrows its block is a few blocks of its length in all.
    {"a text appended to", "", "local s = \"\"; for (local i = 0; i < ::N; ++i) s += \"abcdefgh\";", "::N * (2 + 32 / ::STEP)"},
    {"two texts joined", "", "::S + ::SL.slice(::B / 2)", "2 * ::S.len() / ::BLOCK"},
    {"a text made that exists", "", "for (local i = 0; i < 8; ++i) ::S.slice(1)", "8 * ::S.len() / ::BLOCK + 8"},
    {"long texts made anew", "", "foreach (p in ::PIECES) p + \"!\"", "::PIECES.len() * (1 + 64 / ::BYTE)"},
    // A key looked up by its hash takes a tick for its node, besides the loop's step.
    {"long text keys looked up", "", "local k = ::KEYED; foreach (p in ::PIECES) (p in k)", "::PIECES.len() * 2"},
    // Texts that differ at their first byte: the loop's step, the comparison and the first
    // bytes it reads.
    {"texts compared", "", "local s = ::S, l = ::SL; for (local i = 0; i < ::N; ++i) s < l", "::N * 3"},
    {"an array grown", "", "local a = []; for (local i = 0; i < ::N; ++i) a.append(i);", "::N * (1 + ::NATIVE + ::VALUE / ::BYTE)"},
    {"an array made large", "", "local a = []; a.resize(::N * 16);", "::N * 16 / ::MOVED"},
    {"a table cloned", "", "clone ::T", "::T.len() * 2 / ::MOVED"},
    {"an array cloned", "", "clone ::A", "::A.len() / ::MOVED"},
};
// clang-format on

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
                        ";" + kRates + kInputs + extra[size]);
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
