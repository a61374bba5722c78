// Typed front of ClassBinder: binds native class T (derived from Base when given) with its
// type adapter, upcast, constructors, methods and member variables.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "sqwrap/ClassBinder.h"
#include "sqwrap/Instance.h"
#include "sqwrap/Invokers.h"
#include "sqwrap/TypeAdapter.h"
#include "sqwrap/sqwrap_stackcvs.h"

namespace Sqwrap {

// Instances made by script calls of such a class have no native object.
struct NoNativeObject {};
// Instances of such a class hold a handle that resolve turns into the object, or into null
// once the object is gone; script calls make instances without handle. A derived class
// shares its base's handles.
struct HandleObject
{
    void* (*resolve)(void* handle);
};

template <class T>
void DefaultConstruct(void* storage)
{
    new (storage) T();
}

template <class T>
SQInteger ReleaseNative(SQUserPointer object, SQInteger)
{
    if (object != nullptr) {
        static_cast<T*>(object)->~T();
        ::operator delete(object);
    }
    return 1;
}

template <class T>
void* CopyNative(const void* object)
{
    void* storage = ::operator new(sizeof(T));
    return new (storage) T(*static_cast<const T*>(object));
}

template <class T>
SQInteger ConstructNative(HSQUIRRELVM vm)
{
    void* storage = ::operator new(sizeof(T));
    const SQInteger result = ConstructInstance(vm, TypeHeadOf<T>(), storage, TypeAdapter<T>::construct, &ReleaseNative<T>);
    if (result < 0)
        ::operator delete(storage);
    return result;
}

inline void ConstructNothing(void*) {}

template <class T>
SQInteger ConstructWithoutNative(HSQUIRRELVM vm)
{
    return ConstructInstance(vm, TypeHeadOf<T>(), nullptr, &ConstructNothing, nullptr);
}

// Raised when a script uses an instance whose native object has been destroyed.
inline constexpr const char* kObjectGone = "the native object no longer exists";

// The object behind an instance's user pointer: itself, or what its handle stands for.
// Null with an error raised when a handle's object is gone.
template <class T>
T* ResolveNative(HSQUIRRELVM vm, void* object)
{
    if (object == nullptr || TypeAdapter<T>::resolve == nullptr)
        return static_cast<T*>(object);
    void* resolved = TypeAdapter<T>::resolve(object);
    if (resolved == nullptr)
        sq_throwerror(vm, kObjectGone);
    return static_cast<T*>(resolved);
}

template <class T>
bool GetNative(HSQUIRRELVM vm, SQInteger index, T** out)
{
    void* object = nullptr;
    if (!GetInstance(vm, index, out != nullptr ? &object : nullptr, TypeHeadOf<T>()))
        return false;
    if (out == nullptr)
        return true;
    *out = ResolveNative<T>(vm, object);
    return object == nullptr || *out != nullptr;
}

template <class T>
bool PushNative(HSQUIRRELVM vm, T* object)
{
    return PushInstance(vm, object, TypeHeadOf<T>());
}

template <class T>
bool PushNativeCopy(HSQUIRRELVM vm, const T& value)
{
    return PushNewInstance(vm, &value, TypeHeadOf<T>(), &CopyNative<T>, &ReleaseNative<T>);
}

// A null value gives what a script gets from calling the class without arguments.
template <class T>
bool GetNativeCopy(HSQUIRRELVM vm, SQInteger index, T* out)
{
    T* object = nullptr;
    if (!GetNative<T>(vm, index, out != nullptr ? &object : nullptr))
        return false;
    if (out == nullptr)
        return true;
    if (object != nullptr) {
        *out = *object;
    } else {
        alignas(T) unsigned char storage[sizeof(T)];
        TypeAdapter<T>::construct(storage);
        T* made = std::launder(reinterpret_cast<T*>(storage));
        *out = *made;
        made->~T();
    }
    return true;
}

template <class T, class Base>
void* UpcastNative(void* object)
{
    return static_cast<Base*>(static_cast<T*>(object));
}

template <class C, class F>
SQInteger GetField(HSQUIRRELVM vm, void* object, const void* descriptor)
{
    C* native = ResolveNative<C>(vm, object);
    if (native == nullptr)
        return -1;
    F C::*member;
    std::memcpy(&member, descriptor, sizeof member);
    return PushResult<const F&>(vm, native->*member);
}

// A value that does not convert leaves the field as it was.
template <class C, class F>
SQInteger SetField(HSQUIRRELVM vm, void* object, const void* descriptor)
{
    C* native = ResolveNative<C>(vm, object);
    if (native == nullptr)
        return -1;
    F C::*member;
    std::memcpy(&member, descriptor, sizeof member);
    F value{};
    if (StackCvs<F>::Get(vm, 3, &value))
        native->*member = value;
    return 0;
}

inline void* SameHandle(void* handle) { return handle; }

template <class T, class Base = void>
class ClassDef
{
public:
    // Script calls make a native object: the first constructor overload that fits, else construct.
    ClassDef(const Object& table, const char* name, ConstructRoutine construct = &DefaultConstruct<T>)
        : mBinder(table, name)
    {
        TypeAdapter<T>::construct = construct;
        Begin(&ConstructNative<T>);
    }
    ClassDef(const Object& table, const char* name, NoNativeObject) : mBinder(table, name)
    {
        Begin(&ConstructWithoutNative<T>);
    }
    ClassDef(const Object& table, const char* name, HandleObject handle) : mBinder(table, name)
    {
        TypeAdapter<T>::resolve = handle.resolve;
        Begin(&ConstructWithoutNative<T>);
        if (ClassInfo* info = mBinder.Info())
            info->mUpcast = &SameHandle;
    }

