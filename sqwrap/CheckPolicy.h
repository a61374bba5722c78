// Check policy: the exact number of stack values and every declared parameter convertible.
#pragma once

#include <squirrel.h>

#include <type_traits>
#include <utility>

#include "sqwrap/sqwrap_stackcvs.h"

namespace Sqwrap {

// An absent parameter place.
struct None {};

template <class... P>
struct ParamCheck;

template <>
struct ParamCheck<>
{
    static constexpr int kCount = 0;
    static bool Fits(HSQUIRRELVM, SQInteger) { return true; }
};

template <class P, class... Rest>
struct ParamCheck<P, Rest...>
{
    static constexpr int kCount = std::is_same_v<P, None> ? 0 : 1 + ParamCheck<Rest...>::kCount;
    static bool Fits(HSQUIRRELVM vm, SQInteger index)
    {
        if constexpr (std::is_same_v<P, None>)
            return true;
        else
            return StackCvs<Stored<P>>::Get(vm, index, nullptr) && ParamCheck<Rest...>::Fits(vm, index + 1);
    }
};

// First: the stack index of the first declared parameter. Slots: 1 for invokers bound as
// closures (their free value lies on top), 0 for constructor overloads.
template <int First, int Slots, class P1 = None, class P2 = None, class P3 = None, class P4 = None,
          class P5 = None>
struct CheckPolicy
{
    using Params = ParamCheck<P1, P2, P3, P4, P5>;
    static bool Check(HSQUIRRELVM vm)
    {
        if (sq_gettop(vm) != (First - 1) + Params::kCount + Slots)
            return false;
        return Params::Fits(vm, First);
    }
};

// The check policy for a parameter list given as a pack.
template <int First, int Slots, class... P>
struct CheckPolicyOf
{
    static_assert(sizeof...(P) <= 5, "at most five checked parameters");
    using type = CheckPolicy<First, Slots, P...>;
};

} // namespace Sqwrap
