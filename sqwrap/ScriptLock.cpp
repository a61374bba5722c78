// The script machine's lock.
#include "sqwrap/ScriptLock.h"

namespace Sqwrap {

std::recursive_mutex& ScriptMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace Sqwrap