    // The function's last parameter is the storage to construct in (void*). One that takes
    // the calling machine first returns a ScriptError: with a text, nothing is constructed and
    // the script's call of the class fails with it.
    template <class... A>
    ClassDef& Constructor(void (*function)(A...))
    {
        mBinder.AddConstructor(NewConstructorInvoker(function));
        return *this;
    }
    template <class... A>
    ClassDef& Constructor(ScriptError (*function)(HSQUIRRELVM, A...))
    {
        mBinder.AddConstructor(NewConstructorInvoker(function));
        return *this;
    }
    // For arguments that no constructor above fits (instead of the default construction).
    ClassDef& FallbackConstructor(FallbackConstructorPolicy::Function function)
    {
        mBinder.AddConstructor(NewFallbackConstructorInvoker(function));
        return *this;
    }
    template <class F>
    ClassDef& Method(const char* name, F function)
    {
        mBinder.AddMethod(name, NewMethodInvoker<T>(function));
        return *this;
    }
    // A free function whose first parameter is the receiver.
    template <class R, class... A>
    ClassDef& Function(const char* name, R (*function)(A...))
    {
        mBinder.AddMethod(name, NewReceiverFunInvoker(function));
        return *this;
    }
    ClassDef& Raw(const char* name, SQFUNCTION function)
    {
        mBinder.AddFunction(name, function);
        return *this;
    }
    ClassDef& Overload(const char* setName, Invoker* invoker)
    {
        mBinder.AddOverload(setName, invoker);
        return *this;
    }
    // The receiver's native object is a T, so the member is addressed from T even when it
    // belongs to a base.
    template <class C, class F>
    ClassDef& Member(const char* name, F C::*member, bool readOnly = false)
    {
        F T::*own = member;
        if (ClassInfo* info = mBinder.Info())
            info->AddMemberVariable(name, &own, sizeof own, &GetField<T, F>,
                                    readOnly ? nullptr : &SetField<T, F>);
        return *this;
    }
    ClassDef& Accessor(const char* name, MemberGetter getter, MemberSetter setter)
    {
        if (ClassInfo* info = mBinder.Info())
            info->AddMemberVariable(name, nullptr, 0, getter, setter);
        return *this;
    }
    void Commit() { mBinder.Commit(); }

    ClassInfo* Info() const { return mBinder.Info(); }

private:
    void Begin(SQFUNCTION constructor)
    {
        TypeAdapter<T>::name = mBinder.Name().c_str();
        TypeHead* baseHead = nullptr;
        if constexpr (!std::is_void_v<Base>)
            baseHead = &TypeHeadOf<Base>();
        ClassInfo* info = mBinder.Begin(TypeHeadOf<T>(), baseHead, constructor);
        TypeAdapter<T>::get = &GetNative<T>;
        TypeAdapter<T>::push = &PushNative<T>;
        if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>) {
            TypeAdapter<T>::pushNew = &PushNativeCopy<T>;
            if (TypeAdapter<T>::construct != nullptr)
                TypeAdapter<T>::getCopy = &GetNativeCopy<T>;
        }
        if (info == nullptr)
            return;
        if constexpr (std::is_void_v<Base>)
            info->mUpcast = &NoUpcast;
        else
            info->mUpcast = &UpcastNative<T, Base>;
    }

    ClassBinder mBinder;
};

} // namespace Sqwrap
