// What one VM knows of one bound native class: its script class, base, type tag index,
// upcast, constructor overloads and member variables.
#pragma once

#include <squirrel.h>

#include <cstddef>

#include "sqwrap/FunOverloadPolicy.h"
#include "sqwrap/NoCheckPolicy.h"
#include "sqwrap/Object.h"
#include "sqwrap/RefDummyPolicy.h"
#include "sqwrap/TInvoker.h"
#include "sqwrap/TypeHead.h"

namespace Sqwrap {

class VM;

// The type tag of a class is its index in the VM's class list plus this, so 0 is never a tag.
inline constexpr SQInteger kTypeTagBase = 0x1234;

// A member variable's accessors. The getter pushes the field of object; the setter reads the
// value at stack index 3 into it. descriptor points at the member's descriptor bytes. Both
// return what the metamethod returns (negative after raising an error).
using MemberGetter = SQInteger (*)(HSQUIRRELVM vm, void* object, const void* descriptor);
using MemberSetter = SQInteger (*)(HSQUIRRELVM vm, void* object, const void* descriptor);
// Turns a pointer to this class's native type into one to its base's native type.
using UpcastRoutine = void* (*)(void* object);

using ConstructorSet = TInvoker<FunOverloadPolicy, NoCheckPolicy, RefDummyPolicy>;

class ClassInfo
{
public:
    ClassInfo(VM* wrapper, TypeHead* head, ClassInfo* base);
    // Unlinks itself from its type's list and releases its overloads, members and class.
    ~ClassInfo();
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    // Sets the type tag and the "constructor" and "weakref" closures of the class.
    void InitClass(SQFUNCTION constructor);
    void EnsureMemberTable();
    void AddMemberVariable(const char* name, const void* descriptor, std::size_t descriptorSize,
                           MemberGetter getter, MemberSetter setter);

    SQUserPointer TypeTag() const { return reinterpret_cast<SQUserPointer>(SQInteger(mIndex) + kTypeTagBase); }

    Object mClass;
    ClassInfo* mNextSameType = nullptr;
    TypeHead* mHead = nullptr;
    Object mMembers;
    ClassInfo* mBase = nullptr;
    int mIndex = -1;
    UpcastRoutine mUpcast = nullptr;
    ConstructorSet mConstructors;
    VM* mVM = nullptr;
};

// The class info of the type in the given VM (moved to the front of the type's list), or null.
ClassInfo* FindClassInfo(VM* wrapper, TypeHead& head);
// Walks from derived up to target, upcasting the pointer at each step.
bool Upcast(const ClassInfo* derived, const ClassInfo* target, void** object);
// The upcast of a class without base: never reached, since the walk stops first.
void* NoUpcast(void* object);

} // namespace Sqwrap
