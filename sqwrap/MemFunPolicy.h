// Call policies for member functions of 0 to 2 parameters, called on the receiver's native
// object at stack index 1; the parameters follow from index 2.
#pragma once

#include <squirrel.h>

#include <tuple>
#include <type_traits>
#include <utility>

#include "sqwrap/FunPolicy.h"
#include "sqwrap/sqwrap_stackcvs.h"

namespace Sqwrap {


template <class C, bool Const, class R, class... A>
class MemFunPolicy
{
    static_assert(sizeof...(A) <= 2, "at most two parameters");

public:
    using Function = std::conditional_t<Const, R (C::*)(A...) const, R (C::*)(A...)>;
    explicit MemFunPolicy(Function function) : mFunction(function) {}

protected:
    int Invoke(HSQUIRRELVM vm) { return InvokeWith(vm, std::index_sequence_for<A...>()); }

private:
    template <std::size_t... I>
    int InvokeWith(HSQUIRRELVM vm, std::index_sequence<I...> order)
    {
        C* receiver = nullptr;
        if (!StackCvs<C*>::Get(vm, 1, &receiver))
            return -1;
        // A receiver without native object is never touched.
        if (receiver == nullptr)
            return int(sq_throwerror(vm, kNoNativeObject));
        std::tuple<Stored<A>...> params;
        if (!ReadParams<2, A...>(vm, params, order))
            return -1;
        return CallAndPush<R>(vm, [&]() -> R { return (receiver->*mFunction)(std::get<I>(params)...); });
    }

    Function mFunction;
};

template <class C, bool Const, class R>
using MemFunPolicy_0 = MemFunPolicy<C, Const, R>;
template <class C, bool Const, class R, class P1>
using MemFunPolicy_1 = MemFunPolicy<C, Const, R, P1>;
template <class C, bool Const, class R, class P1, class P2>
using MemFunPolicy_2 = MemFunPolicy<C, Const, R, P1, P2>;

} // namespace Sqwrap
