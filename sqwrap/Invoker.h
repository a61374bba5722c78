// A native callable bound into a script closure: checks the stack, then converts and calls.
#pragma once

#include <squirrel.h>

#include <string>

namespace Sqwrap {

class Invoker
{
public:
    // Both return the new count; a container-owned invoker answers 0 and is never deleted.
    virtual int addRef() = 0;
    virtual int release() = 0;
    // Whether the arguments on the stack fit.
    virtual bool check(HSQUIRRELVM vm) = 0;
    // The number of values pushed, or -1 for failure.
    virtual int invoke(HSQUIRRELVM vm) = 0;
    virtual ~Invoker() = default;
    // The parameter lists it takes, for error texts: "(integer, string)", several joined by
    // " or "; nothing when it takes anything.
    virtual void describe(std::string&) const {}
};

// The native function of every invoker closure; its one free value is the invoker.
SQInteger InvokerDispatch(HSQUIRRELVM vm);

} // namespace Sqwrap
