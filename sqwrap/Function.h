// Handle to a script closure and the environment it is called with.
#pragma once

#include <squirrel.h>

#include "sqwrap/Object.h"
#include "sqwrap/ScriptLock.h"

namespace Sqwrap {

class Function
{
public:
    Function() = default;
    // Environment: the path's object; closure: its member of the path's last name.
    explicit Function(const PathRef& path);
    Function(const Object& closure, const Object& environment) : mClosure(closure), mEnvironment(environment) {}

    bool IsNull() const { return mClosure.IsNull(); }
    const Object& Closure() const { return mClosure; }
    const Object& Environment() const { return mEnvironment; }

    // Pushes the closure and the environment; false (nothing pushed) for a null closure.
    // On success the script lock stays taken until Call returns.
    bool PushCall();
    // Calls with the environment and the n arguments pushed after PushCall; errors go to the
    // VM's error handler and give a null result.
    Object Call(int n);
    void Release();

private:
    // The script lock from PushCall to Call. Should the arguments pushed in between fail (a
    // script out of memory unwinds through the binding that pushes them), the destructor gives
    // it back. A copy holds nothing.
    struct HeldLock
    {
        bool held = false;
        HeldLock() = default;
        HeldLock(const HeldLock&) {}
        HeldLock& operator=(const HeldLock&) { return *this; }
        ~HeldLock()
        {
            if (held)
                ScriptMutex().unlock();
        }
    };

    Object mClosure;
    Object mEnvironment;
    HeldLock mLock;
};

// PushCall, four integers, Call(4).
Object CallWith4(Function& function, int a, int b, int c, int d);

} // namespace Sqwrap
