// Pushing, reading and constructing instances of bound classes.
#include "sqwrap/Instance.h"

#include "sqwrap/ClassInfo.h"
#include "sqwrap/VM.h"
#include "sqwrap/WorkCharge.h"

namespace Sqwrap {

namespace {

// Pushes an instance of the class without running its constructor.
bool PushBareInstance(HSQUIRRELVM vm, TypeHead& head)
{
    ClassInfo* info = FindClassInfo(VM::FromHandle(vm), head);
    if (info == nullptr)
        return false;
    info->mClass.PushTo(vm);
    if (SQ_FAILED(sq_createinstance(vm, -1))) {
        sq_poptop(vm);
        return false;
    }
    sq_remove(vm, -2);
    return true;
}

// The class info that the value's type tag names, or null.
ClassInfo* TaggedClassInfo(HSQUIRRELVM vm, SQInteger index)
{
    SQUserPointer tag = nullptr;
    if (SQ_FAILED(sq_gettypetag(vm, index, &tag)) || tag == nullptr)
        return nullptr;
    VM* wrapper = VM::FromHandle(vm);
    SQInteger position = reinterpret_cast<SQInteger>(tag) - kTypeTagBase;
    return wrapper != nullptr ? wrapper->GetClassInfo(position) : nullptr;
}

} // namespace

bool PushInstance(HSQUIRRELVM vm, void* object, TypeHead& head)
{
    if (object == nullptr) {
        sq_pushnull(vm);
        return true;
    }
    if (!PushBareInstance(vm, head))
        return false;
    sq_setinstanceup(vm, -1, object);
    return true;
}

bool PushNewInstance(HSQUIRRELVM vm, const void* object, TypeHead& head, CopyRoutine copy,
                     SQRELEASEHOOK release)
{
    if (object == nullptr) {
        sq_pushnull(vm);
        return true;
    }
    if (!PushBareInstance(vm, head))
        return false;
    sq_setinstanceup(vm, -1, copy(object));
    sq_setreleasehook(vm, -1, release);
    return true;
}

bool GetInstance(HSQUIRRELVM vm, SQInteger index, void** out, TypeHead& head)
{
    if (sq_gettype(vm, index) == OT_NULL) {
        if (out != nullptr)
            *out = nullptr;
        return true;
    }
    ClassInfo* expected = FindClassInfo(VM::FromHandle(vm), head);
    if (expected == nullptr)
        return false;
    ClassInfo* actual = TaggedClassInfo(vm, index);
    if (out == nullptr) {
        for (ClassInfo* info = actual; info != nullptr; info = info->mBase)
            if (info == expected)
                return true;
        return false;
    }
    SQUserPointer object = nullptr;
    if (actual == nullptr || SQ_FAILED(sq_getinstanceup(vm, index, &object, nullptr, SQTrue)))
        return false;
    void* pointer = object;
    if (!Upcast(actual, expected, &pointer))
        return false;
    *out = pointer;
    return true;
}

SQInteger ConstructInstance(HSQUIRRELVM vm, TypeHead& head, void* storage, ConstructRoutine construct,
                            SQRELEASEHOOK release)
{
    // A bound class's construction is a bound native's call.
    RunningNative running(vm);
    if (SQ_FAILED(sq_chargework(vm, kBoundCallTicks)))
        return -1;
    ClassInfo* info = FindClassInfo(VM::FromHandle(vm), head);
    bool constructed = false;
    if (info != nullptr && !info->mConstructors.Empty()) {
        SQInteger top = sq_gettop(vm);
        sq_pushuserpointer(vm, storage);
        // An overload that fits and fails (it refused what the script asks for) leaves the
        // storage unconstructed: the call of the class raises its error.
        const bool fits = info->mConstructors.Fits(vm);
        const int result = fits ? info->mConstructors.invoke(vm) : -1;
        sq_settop(vm, top);
        if (fits && result == -1)
            return -1;
        constructed = fits;
    }
    if (!constructed) {
        // Arguments that fit no overload are no error: the object is default-constructed.
        sq_reseterror(vm);
        construct(storage);
    }
    sq_setinstanceup(vm, 1, storage);
    sq_setreleasehook(vm, 1, release);
    return 0;
}

} // namespace Sqwrap
