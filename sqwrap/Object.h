// Handle to a script value, with the value's reference held while the handle lives.
#pragma once

#include <squirrel.h>

#include <cstddef>

namespace Sqwrap {

class Invoker;
struct PathRef;

class Object
{
public:
    Object() { Reset(); }
    // Takes a reference on the value.
    Object(HSQUIRRELVM vm, const HSQOBJECT& value);
    Object(const Object& other);
    Object& operator=(const Object& other);
    ~Object() { Release(); }

    // The null handle, without VM; nothing is released.
    void Reset();
    // Drops the reference held (nothing for a value that is not counted) and resets.
    void Release();

    bool IsNull() const { return mObject._type == OT_NULL; }
    HSQUIRRELVM GetVM() const { return mVM; }
    const HSQOBJECT& Handle() const { return mObject; }
    SQObjectType Type() const { return mObject._type; }

    // Pushes the value on its own VM's stack, or on the given one.
    void Push() const;
    void PushTo(HSQUIRRELVM vm) const;
    // Takes the value on top of the stack into the handle and pops it.
    void AttachTop(HSQUIRRELVM vm);

    // The member through the VM's get (delegates and metamethods included); null when missing.
    Object GetMember(const char* name, SQInteger length = -1) const;
    // Stores the value on top of the stack as a new slot under name and pops it.
    void SetSlot(const char* name, bool isStatic = false);
    // The object that holds the last name of a dotted path, and that name.
    PathRef FindPath(const char* path) const;

    // A native closure of function under name. data (size bytes) becomes the closure's one
    // free value: a user pointer for up to 4 bytes, a userdata copy for more (returned).
    void* RegisterFunction(const char* name, SQFUNCTION function, const void* data = nullptr,
                           std::size_t size = 0);
    // A closure of the invoker dispatcher under name; the VM wrapper keeps the invoker.
    void RegisterInvoker(const char* name, Invoker* invoker);

private:
    HSQOBJECT mObject;
    HSQUIRRELVM mVM;
};

// An object and the last name of a dotted path in it; the name points into the path text.
struct PathRef
{
    Object object;
    const char* name = nullptr;
};

} // namespace Sqwrap
