// A scope that remembers whether it entered a section, so that leaving stays balanced.
#pragma once

#include "tesk/core/VfsFwd.h"

namespace VFS {

class SectionScope {
public:
    // A null name makes a scope that counts as entered and never enters or leaves.
    SectionScope(IOArchive& archive, const char* name);
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;
    ~SectionScope();

    bool Enter(const char* name);
    bool EnterNext();
    void Leave();
    // Leave, then enter the next section of any name.
    bool Next();

    bool IsEntered() const { return mEntered; }

private:
    const char* mName;
    bool mEntered = false;
    bool mInside = false;
    IOArchive& mArchive;
};

} // namespace VFS
