// The folder and status word that every archive keeps.
#include "tesk/core/VfsIOArchiveBase.h"

namespace VFS {

IOArchiveBase::~IOArchiveBase() = default;

void IOArchiveBase::SetFolder(const tesk::vfs::Path& folder)
{
    mFolder = folder;
    mStatus = 0;
}

} // namespace VFS
