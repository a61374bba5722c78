// Call policy of an overload set: the first member whose check passes is run.
#pragma once

#include <squirrel.h>

#include <string>
#include <vector>

namespace Sqwrap {

class Invoker;

class FunOverloadPolicy
{
public:
    FunOverloadPolicy() = default;
    FunOverloadPolicy(const FunOverloadPolicy&) = delete;
    FunOverloadPolicy& operator=(const FunOverloadPolicy&) = delete;
    // Releases every member.
    ~FunOverloadPolicy();

    // Appends a member and holds one reference on it.
    void Add(Invoker* member);
    bool Empty() const { return mMembers.empty(); }
    // Whether some member's check passes.
    bool Fits(HSQUIRRELVM vm) const;
    // The members' parameter lists joined by " or ".
    void Describe(std::string& out) const;
    // Releases every member, from the last to the first.
    void Clear();

protected:
    // -1 when no member fits.
    int Invoke(HSQUIRRELVM vm);

private:
    std::vector<Invoker*> mMembers;
};

} // namespace Sqwrap
