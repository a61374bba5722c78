// What the log says of the errors the X server reports: each kind of error once, and a bounded
// number of kinds, so that an error that comes every frame cannot fill the log.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace Fendle {

class XErrorLog {
public:
    // Kinds told at the most; one more line then says that the rest are not.
    static constexpr size_t kKinds = 32;

    // The log's line for an error (its request's major and minor opcodes, its code, the
    // resource it names), ending in a line break; empty when its kind (request and code) was told
    // before, or when no more kinds are told. Safe from any thread.
    std::string Tell(unsigned request, unsigned minor, unsigned code, unsigned long resource);

private:
    struct Kind {
        unsigned request;
        unsigned minor;
        unsigned code;
    };
    std::mutex mMutex;
    Kind mKinds[kKinds] = {};
    size_t mCount = 0;
    bool mFull = false;
};

} // namespace Fendle
