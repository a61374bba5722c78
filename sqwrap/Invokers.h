// Makers of the usual invokers: plain functions, functions taking the receiver first,
// member functions and constructor overloads.
#pragma once

#include "sqwrap/CheckPolicy.h"
#include "sqwrap/FunPolicy.h"
#include "sqwrap/MemFunPolicy.h"
#include "sqwrap/NoCheckPolicy.h"
#include "sqwrap/RefCountPolicy.h"
#include "sqwrap/TInvoker.h"

namespace Sqwrap {

// Stack index of the first parameter of plain functions and constructors (1 is "this").
inline constexpr int kFirstArgument = 2;
// Functions written for a bound class take the receiver as their first parameter.
inline constexpr int kReceiverFirst = 1;

template <class R, class... A>
Invoker* NewFunInvoker(R (*function)(A...))
{
    return new TInvoker<FunPolicy<kFirstArgument, R, A...>,
                        typename CheckPolicyOf<kFirstArgument, 1, A...>::type, RefCountPolicy>(function);
}

template <class R, class... A>
Invoker* NewReceiverFunInvoker(R (*function)(A...))
{
    return new TInvoker<FunPolicy<kReceiverFirst, R, A...>,
                        typename CheckPolicyOf<kReceiverFirst, 1, A...>::type, RefCountPolicy>(function);
}

// T is the receiver's bound class; the function may belong to a base of it.
template <class T, class C, class R, class... A>
Invoker* NewMethodInvoker(R (C::*function)(A...))
{
    using Policy = MemFunPolicy<T, false, R, A...>;
    return new TInvoker<Policy, typename CheckPolicyOf<kFirstArgument, 1, A...>::type, RefCountPolicy>(
        typename Policy::Function(function));
}

template <class T, class C, class R, class... A>
Invoker* NewMethodInvoker(R (C::*function)(A...) const)
{
    using Policy = MemFunPolicy<T, true, R, A...>;
    return new TInvoker<Policy, typename CheckPolicyOf<kFirstArgument, 1, A...>::type, RefCountPolicy>(
        typename Policy::Function(function));
}

// A constructor overload: the arguments, then the storage (void*) that the constructor pushes.
template <class... A>
Invoker* NewConstructorInvoker(void (*function)(A...))
{
    return new TInvoker<FunPolicy<kFirstArgument, void, A...>,
                        typename CheckPolicyOf<kFirstArgument, 0, A...>::type, RefCountPolicy>(function);
}

// A constructor overload that takes the calling machine first (to count what it makes); it
// may refuse with a script error, which the script's call of the class then raises.
template <class R, class... A>
Invoker* NewConstructorInvoker(R (*function)(HSQUIRRELVM, A...))
{
    return new TInvoker<MachineFunPolicy<kFirstArgument, R, A...>,
                        typename CheckPolicyOf<kFirstArgument, 0, A...>::type, RefCountPolicy>(function);
}

// The constructor overload for arguments that no other overload fits (add it last).
inline Invoker* NewFallbackConstructorInvoker(FallbackConstructorPolicy::Function function)
{
    return new TInvoker<FallbackConstructorPolicy, NoCheckPolicy, RefCountPolicy>(function);
}

} // namespace Sqwrap
