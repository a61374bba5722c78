// Call policies for free functions of 0 to 5 parameters read from the stack from First on.
#pragma once

#include <squirrel.h>

#include <tuple>
#include <type_traits>
#include <utility>

#include "sqwrap/sqwrap_stackcvs.h"

namespace Sqwrap {

// Raised when a method is called on an instance that has no native object.
inline constexpr const char* kNoNativeObject = "the instance has no native object";

// Pushes a call's result; a result that cannot be pushed becomes null, so the call still
// returns one value.
template <class R>
int PushResult(HSQUIRRELVM vm, R&& result)
{
    if (!StackCvs<Stored<R>>::Push(vm, result))
        PushNull(vm);
    return 1;
}

// The result of a function that may refuse what a script asks: with a text, the call fails
// with that script error; without one it returns nothing.
struct ScriptError
{
    const char* text = nullptr;
};

// A value, or the script error that the call fails with instead.
template <class T>
struct OrScriptError
{
    T value{};
    const char* error = nullptr;
};

template <class R>
struct IsOrScriptError : std::false_type
{
};
template <class T>
struct IsOrScriptError<OrScriptError<T>> : std::true_type
{
};

// Calls and pushes the result: 0 values for a function without result, else 1.
template <class R, class Call>
int CallAndPush(HSQUIRRELVM vm, Call&& call)
{
    if constexpr (std::is_void_v<R>) {
        call();
        return 0;
    } else if constexpr (std::is_same_v<R, ScriptError>) {
        const ScriptError error = call();
        return error.text == nullptr ? 0 : int(sq_throwerror(vm, error.text));
    } else if constexpr (IsOrScriptError<R>::value) {
        R result = call();
        return result.error == nullptr ? PushResult<decltype(result.value)>(vm, std::move(result.value))
                                       : int(sq_throwerror(vm, result.error));
    } else {
        return PushResult<R>(vm, call());
    }
}

// Reads the parameters at First, First + 1, ... into their stored forms.
template <int First, class... A, std::size_t... I>
bool ReadParams([[maybe_unused]] HSQUIRRELVM vm, std::tuple<Stored<A>...>& params, std::index_sequence<I...>)
{
    return (StackCvs<Stored<A>>::Get(vm, First + SQInteger(I), &std::get<I>(params)) && ...);
}

// First is 1 when the function's first parameter is the receiver (functions written for a
// bound class), 2 for plain functions and constructors.
template <int First, class R, class... A>
class FunPolicy
{
    static_assert(sizeof...(A) <= 5, "at most five parameters");

public:
    using Function = R (*)(A...);
    explicit FunPolicy(Function function) : mFunction(function) {}

protected:
    int Invoke(HSQUIRRELVM vm) { return InvokeWith(vm, std::index_sequence_for<A...>()); }

private:
    template <std::size_t... I>
    int InvokeWith(HSQUIRRELVM vm, std::index_sequence<I...> order)
    {
        std::tuple<Stored<A>...> params;
        if (!ReadParams<First, A...>(vm, params, order))
            return -1;
        // A receiver without native object is never touched, as with member functions.
        if constexpr (First == 1 && sizeof...(A) > 0) {
            if constexpr (std::is_pointer_v<std::tuple_element_t<0, std::tuple<Stored<A>...>>>) {
                if (std::get<0>(params) == nullptr)
                    return int(sq_throwerror(vm, kNoNativeObject));
            }
        }
        return CallAndPush<R>(vm, [&]() -> R { return mFunction(std::get<I>(params)...); });
    }

    Function mFunction;
};

// A free function that takes the calling machine first and its other parameters from the
// stack, from First on: natives that count what they make against the machine's bounds.
template <int First, class R, class... A>
class MachineFunPolicy
{
    static_assert(sizeof...(A) <= 5, "at most five parameters");

public:
    using Function = R (*)(HSQUIRRELVM, A...);
    explicit MachineFunPolicy(Function function) : mFunction(function) {}

protected:
    int Invoke(HSQUIRRELVM vm) { return InvokeWith(vm, std::index_sequence_for<A...>()); }

private:
    template <std::size_t... I>
    int InvokeWith(HSQUIRRELVM vm, std::index_sequence<I...> order)
    {
        std::tuple<Stored<A>...> params;
        if (!ReadParams<First, A...>(vm, params, order))
            return -1;
        return CallAndPush<R>(vm, [&]() -> R { return mFunction(vm, std::get<I>(params)...); });
    }

    Function mFunction;
};

// A constructor overload that takes whatever arguments no other overload fits: the calling
// machine and the storage, which the constructor pushes last.
class FallbackConstructorPolicy
{
public:
    using Function = ScriptError (*)(HSQUIRRELVM, void* storage);
    explicit FallbackConstructorPolicy(Function function) : mFunction(function) {}

protected:
    int Invoke(HSQUIRRELVM vm)
    {
        SQUserPointer storage = nullptr;
        if (SQ_FAILED(sq_getuserpointer(vm, sq_gettop(vm), &storage)))
            return -1;
        return CallAndPush<ScriptError>(vm, [&] { return mFunction(vm, storage); });
    }

private:
    Function mFunction;
};

template <int First, class R>
using FunPolicy_0 = FunPolicy<First, R>;
template <int First, class R, class P1>
using FunPolicy_1 = FunPolicy<First, R, P1>;
template <int First, class R, class P1, class P2>
using FunPolicy_2 = FunPolicy<First, R, P1, P2>;
template <int First, class R, class P1, class P2, class P3>
using FunPolicy_3 = FunPolicy<First, R, P1, P2, P3>;
template <int First, class R, class P1, class P2, class P3, class P4>
using FunPolicy_4 = FunPolicy<First, R, P1, P2, P3, P4>;
template <int First, class R, class P1, class P2, class P3, class P4, class P5>
using FunPolicy_5 = FunPolicy<First, R, P1, P2, P3, P4, P5>;

} // namespace Sqwrap
