// Conversions between the script stack and engine values: bool, int, float, strings, user pointers.
#include "sqwrap/sqwrap_stackcvs.h"
#include "tesk/core/Debug.h"
#include <limits>
namespace Sqwrap {
// A type without conversion is reported; nothing is pushed or read.
bool NoPushConversion() {
    TESK_RTNEVER("no script conversion for this type");
    return false;
}

bool NoGetConversion() {
    TESK_RTNEVER("no script conversion for this type");
    return false;
}

bool PushNull(HSQUIRRELVM vm)
{
    sq_pushnull(vm);
    return true;
}

bool PushBool(HSQUIRRELVM vm, bool value)
{
    sq_pushbool(vm, value ? SQTrue : SQFalse);
    return true;
}

bool PushInt(HSQUIRRELVM vm, int value)
{
    sq_pushinteger(vm, value);
    return true;
}

bool PushFloat(HSQUIRRELVM vm, float value)
{
    sq_pushfloat(vm, value);
    return true;
}

bool PushString(HSQUIRRELVM vm, const nstd::string& value)
{
    sq_pushstring(vm, value.data(), SQInteger(value.size()));
    return true;
}

bool GetBool(HSQUIRRELVM vm, SQInteger index, bool* out)
{
    SQBool value = SQFalse;
    sq_tobool(vm, index, &value);
    if (out != nullptr)
        *out = value != SQFalse;
    return true;
}

// Truncation toward zero; NaN gives 0 and values beyond the int range saturate, where a
// plain conversion would be undefined.
int FloatToInt(SQFloat value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return int(value);
}

bool GetInt(HSQUIRRELVM vm, SQInteger index, int* out)
{
    switch (sq_gettype(vm, index)) {
    case OT_INTEGER: {
        SQInteger value = 0;
        sq_getinteger(vm, index, &value);
        if (out != nullptr)
            *out = int(value);
        return true;
    }
    case OT_FLOAT: {
        SQFloat value = 0;
        sq_getfloat(vm, index, &value);
        if (out != nullptr)
            *out = FloatToInt(value);
        return true;
    }
    default:
        return false;
    }
}

bool GetFloat(HSQUIRRELVM vm, SQInteger index, float* out)
{
    SQObjectType type = sq_gettype(vm, index);
    if (type != OT_INTEGER && type != OT_FLOAT)
        return false;
    SQFloat value = 0;
    sq_getfloat(vm, index, &value);
    if (out != nullptr)
        *out = value;
    return true;
}

namespace {

// Bytes a native deals with in one block, charged a part at a time; false once the call must stop.
bool ChargeInParts(HSQUIRRELVM vm, size_t bytes)
{
    return sqwork::InParts(vm, bytes, SQ_WORK_BULK_BYTES_PER_TICK, [](size_t, size_t) { return true; });
}

} // namespace

bool GetCString(HSQUIRRELVM vm, SQInteger index, const char** out)
{
    const SQChar* text = nullptr;
    if (sq_gettype(vm, index) != OT_STRING || SQ_FAILED(sq_getstring(vm, index, &text)))
        return false;
    if (out != nullptr) {
        // What the native does with the text (copies, compares, in one block) is charged to the
        // running call a part at a time before it runs: a budget smaller than a long text fails
        // the conversion within a part (the error set), and the native does not run.
        if (!ChargeInParts(vm, size_t(sq_getsize(vm, index))))
            return false;
        *out = text != nullptr ? text : "";
    }
    return true;
}

bool GetTextNotCopied(HSQUIRRELVM vm, SQInteger index, const char** out)
{
    const SQChar* text = nullptr;
    if (sq_gettype(vm, index) != OT_STRING || SQ_FAILED(sq_getstring(vm, index, &text)))
        return false;
    if (out != nullptr)
        *out = text != nullptr ? text : "";
    return true;
}

bool GetString(HSQUIRRELVM vm, SQInteger index, nstd::string* out)
{
    if (out == nullptr)
        return true;
    SQInteger top = sq_gettop(vm);
    const SQChar* text = nullptr;
    SQInteger size = 0;
    if (SQ_SUCCEEDED(sq_tostring(vm, index)) && SQ_SUCCEEDED(sq_getstringandsize(vm, -1, &text, &size))) {
        // The copy is made a part at a time, each part charged as it is made: a budget smaller
        // than a long text fails the conversion within a part (the error set).
        nstd::string copy;
        copy.Reserve(nstd::string::size_type(size));
        const bool copied = sqwork::InParts(vm, size_t(size), SQ_WORK_BULK_BYTES_PER_TICK, [&](size_t from, size_t to) {
            copy.Append(text + from, nstd::string::size_type(to - from));
            return true;
        });
        sq_settop(vm, top);
        if (!copied)
            return false;
        *out = copy;
        return true;
    }
    *out = nstd::string();
    sq_settop(vm, top);
    return true;
}

bool GetUserPointer(HSQUIRRELVM vm, SQInteger index, void** out)
{
    SQUserPointer pointer = nullptr;
    if (sq_gettype(vm, index) != OT_USERPOINTER || SQ_FAILED(sq_getuserpointer(vm, index, &pointer)))
        return false;
    if (out != nullptr)
        *out = pointer;
    return true;
}

} // namespace Sqwrap
