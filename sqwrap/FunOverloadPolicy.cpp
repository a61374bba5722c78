// Overload sets: an ordered list of invokers and the dispatch to the first that fits.
#include "sqwrap/FunOverloadPolicy.h"

#include "sqwrap/Invoker.h"

namespace Sqwrap {

FunOverloadPolicy::~FunOverloadPolicy()
{
    Clear();
}

void FunOverloadPolicy::Add(Invoker* member)
{
    member->addRef();
    mMembers.push_back(member);
}

void FunOverloadPolicy::Clear()
{
    while (!mMembers.empty()) {
        // The member leaves the list before its release, so the list never holds a pointer to an
        // invoker already destroyed.
        Invoker* member = mMembers.back();
        mMembers.pop_back();
        member->release();
    }
}

void FunOverloadPolicy::Describe(std::string& out) const
{
    for (const Invoker* member : mMembers) {
        std::string one;
        member->describe(one);
        if (one.empty())
            continue;
        // Only a finished parameter list gets the separator: "(a)" and "(b)" give "(a) or (b)",
        // while a name already in out gets none.
        if (!out.empty() && out.back() == ')')
            out += " or ";
        out += one;
    }
}

bool FunOverloadPolicy::Fits(HSQUIRRELVM vm) const
{
    for (Invoker* member : mMembers)
        if (member->check(vm))
            return true;
    return false;
}

int FunOverloadPolicy::Invoke(HSQUIRRELVM vm)
{
    // Order of Add decides between several fitting members, and a failing invoke does not try the
    // next.
    for (Invoker* member : mMembers)
        if (member->check(vm))
            return member->invoke(vm);
    return -1;
}

} // namespace Sqwrap
