// The dispatcher shared by every invoker closure.
#include "sqwrap/Invoker.h"

namespace Sqwrap {

SQInteger InvokerDispatch(HSQUIRRELVM vm)
{
    SQUserPointer pointer = nullptr;
    if (SQ_FAILED(sq_getuserpointer(vm, -1, &pointer)) || pointer == nullptr)
        return -1;
    Invoker* invoker = static_cast<Invoker*>(pointer);
    if (!invoker->check(vm))
        return -1;
    return invoker->invoke(vm);
}

} // namespace Sqwrap
