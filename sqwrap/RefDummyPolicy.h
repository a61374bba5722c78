// Reference policy of an invoker owned by its container: counting does nothing.
#pragma once

namespace Sqwrap {

class RefDummyPolicy
{
protected:
    static constexpr bool kDeletes = false;
    int AddRefCount() { return 0; }
    int ReleaseCount() { return 0; }
};

} // namespace Sqwrap
