// What every archive keeps: the folder its file lies in and a status word for its users.
#pragma once

#include "tesk/core/Path.h"

namespace VFS {

class IOArchiveBase {
public:
    virtual ~IOArchiveBase();

    // Relative references inside the file resolve against this folder.
    const tesk::vfs::Path& Folder() const { return mFolder; }
    // The file it reads or writes, as the content names it; empty when it has none (a stream
    // opened without a path).
    const tesk::vfs::Path& File() const { return mFile; }

    // 0 once the folder is set; the archive never changes it, its users may flag a
    // content error in it and test it at the end.
    int GetStatus() const { return mStatus; }
    void SetStatus(int status) { mStatus = status; }

protected:
    void SetFolder(const tesk::vfs::Path& folder);
    void SetFile(const tesk::vfs::Path& file) { mFile = file; }

private:
    tesk::vfs::Path mFolder;
    tesk::vfs::Path mFile;
    int mStatus = 0;
};

} // namespace VFS
