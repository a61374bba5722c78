// VFS::ResSection: the "Resources" section of a content file, resolved on first use.
#pragma once

#include <vector>

#include "tesk/_fendle/VfsResIO.h"
#include "tesk/core/Path.h"

namespace VFS {

class IOArchive;

class ResSection : public ResMap {
public:
    // Ids the owner knows take precedence over the section's own.
    explicit ResSection(ResMap* owner = nullptr);
    // With a name, enters that child section first. False on a kind no factory makes or
    // a resource that cannot be read; what was read before stays.
    bool Load(IOArchive& ar, const char* sectionName);
    boost::any get(const nstd::string& id) override;

    // Content readers lend the section their scope's map while they resolve ids.
    void SetOwner(ResMap* owner) { mOwner = owner; }

    const std::vector<ResRef>& Resources() const { return mResources; }
    const tesk::vfs::Path& Folder() const { return mFolder; }

private:
    bool ReadChildren(IOArchive& ar);

    tesk::vfs::Path mFolder;
    ResMap* mOwner;
    std::vector<ResRef> mResources;
};

} // namespace VFS
