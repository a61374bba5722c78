// Reference policy of an invoker that deletes itself when its count falls to zero.
#pragma once

namespace Sqwrap {

class RefCountPolicy
{
protected:
    static constexpr bool kDeletes = true;
    int AddRefCount() { return ++mCount; }
    int ReleaseCount() { return --mCount; }

private:
    int mCount = 0;
};

} // namespace Sqwrap
