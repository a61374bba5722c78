// An invoker assembled from a call policy, a check policy and a reference policy.
#pragma once

#include <utility>

#include "sqwrap/Invoker.h"

namespace Sqwrap {

// Routes the virtual calls of Invoker to policy bases fixed at compile time, so one Invoker
// pointer can serve any combination.
template <class CallPolicy, class CheckPolicyT, class RefPolicy>
class TInvoker final : public Invoker, public CallPolicy, public CheckPolicyT, public RefPolicy
{
public:
    template <class... A>
    explicit TInvoker(A&&... callArgs) : CallPolicy(std::forward<A>(callArgs)...) {}

    // VM::KeepInvoker does not list an invoker that returns 0 here.
    int addRef() override { return RefPolicy::AddRefCount(); }
    int release() override
    {
        int count = RefPolicy::ReleaseCount();
        // No member may be touched after the delete, so the result comes from the local count.
        if (RefPolicy::kDeletes && count <= 0)
            delete this;
        return count;
    }
    bool check(HSQUIRRELVM vm) override { return CheckPolicyT::Check(vm); }
    int invoke(HSQUIRRELVM vm) override { return CallPolicy::Invoke(vm); }
    void describe(std::string& out) const override
    {
        // The check policy's text wins over the call policy's; with neither, out stays unchanged.
        if constexpr (requires { CheckPolicyT::Describe(out); })
            CheckPolicyT::Describe(out);
        else if constexpr (requires { CallPolicy::Describe(out); })
            CallPolicy::Describe(out);
    }
};

} // namespace Sqwrap
