// Conversions between script stack values and engine values, and the generic conversion
// through which invokers and member variables reach them.
#pragma once

#include <squirrel.h>
#include <sqworkmeter.h>

#include <type_traits>

#include "sqwrap/TypeAdapter.h"
#include "tesk/core/nstd_string.h"

namespace Sqwrap {

// Each get takes a stack index and an out pointer; with a null out pointer it only checks.
bool PushNull(HSQUIRRELVM vm);
bool PushBool(HSQUIRRELVM vm, bool value);
bool PushInt(HSQUIRRELVM vm, int value);
bool PushFloat(HSQUIRRELVM vm, float value);
bool PushString(HSQUIRRELVM vm, const nstd::string& value);
// Any value, by the script's truth rule; never fails.
bool GetBool(HSQUIRRELVM vm, SQInteger index, bool* out);
// An integer, or a float truncated toward zero.
bool GetInt(HSQUIRRELVM vm, SQInteger index, int* out);
// A float, or an integer converted.
bool GetFloat(HSQUIRRELVM vm, SQInteger index, float* out);
// Only a string; the text lives as long as the script value. What a native does with the text
// (copies it, walks it) is charged to the running call as a block of its length.
bool GetCString(HSQUIRRELVM vm, SQInteger index, const char** out);
// A text a native neither copies nor reads to its end: a name it looks up (each comparison ends
// within the name it is compared with, which the content bounds, or within a bounded prefix), a
// text of which it shows a bounded front. Only a string; its length is not charged, as nothing is
// made of it and the native's work does not grow with it (a look-up charges its walk).
struct TextNotCopied {
    const char* text = "";
};
bool GetTextNotCopied(HSQUIRRELVM vm, SQInteger index, const char** out);
// Any value, converted to text; never fails.
bool GetString(HSQUIRRELVM vm, SQInteger index, nstd::string* out);
bool GetUserPointer(HSQUIRRELVM vm, SQInteger index, void** out);

int FloatToInt(SQFloat value);

// A type without conversion: reported, nothing pushed or read.
bool NoPushConversion();
bool NoGetConversion();

// Generic conversion. Classes and pointers to classes go through the type adapter of their
// bound class; every other type without its own conversion has none.
template <class T, class = void>
struct StackCvs
{
    static bool Push(HSQUIRRELVM, const T&) { return NoPushConversion(); }
    static bool Get(HSQUIRRELVM, SQInteger, T*) { return NoGetConversion(); }
};

template <class T>
inline constexpr bool kBoundClass = std::is_class_v<T> && !std::is_same_v<T, nstd::string>;

// A bound class by value: a new instance owning a copy; a copy of the instance's value.
template <class T>
struct StackCvs<T, std::enable_if_t<kBoundClass<T>>>
{
    static bool Push(HSQUIRRELVM vm, const T& value)
    {
        return TypeAdapter<T>::pushNew ? TypeAdapter<T>::pushNew(vm, value) : NoPushConversion();
    }
    static bool Get(HSQUIRRELVM vm, SQInteger index, T* out)
    {
        return TypeAdapter<T>::getCopy ? TypeAdapter<T>::getCopy(vm, index, out) : NoGetConversion();
    }
};

// A pointer to a bound class: borrowed on the way in, and on the way out.
template <class T>
struct StackCvs<T*, std::enable_if_t<kBoundClass<T>>>
{
    using Plain = std::remove_const_t<T>;
    static bool Push(HSQUIRRELVM vm, T* object)
    {
        return TypeAdapter<Plain>::push ? TypeAdapter<Plain>::push(vm, const_cast<Plain*>(object))
                                        : NoPushConversion();
    }
    static bool Get(HSQUIRRELVM vm, SQInteger index, T** out)
    {
        if (TypeAdapter<Plain>::get == nullptr)
            return NoGetConversion();
        return TypeAdapter<Plain>::get(vm, index, const_cast<Plain**>(out));
    }
};

template <>
struct StackCvs<bool>
{
    static bool Push(HSQUIRRELVM vm, bool value) { return PushBool(vm, value); }
    static bool Get(HSQUIRRELVM vm, SQInteger index, bool* out) { return GetBool(vm, index, out); }
};

template <>
struct StackCvs<int>
{
    static bool Push(HSQUIRRELVM vm, int value) { return PushInt(vm, value); }
    static bool Get(HSQUIRRELVM vm, SQInteger index, int* out) { return GetInt(vm, index, out); }
};

template <>
struct StackCvs<float>
{
    static bool Push(HSQUIRRELVM vm, float value) { return PushFloat(vm, value); }
    static bool Get(HSQUIRRELVM vm, SQInteger index, float* out) { return GetFloat(vm, index, out); }
};

template <>
struct StackCvs<nstd::string>
{
    static bool Push(HSQUIRRELVM vm, const nstd::string& value) { return PushString(vm, value); }
    static bool Get(HSQUIRRELVM vm, SQInteger index, nstd::string* out) { return GetString(vm, index, out); }
};

template <>
struct StackCvs<const char*>
{
    static bool Push(HSQUIRRELVM, const char*) { return NoPushConversion(); }
    static bool Get(HSQUIRRELVM vm, SQInteger index, const char** out) { return GetCString(vm, index, out); }
};

template <>
struct StackCvs<TextNotCopied>
{
    static bool Push(HSQUIRRELVM, TextNotCopied) { return NoPushConversion(); }
    static bool Get(HSQUIRRELVM vm, SQInteger index, TextNotCopied* out)
    {
        return GetTextNotCopied(vm, index, out != nullptr ? &out->text : nullptr);
    }
};

template <>
struct StackCvs<void*>
{
    static bool Push(HSQUIRRELVM, void*) { return NoPushConversion(); }
    static bool Get(HSQUIRRELVM vm, SQInteger index, void** out) { return GetUserPointer(vm, index, out); }
};

// What a parameter of type P is read into: its type without reference and top-level const.
template <class P>
using Stored = std::remove_cvref_t<P>;

} // namespace Sqwrap
