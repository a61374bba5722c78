// The archive interface's shared operations.
#include "tesk/core/VfsIOArchive.h"

#include "tesk/core/PathUtils.h"

namespace VFS {

void IOArchive::SetPath(const tesk::vfs::Path& path, bool isFile)
{
    // SetFolder also resets the status to 0, so reusing an archive clears earlier flags.
    SetFolder(isFile ? path.Folder() : path);
    SetFile(isFile ? path : tesk::vfs::Path());
}

bool IOArchive::isTag(const char* name) const
{
    // A null name matches nothing and never reaches PathEquals.
    return name && tesk::PathEquals(name, tagName());
}

} // namespace VFS
