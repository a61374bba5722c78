// The script host: opening and closing the machine, output and error routing, compiling and
// running scripts, class resolution, and the lists of class infos and kept invokers.
#include "sqwrap/VM.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sqwrap/ClassInfo.h"
#include "sqwrap/Invoker.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/ScriptNames.h"
#include "sqwrap/WorkCharge.h"
#include "tesk/core/nstd_string.h"

namespace Sqwrap {

namespace {

// Growth steps of the two lists.
constexpr std::size_t kClassListStep = 10;
constexpr std::size_t kInvokerListStep = 32;

VM* gScriptVM = nullptr;
std::atomic<bool> gCancelled{false};
nstd::string gErrorLocation;
std::atomic<CloseRequestCheck> gCloseRequestCheck{nullptr};

SQBool AskCloseRequest(HSQUIRRELVM)
{
    const CloseRequestCheck check = gCloseRequestCheck.load();
    if (check == nullptr || !check())
        return SQFalse;
    gCancelled = true;  // the errors of the stopped scripts are not told
    return SQTrue;
}

int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "<source> line <n>" of the innermost frame of a script function.
nstd::string InnermostScriptLine(HSQUIRRELVM vm)
{
    SQStackInfos info;
    for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level) {
        if (info.line > 0 && info.source != nullptr) {
            char line[32];
            std::snprintf(line, sizeof line, " line %d", int(info.line));
            return nstd::string(info.source) + line;
        }
    }
    return nstd::string();
}

void PrintFunction(HSQUIRRELVM vm, const SQChar* format, ...)
{
    VM* wrapper = VM::FromHandle(vm);
    if (wrapper == nullptr || wrapper->mPrint == nullptr)
        return;
    char text[VM::kPrintBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // What the callback writes (the log's line) is charged to the script that prints.
    RunningNative running(vm);
    wrapper->mPrint(text);
}

void CompileErrorHandler(HSQUIRRELVM vm, const SQChar* message, const SQChar* source, SQInteger line,
                         SQInteger column)
{
    VM* wrapper = VM::FromHandle(vm);
    // A script that has a file compiled with its errors printed (loadfile, dofile) is charged
    // what the error's report writes; a compile of the host's, with no call on the machine, is
    // no script's.
    SQStackInfos caller;
    const bool fromScript = SQ_SUCCEEDED(sq_stackinfos(vm, 0, &caller));
    RunningNative running(fromScript ? vm : RunningNativeMachine());
    if (wrapper != nullptr && wrapper->mCompileError != nullptr) {
        wrapper->mCompileError(source, int(line), int(column), message);
        return;
    }
    PrintFunction(vm, "%s line = (%d) column = (%d) : error %s\n", source, int(line), int(column), message);
}

SQInteger RuntimeErrorHandler(HSQUIRRELVM vm)
{
    const SQChar* error = nullptr;
    SQInteger size = 0;
    if (sq_gettop(vm) < 2 || SQ_FAILED(sq_getstringandsize(vm, 2, &error, &size)) || error == nullptr)
        error = "unknown";
    // A script may raise a text of any length (a thread woken with one thrown into it, at every
    // call): its report is cut to a front of the print buffer's length, which is all that is read,
    // so that the report's work does not grow with it.
    char front[VM::kPrintBufferSize + 1];
    if (size > VM::kPrintBufferSize) {
        std::memcpy(front, error, VM::kPrintBufferSize);
        front[VM::kPrintBufferSize] = '\0';
        error = front;
    }
    VM* wrapper = VM::FromHandle(vm);
    if (wrapper == nullptr)
        return 0;
    gErrorLocation = InnermostScriptLine(vm);
    if (wrapper->mRuntimeError != nullptr)
        wrapper->mRuntimeError(error);
    else if (wrapper->mPrint != nullptr)
        PrintFunction(vm, "\nAN ERROR HAS OCCURED [%s]\n", error);
    return 0;
}

// The compiler reads the stream one character at a time; 0 ends the text.
SQInteger ReadStreamChar(SQUserPointer stream)
{
    int c = static_cast<std::istream*>(stream)->get();
    return c == std::char_traits<char>::eof() ? 0 : SQInteger(c);
}

template <class T>
void AppendGrowing(std::vector<T*>& list, T* entry, std::size_t step)
{
    if (list.size() == list.capacity())
        list.reserve(list.capacity() + step);
    list.push_back(entry);
}

} // namespace

VM::~VM()
{
    Close();
}

SQInteger VM::CollectCycles()
{
    ScriptLock lock;
    return mVM != nullptr ? sq_collectgarbage(mVM) : 0;
}

bool VM::Open(SQInteger stackSize)
{
    ScriptLock lock;
    if (mVM != nullptr)
        return false;
    mVM = sq_open(stackSize);
    mOpenToken = std::make_shared<char>(0);
    mCompileError = nullptr;
    mPrint = nullptr;
    mRuntimeError = nullptr;
    sq_setforeignptr(mVM, this);
    // The machine's threads (a script's newthread) find their host through their shared state.
    sq_setsharedforeignptr(mVM, this);
    sq_setprintfunc(mVM, PrintFunction, PrintFunction);
    sq_newclosure(mVM, RuntimeErrorHandler, 0);
    sq_seterrorhandler(mVM);
    sq_setcompilererrorhandler(mVM, CompileErrorHandler);
    sq_setmemorylimit(mVM, SQUnsignedInteger(mMemoryBound));
    sq_setopenfilelimit(mVM, kOpenFileBound);
    sq_setinterrupthook(mVM, AskCloseRequest);
    return true;
}

void VM::SetMemoryBound(size_t bytes)
{
    mMemoryBound = bytes;
    if (mVM != nullptr)
        sq_setmemorylimit(mVM, SQUnsignedInteger(bytes));
}

bool VM::Close()
{
    ScriptLock lock;
    if (mVM == nullptr)
        return false;
    while (!mClasses.empty()) {
        delete mClasses.back();
        mClasses.pop_back();
    }
    mStopped.clear();
    while (!mInvokers.empty()) {
        Invoker* invoker = mInvokers.back();
        mInvokers.pop_back();
        invoker->release();
    }
    mOpenToken.reset();
    sq_close(mVM);
    mVM = nullptr;
    return true;
}

VM* VM::FromHandle(HSQUIRRELVM vm)
{
    if (vm == nullptr)
        return nullptr;
    if (void* own = sq_getforeignptr(vm))
        return static_cast<VM*>(own);
    return static_cast<VM*>(sq_getsharedforeignptr(vm));
}

Object VM::GetRootTable() const
{
    Object root;
    if (mVM == nullptr)
        return root;
    ScriptLock lock;
    sq_pushroottable(mVM);
    root.AttachTop(mVM);
    return root;
}

Object VM::NewTable(const char* name)
{
    Object table;
    if (mVM == nullptr)
        return table;
    ScriptLock lock;
    sq_newtable(mVM);
    table.AttachTop(mVM);
    if (name != nullptr) {
        table.Push();
        GetRootTable().SetSlot(name);
    }
    return table;
}

PathRef VM::FindPath(const char* path) const
{
    return GetRootTable().FindPath(path);
}

Function VM::Compile(std::istream& stream, const char* sourceName)
{
    if (mVM == nullptr)
        return Function();
    ScriptLock lock;
    if (SQ_FAILED(sq_compile(mVM, ReadStreamChar, &stream, sourceName, SQTrue)))
        return Function();
    Object closure;
    closure.AttachTop(mVM);
    return Function(closure, GetRootTable());
}

bool VM::RunScript(std::istream& stream, const char* sourceName)
{
    ScriptLock lock;
    Function script = Compile(stream, sourceName);
    if (!script.PushCall())
        return false;
    script.Call(0);
    return true;
}

Function VM::FindOrLoadClass(const char* path, std::istream* stream)
{
    ScriptLock lock;
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    Function found(FindPath(name));
    if (!found.IsNull() || stream == nullptr)
        return found;
    nstd::string source(name);
    source += ".nut";
    if (!RunScript(*stream, source.c_str()))
        return found;
    return Function(FindPath(name));
}

void VM::MarkStopped(const Object& environment)
{
    if (sq_type(environment.Handle()) == OT_INSTANCE && !IsStopped(environment))
        mStopped.push_back(environment);
}

bool VM::IsStopped(const Object& environment) const
{
    const HSQOBJECT& object = environment.Handle();
    for (const Object& stopped : mStopped)
        if (stopped.Handle()._unVal.pInstance == object._unVal.pInstance && sq_type(object) == OT_INSTANCE)
            return true;
    return false;
}

void VM::KeepInvoker(Invoker* invoker)
{
    if (invoker->addRef() == 0)
        return;
    AppendGrowing(mInvokers, invoker, kInvokerListStep);
}

ClassInfo* VM::NewClassInfo(TypeHead& head, ClassInfo* base)
{
    if (mVM == nullptr)
        return nullptr;
    ScriptLock lock;
    ClassInfo* info = new ClassInfo(this, &head, base);
    info->mIndex = int(mClasses.size());
    AppendGrowing(mClasses, info, kClassListStep);
    if (base != nullptr)
        base->mClass.PushTo(mVM);
    sq_newclass(mVM, base != nullptr ? SQTrue : SQFalse);
    info->mClass.AttachTop(mVM);
    return info;
}

ClassInfo* VM::GetClassInfo(SQInteger index) const
{
    if (index < 0 || index >= SQInteger(mClasses.size()))
        return nullptr;
    return mClasses[std::size_t(index)];
}

const nstd::string& ScriptErrorLocation()
{
    return gErrorLocation;
}

void CancelScripts()
{
    gCancelled = true;
    if (gScriptVM != nullptr && gScriptVM->IsOpen())
        sq_cancelscripts(gScriptVM->Handle(), SQTrue);
}

bool ScriptsCancelled()
{
    return gCancelled.load();
}

void SetCloseRequestCheck(CloseRequestCheck check)
{
    gCloseRequestCheck = check;
}

DeadlinePause::DeadlinePause() : mStart(SteadyMilliseconds()) {}

DeadlinePause::~DeadlinePause()
{
    if (gScriptVM != nullptr && gScriptVM->IsOpen())
        sq_delaycalldeadline(gScriptVM->Handle(), SQInteger(SteadyMilliseconds() - mStart));
}

VM* GetScriptVM()
{
    if (gScriptVM == nullptr)
        gScriptVM = new VM;
    return gScriptVM;
}

void DeleteScriptVM()
{
    delete gScriptVM;
    gScriptVM = nullptr;
}

} // namespace Sqwrap
