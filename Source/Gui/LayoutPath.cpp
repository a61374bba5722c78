// Files named by layout and button elements.
#include "Gui/LayoutPath.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

bool LayoutFilePath(const tesk::vfs::Path& folder, const nstd::string& name, const char* extension,
                    tesk::vfs::Path& out)
{
    // Without this check an empty name would become just the extension, a file called ".xml" in
    // the folder.
    if (name.empty())
        return false;
    return tesk::vfs::ContainedJoin(folder, name + extension, out);
}

bool ReadLayoutScene(VFS::IOArchive& archive, const char* attribute, tesk::vfs::Path& out)
{
    const tesk::vfs::Path folder = archive.Folder();
    nstd::string name;
    // The read's own result is not used: if the name is still empty afterwards, LayoutFilePath
    // returns false and out stays as it was.
    VFS::ReadNameAttr(archive, attribute, tesk::names::kScene, name, folder.c_str());
    return LayoutFilePath(folder, name, ".xml", out);
}

Ovek::SGxNodePtr LoadLayoutScene(const tesk::vfs::Path& path)
{
    Ovek::SGxNodePtr scene;
    // An empty path skips the load, so the caller gets an empty scene pointer.
    if (!path.empty())
        Ovek::LoadSGxFile(scene, path, Fendle::ResourceManager::Get());
    return scene;
}
