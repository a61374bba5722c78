// Script value handles: reference counting, table access, dotted paths and registration.
#include "sqwrap/Object.h"

#include <cstring>

#include "sqwrap/Invoker.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/VM.h"

namespace Sqwrap {

Object::Object(HSQUIRRELVM vm, const HSQOBJECT& value) : mObject(value), mVM(vm)
{
    if (mVM != nullptr) {
        ScriptLock lock;
        sq_addref(mVM, &mObject);
    }
}

Object::Object(const Object& other) : Object(other.mVM, other.mObject) {}

Object& Object::operator=(const Object& other)
{
    // Release clears the value it is called on, so assigning an object to itself would lose the
    // value before it could be copied.
    if (this == &other)
        return *this;
    Release();
    mObject = other.mObject;
    mVM = other.mVM;
    if (mVM != nullptr) {
        ScriptLock lock;
        sq_addref(mVM, &mObject);
    }
    return *this;
}

// Forgets the value without giving back its reference; Release does that first and then comes
// here, which makes a second Release harmless.
void Object::Reset()
{
    sq_resetobject(&mObject);
    mVM = nullptr;
}

void Object::Release()
{
    if (mVM != nullptr && ISREFCOUNTED(mObject._type)) {
        ScriptLock lock;
        sq_release(mVM, &mObject);
    }
    Reset();
}

void Object::Push() const
{
    if (mVM != nullptr)
        PushTo(mVM);
}

void Object::PushTo(HSQUIRRELVM vm) const
{
    ScriptLock lock;
    sq_pushobject(vm, mObject);
}

void Object::AttachTop(HSQUIRRELVM vm)
{
    ScriptLock lock;
    HSQOBJECT top;
    sq_getstackobj(vm, -1, &top);
    // Takes its own reference before the pop, since the stack slot may hold the last one. The lock
    // is already held here, so ScriptLock has to be re-entrant.
    Object taken(vm, top);
    sq_poptop(vm);
    *this = taken;
}

Object Object::GetMember(const char* name, SQInteger length) const
{
    Object member;
    if (mVM == nullptr)
        return member;
    ScriptLock lock;
    SQInteger top = sq_gettop(mVM);
    sq_pushobject(mVM, mObject);
    sq_pushstring(mVM, name, length);
    if (SQ_SUCCEEDED(sq_get(mVM, -2)))
        member.AttachTop(mVM);
    // Restores the stack whether or not the member was found; a missing member comes back as an
    // empty Object.
    sq_settop(mVM, top);
    return member;
}

void Object::SetSlot(const char* name, bool isStatic)
{
    if (mVM == nullptr)
        return;
    ScriptLock lock;
    SQInteger top = sq_gettop(mVM);
    sq_pushobject(mVM, mObject);
    sq_pushstring(mVM, name, -1);
    // The value lies below the object and name just pushed, hence -3. The copy puts object, name
    // and value in the order sq_newslot wants; the final settop also removes the caller's
    // original.
    sq_push(mVM, -3);
    sq_newslot(mVM, -3, isStatic ? SQTrue : SQFalse);
    sq_settop(mVM, top - 1);
}

// Resolves all but the last segment: "a.b.c" gives the object a.b and the name "c". Empty segments
// are skipped, and a missing one leaves an empty object for the rest.
PathRef Object::FindPath(const char* path) const
{
    PathRef result;
    result.object = *this;
    const char* segment = path;
    for (const char* dot = std::strchr(segment, '.'); dot != nullptr; dot = std::strchr(segment, '.')) {
        if (dot != segment)
            result.object = result.object.GetMember(segment, SQInteger(dot - segment));
        segment = dot + 1;
    }
    result.name = segment;
    return result;
}

void* Object::RegisterFunction(const char* name, SQFUNCTION function, const void* data, std::size_t size)
{
    if (mVM == nullptr)
        return nullptr;
    ScriptLock lock;
    SQInteger top = sq_gettop(mVM);
    sq_pushobject(mVM, mObject);
    sq_pushstring(mVM, name, -1);
    void* copy = nullptr;
    SQUnsignedInteger freeValues = 0;
    if (size > 0 && size <= sizeof(void*)) {
        // Cleared first, so data shorter than a pointer leaves the remaining bytes zero.
        void* value = nullptr;
        std::memcpy(&value, data, size);
        sq_pushuserpointer(mVM, value);
        freeValues = 1;
    } else if (size > sizeof(void*)) {
        // The script machine owns this block and the closure keeps it alive, so the returned
        // pointer must not be freed by the caller.
        copy = sq_newuserdata(mVM, size);
        std::memcpy(copy, data, size);
        freeValues = 1;
    }
    sq_newclosure(mVM, function, freeValues);
    sq_setnativeclosurename(mVM, -1, name);
    sq_newslot(mVM, -3, SQFalse);
    sq_settop(mVM, top);
    return copy;
}

void Object::RegisterInvoker(const char* name, Invoker* invoker)
{
    if (mVM == nullptr)
        return;
    ScriptLock lock;
    // Passes the pointer's own bytes, which fit inline, so InvokerDispatch finds the invoker as a
    // user pointer on top of the stack.
    RegisterFunction(name, InvokerDispatch, &invoker, sizeof invoker);
    if (VM* wrapper = VM::FromHandle(mVM))
        wrapper->KeepInvoker(invoker);
}

} // namespace Sqwrap
