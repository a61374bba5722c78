// The script host: one script machine with its class infos, kept invokers, output and
// error callbacks, and script compilation from streams of the file system.
#pragma once

#include <squirrel.h>

#include <istream>
#include <vector>

#include "sqwrap/Function.h"
#include "sqwrap/Object.h"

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

    void KeepInvoker(Invoker* invoker);
    ClassInfo* NewClassInfo(TypeHead& head, ClassInfo* base);
    ClassInfo* GetClassInfo(SQInteger index) const;

    CompileErrorCallback mCompileError = nullptr;
    PrintCallback mPrint = nullptr;
    RuntimeErrorCallback mRuntimeError = nullptr;

private:
    HSQUIRRELVM mVM = nullptr;
    std::vector<ClassInfo*> mClasses;
    std::vector<Invoker*> mInvokers;
};

// The program's one script host.
VM* GetScriptVM();
// Deletes the program's script host (shutdown).
void DeleteScriptVM();

} // namespace Sqwrap
