// Native objects that scripts see borrowed through shared handles: when the object ends it
// clears its handle, so a script that kept the instance gets a script error instead of a
// dangling pointer.
#pragma once

#include <squirrel.h>

#include "sqwrap/TypeHead.h"

namespace Sqwrap {

// Pushes object as an instance of the class of head whose user pointer is the object's
// shared handle (one handle per object, made on first push); null pushes null.
bool PushNativeHandle(HSQUIRRELVM vm, void* object, TypeHead& head);
// The object a handle stands for, or null once the object has ended.
void* ResolveNativeHandle(void* handle);
// Called by an object that scripts may hold as it ends (with the pointer it was pushed
// with): its handle now resolves to null.
void ForgetNativeHandle(const void* object);

} // namespace Sqwrap
