// Calling script closures from native code.
#include "sqwrap/Function.h"

#include "sqwrap/ScriptLock.h"

namespace Sqwrap {

Function::Function(const PathRef& path)
    : mClosure(path.object.GetMember(path.name)), mEnvironment(path.object)
{
}

bool Function::PushCall()
{
    if (mClosure.IsNull() || mClosure.GetVM() == nullptr)
        return false;
    ScriptMutex().lock();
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
    if (SQ_FAILED(sq_call(vm, n + 1, SQTrue, SQTrue))) {
        sq_settop(vm, base);
        sq_pushnull(vm);
    }
    result.AttachTop(vm);
    sq_poptop(vm);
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
