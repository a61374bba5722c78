// The script host: one script machine with its class infos, kept invokers, output and
// error callbacks, and script compilation from streams of the file system.
#pragma once

#include <squirrel.h>

#include <istream>
#include <memory>
#include <vector>

#include "sqwrap/Function.h"
#include "sqwrap/Object.h"
#include "tesk/core/nstd_string.h"

namespace Sqwrap {

class ClassInfo;
class Invoker;
struct TypeHead;

class VM
{
public:
    using CompileErrorCallback = void (*)(const char* source, int line, int column, const char* message);
    using PrintCallback = void (*)(const char* text);
    using RuntimeErrorCallback = void (*)(const char* text);

    // The size of the buffer that one print formats into.
    static constexpr int kPrintBufferSize = 8192;
    // What one call of the host into a script may do: this many script calls and backward
    // jumps (a tenth to half a second in the game's build), after which the script stops with
    // an error. The work
    // of the natives it calls counts too (see sq_chargework): a tick for every 16 bytes made,
    // copied or compared (an element's worth), for every element visited or moved, for every
    // comparison of a sort.
    static constexpr SQInteger kCallBudget = 10'000'000;
    // A backstop in wall time for work slower than its charge (a native that waits on the disk,
    // one that charges too little): an outermost call still running after this long stops with
    // an error as one past its budget, seen within some 10 ms at a native's return or a charge.
    // The budget ends calls that only compute long before it (well under a second in the
    // game's own build), and the sample's scripts take milliseconds, so neither meets it even
    // under the sanitizers on a busy machine; the budget, not this, is what makes the fate of a
    // script that computes the same on every machine.
    static constexpr SQInteger kCallDeadlineMs = 5000;
    // What the scripts of one machine may hold (objects, arrays, strings): past it a script
    // gets the error "not enough memory" and the program goes on.
    static constexpr size_t kMemoryBound = size_t(256) << 20;
    // The files the scripts of one machine may hold open at once: one more is the script
    // error "too many open files", so that the program's own files (the player's saves)
    // always find a descriptor.
    static constexpr SQInteger kOpenFileBound = 16;

    VM() = default;
    ~VM();
    VM(const VM&) = delete;
    VM& operator=(const VM&) = delete;

    // False when already open.
    bool Open(SQInteger stackSize);
    // False when not open. Destroys the class infos and releases the kept invokers, each
    // from the last to the first, then closes the machine.
    bool Close();
    bool IsOpen() const { return mVM != nullptr; }
    // Alive while the machine is open: what holds memory counted against the machine's bound
    // from outside it (a level's pictures a script drew) keeps it weakly, and gives the memory
    // back only to the machine that counted it, if still open.
    std::weak_ptr<const void> OpenToken() const { return mOpenToken; }
    // Frees the script objects that only reference cycles among themselves keep (what scripts
    // built and dropped); the number freed, 0 when not open.
    SQInteger CollectCycles();
    HSQUIRRELVM Handle() const { return mVM; }
    // The wrapper of a machine (its foreign pointer).
    static VM* FromHandle(HSQUIRRELVM vm);

    Object GetRootTable() const;
    // An empty table, stored in the root table under name when one is given.
    Object NewTable(const char* name = nullptr);
    PathRef FindPath(const char* path) const;
    // The compiled script with the root table as its environment; empty when it does not compile.
    Function Compile(std::istream& stream, const char* sourceName);
    // Compiles and runs the script; true once it ran, even when it raised an error.
    bool RunScript(std::istream& stream, const char* sourceName);
    // The class of that name (the part of path after its last '/' or '\'), looked up from
    // the root table; when unknown, stream is run as sourceName + ".nut" and looked up again.
    Function FindOrLoadClass(const char* path, std::istream* stream);

    // The budget of each outermost call into a script (kCallBudget unless changed).
    void SetCallBudget(SQInteger ticks) { mCallBudget = ticks; }
    SQInteger CallBudget() const { return mCallBudget; }
    // The deadline of each outermost call (kCallDeadlineMs unless changed; 0: none).
    void SetCallDeadline(SQInteger milliseconds) { mCallDeadline = milliseconds; }
    SQInteger CallDeadline() const { return mCallDeadline; }
    // The memory bound of the machine (kMemoryBound unless changed; 0: none).
    void SetMemoryBound(size_t bytes);
    size_t MemoryBound() const { return mMemoryBound; }
    // A script object whose call ran past its budget: calls with it as their environment
    // are skipped from now on, so what it belongs to goes on without its script.
    void MarkStopped(const Object& environment);
    bool IsStopped(const Object& environment) const;

    void KeepInvoker(Invoker* invoker);
    ClassInfo* NewClassInfo(TypeHead& head, ClassInfo* base);
    ClassInfo* GetClassInfo(SQInteger index) const;

    CompileErrorCallback mCompileError = nullptr;
    PrintCallback mPrint = nullptr;
    RuntimeErrorCallback mRuntimeError = nullptr;

private:
    HSQUIRRELVM mVM = nullptr;
    std::shared_ptr<const void> mOpenToken;
    SQInteger mCallBudget = kCallBudget;
    SQInteger mCallDeadline = kCallDeadlineMs;
    size_t mMemoryBound = kMemoryBound;
    std::vector<Object> mStopped;
    std::vector<ClassInfo*> mClasses;
    std::vector<Invoker*> mInvokers;
};

// Where the last runtime error happened: "<source> line <n>" of the innermost script
// function, empty when no script function was running.
const nstd::string& ScriptErrorLocation();
// From any thread: stops every running and later script of the program's host (the game is
// closing, nothing may wait for a script without end).
void CancelScripts();
bool ScriptsCancelled();
// Asked from within running scripts (once every 10 ms at most, at a native's return, a charge
// of work or the end of a slice of 65536 ticks): when it says true, the scripts are cancelled
// as by CancelScripts. The program's close request, which a signal or a close of the window
// may raise while a script runs, so that the game ends without waiting for the script.
using CloseRequestCheck = bool (*)();
void SetCloseRequestCheck(CloseRequestCheck check);
// Moves the deadline of the running call on by the time the player spent in a box a script
// opened (the guard's lifetime).
class DeadlinePause
{
public:
    DeadlinePause();
    ~DeadlinePause();
    DeadlinePause(const DeadlinePause&) = delete;
    DeadlinePause& operator=(const DeadlinePause&) = delete;

private:
    int64_t mStart;
};

// The program's one script host.
VM* GetScriptVM();
// Deletes the program's script host (shutdown).
void DeleteScriptVM();

} // namespace Sqwrap
