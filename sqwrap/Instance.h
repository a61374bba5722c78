// Native objects as script instances: pushed borrowed or owning a copy, read back with a
// type check, and constructed by script calls of a bound class.
#pragma once

#include <squirrel.h>

#include "sqwrap/TypeHead.h"

namespace Sqwrap {

using CopyRoutine = void* (*)(const void* object);
using ConstructRoutine = void (*)(void* storage);

// A null pointer pushes null. Fails when the type is not bound in the VM.
bool PushInstance(HSQUIRRELVM vm, void* object, TypeHead& head);
// The instance owns copy(object) and frees it with release when collected.
bool PushNewInstance(HSQUIRRELVM vm, const void* object, TypeHead& head, CopyRoutine copy,
                     SQRELEASEHOOK release);
// A null value gives a null pointer; else the value must be an instance of the class or of a
// class derived from it. With a null out pointer it only checks.
bool GetInstance(HSQUIRRELVM vm, SQInteger index, void** out, TypeHead& head);
// The body of every bound class's "constructor": runs the first constructor overload that
// fits, else the default construction, on storage; the instance then owns it. Returns 0.
SQInteger ConstructInstance(HSQUIRRELVM vm, TypeHead& head, void* storage, ConstructRoutine construct,
                            SQRELEASEHOOK release);

} // namespace Sqwrap
