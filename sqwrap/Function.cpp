// Calling script closures from native code.
#include "sqwrap/Function.h"

#include "sqwrap/ScriptLock.h"
#include "sqwrap/VM.h"
#include "tesk/core/Debug.h"

namespace Sqwrap {

namespace {

// Calls of the host into scripts under way (guarded by the script lock): a script that calls
// native code that calls a script again stays within the budget of the outermost call.
int gCallDepth = 0;

} // namespace

Function::Function(const PathRef& path)
    : mClosure(path.object.GetMember(path.name)), mEnvironment(path.object)
{
}

bool Function::PushCall()
{
    if (mClosure.IsNull() || mClosure.GetVM() == nullptr)
        return false;
    ScriptMutex().lock();
    mLock.held = true;
    mClosure.Push();
    mEnvironment.PushTo(mClosure.GetVM());
    return true;
}

Object Function::Call(int n)
{
    HSQUIRRELVM vm = mClosure.GetVM();
    Object result;
    if (vm == nullptr)
        return result;
    SQInteger base = sq_gettop(vm) - (n + 1);
    VM* host = VM::FromHandle(vm);
    if (host != nullptr && host->IsStopped(mEnvironment)) {
        sq_settop(vm, base - 1);  // the arguments and the closure
        mLock.held = false;
        ScriptMutex().unlock();
        return result;
    }
    const bool outermost = gCallDepth == 0;
    if (outermost) {
        sq_setcallbudget(vm, host != nullptr ? host->CallBudget() : VM::kCallBudget);
        sq_setcalldeadline(vm, host != nullptr ? host->CallDeadline() : VM::kCallDeadlineMs);
    }
    ++gCallDepth;
    if (SQ_FAILED(sq_call(vm, n + 1, SQTrue, SQTrue))) {
        sq_settop(vm, base);
        sq_pushnull(vm);
    }
    --gCallDepth;
    if (outermost) {
        if (sq_callbudgetspent(vm) && host != nullptr && !ScriptsCancelled()) {
            TESK_LOG << "A script ran past its budget; its object is called no more\n";
            host->MarkStopped(mEnvironment);
        }
        sq_setcallbudget(vm, 0);
        sq_setcalldeadline(vm, 0);
    }
    result.AttachTop(vm);
    sq_poptop(vm);
    mLock.held = false;
    ScriptMutex().unlock();
    return result;
}

void Function::Release()
{
    mClosure.Release();
    mEnvironment.Release();
}

Object CallWith4(Function& function, int a, int b, int c, int d)
{
    if (!function.PushCall())
        return Object();
    HSQUIRRELVM vm = function.Closure().GetVM();
    for (int value : {a, b, c, d})
        sq_pushinteger(vm, value);
    return function.Call(4);
}

} // namespace Sqwrap
