// What every archive keeps: the folder its file lies in and a status word for its users.
#pragma once

#include "tesk/core/Path.h"

namespace VFS {

class IOArchiveBase {
public:
    virtual ~IOArchiveBase();

    // Relative references inside the file resolve against this folder.
    const tesk::vfs::Path& Folder() const { return mFolder; }

    // 0 once the folder is set; the archive never changes it, its users may flag a
    // content error in it and test it at the end.
    int GetStatus() const { return mStatus; }
    void SetStatus(int status) { mStatus = status; }

protected:
    void SetFolder(const tesk::vfs::Path& folder);

private:
    tesk::vfs::Path mFolder;
    int mStatus = 0;
};

} // namespace VFS
