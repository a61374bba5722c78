// Check policy: the exact number of stack values and every declared parameter convertible.
#pragma once

#include <squirrel.h>

#include <string>
#include <type_traits>
#include <utility>

#include "sqwrap/sqwrap_stackcvs.h"

namespace Sqwrap {

// An absent parameter place.
struct None {};

// The script type a parameter of type P takes, for error texts.
template <class P>
void AppendTypeName(std::string& out)
{
    using Plain = std::remove_cv_t<std::remove_pointer_t<P>>;
    if constexpr (std::is_same_v<P, int>)
        out += "integer";
    else if constexpr (std::is_same_v<P, float>)
        out += "float";
    else if constexpr (std::is_same_v<P, const char*> || std::is_same_v<P, TextNotCopied>)
        out += "string";
    else if constexpr (std::is_same_v<P, void*>)
        out += "userpointer";
    else if constexpr (kBoundClass<Plain>)
        out += TypeAdapter<Plain>::name.empty() ? std::string("instance") : TypeAdapter<Plain>::name;
    else
        out += "any";
}

template <class... P>
struct ParamCheck;

template <>
struct ParamCheck<>
{
    static constexpr int kCount = 0;
    static bool Fits(HSQUIRRELVM, SQInteger) { return true; }
    static void Describe(std::string&, int) {}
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
    // The types from the skip-th parameter on, separated by commas.
    static void Describe(std::string& out, int skip)
    {
        if constexpr (!std::is_same_v<P, None>) {
            if (skip == 0) {
                if (out.back() != '(')
                    out += ", ";
                AppendTypeName<Stored<P>>(out);
            }
            ParamCheck<Rest...>::Describe(out, skip > 0 ? skip - 1 : 0);
        }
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
    // "(integer, string)": the parameters after the receiver.
    static void Describe(std::string& out)
    {
        out += '(';
        Params::Describe(out, First == 1 ? 1 : 0);
        out += ')';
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
