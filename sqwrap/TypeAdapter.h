// The four conversion routines of one bound native type, installed when its class is bound.
#pragma once

#include <squirrel.h>

#include <string>

namespace Sqwrap {

template <class T>
struct TypeAdapter
{
    // A pointer to the instance's native object (null for a null value); out may be null (check).
    static inline bool (*get)(HSQUIRRELVM vm, SQInteger index, T** out) = nullptr;
    // A borrowed pointer: the script instance does not own the object.
    static inline bool (*push)(HSQUIRRELVM vm, T* object) = nullptr;
    // A new instance that owns a copy of the value.
    static inline bool (*pushNew)(HSQUIRRELVM vm, const T& value) = nullptr;
    // A copy of the instance's value; a null value gives the class's default value.
    static inline bool (*getCopy)(HSQUIRRELVM vm, SQInteger index, T* out) = nullptr;
    // The class's default construction into raw storage (what a script gets from "T()").
    static inline void (*construct)(void* storage) = nullptr;
    // For classes whose instances hold a handle instead of the object: the object the
    // handle stands for, or null once it is gone. Null for classes holding the object.
    static inline void* (*resolve)(void* handle) = nullptr;
    // The script name of the class, for error texts.
    static inline std::string name;
};

} // namespace Sqwrap
