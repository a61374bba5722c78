// Check policy that lets every call through (overload sets check their members themselves).
#pragma once

#include <squirrel.h>

namespace Sqwrap {

struct NoCheckPolicy
{
    static bool Check(HSQUIRRELVM) { return true; }
};

} // namespace Sqwrap
