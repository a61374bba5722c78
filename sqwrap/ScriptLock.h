// The one lock around every entry into the script machine: the main thread and the
// location-loading thread both run scripts.
#pragma once

#include <mutex>

namespace Sqwrap {

// Recursive, so native code called back from a script may enter the machine again.
std::recursive_mutex& ScriptMutex();

class ScriptLock
{
public:
    ScriptLock() { ScriptMutex().lock(); }
    ~ScriptLock() { ScriptMutex().unlock(); }
    ScriptLock(const ScriptLock&) = delete;
    ScriptLock& operator=(const ScriptLock&) = delete;
};

} // namespace Sqwrap
