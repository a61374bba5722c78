// A section scope that keeps enter and leave balanced.
#include "tesk/core/VfsSectionScope.h"

#include "tesk/core/VfsIOArchive.h"

namespace VFS {

SectionScope::SectionScope(IOArchive& archive, const char* name) : mName(name), mArchive(archive)
{
    Enter(name);
}

SectionScope::~SectionScope() { Leave(); }

bool SectionScope::Enter(const char* name)
{
    mName = name;
    if (!name) {
        mEntered = true;
        return true;
    }
    // A reader pushes a level even when nothing was found, so that level is left too.
    mEntered = mArchive.enterSection(name);
    mInside = true;
    return mEntered;
}

bool SectionScope::EnterNext()
{
    mEntered = mArchive.enterNextSection();
    mInside = true;
    return mEntered;
}

void SectionScope::Leave()
{
    if (mInside)
        mArchive.leaveSection();
    mInside = false;
    mEntered = false;
}

bool SectionScope::Next()
{
    Leave();
    return EnterNext();
}

} // namespace VFS
