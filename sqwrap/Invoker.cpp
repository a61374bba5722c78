// The dispatcher shared by every invoker closure.
#include "sqwrap/Invoker.h"

#include <cstdio>

#include "sqwrap/WorkCharge.h"

namespace Sqwrap {

namespace {

// The arguments do not fit: a script error that names the method, what it takes, what it
// was given and the script line that called it.
SQInteger ArgumentError(HSQUIRRELVM vm, const Invoker& invoker)
{
    std::string text;
    SQStackInfos info;
    if (SQ_SUCCEEDED(sq_stackinfos(vm, 1, &info)) && info.line > 0 && info.source != nullptr) {
        char line[32];
        std::snprintf(line, sizeof line, " line %d: ", int(info.line));
        text += info.source;
        text += line;
    }
    const char* name = "native method";
    if (SQ_SUCCEEDED(sq_stackinfos(vm, 0, &info)) && info.funcname != nullptr)
        name = info.funcname;
    text += name;
    text += "() expects ";
    std::string expected;
    invoker.describe(expected);
    text += expected.empty() ? std::string("other arguments") : expected;
    text += ", was given (";
    // Index 1 is the receiver; the invoker itself lies on top.
    const SQInteger top = sq_gettop(vm);
    for (SQInteger i = 2; i < top; ++i) {
        if (i > 2)
            text += ", ";
        switch (sq_gettype(vm, i)) {
        case OT_NULL: text += "null"; break;
        case OT_INTEGER: text += "integer"; break;
        case OT_FLOAT: text += "float"; break;
        case OT_BOOL: text += "bool"; break;
        case OT_STRING: text += "string"; break;
        case OT_TABLE: text += "table"; break;
        case OT_ARRAY: text += "array"; break;
        case OT_USERDATA: text += "userdata"; break;
        case OT_CLOSURE: case OT_NATIVECLOSURE: text += "function"; break;
        case OT_GENERATOR: text += "generator"; break;
        case OT_USERPOINTER: text += "userpointer"; break;
        case OT_THREAD: text += "thread"; break;
        case OT_CLASS: text += "class"; break;
        case OT_INSTANCE: text += "instance"; break;
        case OT_WEAKREF: text += "weakref"; break;
        default: text += "?"; break;
        }
    }
    text += ')';
    return sq_throwerror(vm, text.c_str());
}

} // namespace

SQInteger InvokerDispatch(HSQUIRRELVM vm)
{
    SQUserPointer pointer = nullptr;
    if (SQ_FAILED(sq_getuserpointer(vm, -1, &pointer)) || pointer == nullptr)
        return -1;
    Invoker* invoker = static_cast<Invoker*>(pointer);
    RunningNative running(vm);
    if (SQ_FAILED(sq_chargework(vm, kBoundCallTicks)))
        return -1;
    if (!invoker->check(vm))
        return ArgumentError(vm, *invoker);
    sq_reseterror(vm);
    int pushed = invoker->invoke(vm);
    if (pushed >= 0)
        return pushed;
    // An overload set none of whose members fits sets no error of its own.
    sq_getlasterror(vm);
    const bool errorSet = sq_gettype(vm, -1) != OT_NULL;
    sq_poptop(vm);
    return errorSet ? SQInteger(-1) : ArgumentError(vm, *invoker);
}

} // namespace Sqwrap
