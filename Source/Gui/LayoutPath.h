// Files named by layout and button elements, relative to the file being read, and the names a
// layout gives.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

namespace VFS {
class IOArchive;
}

// folder joined with name and then extension (".xml" for scenes); false, out untouched, when
// the name is empty or would leave the folder (absolute, a drive, "..").
bool LayoutFilePath(const tesk::vfs::Path& folder, const nstd::string& name, const char* extension,
                    tesk::vfs::Path& out);

// Reads the attribute as a scene named relative to the file being read (recorded as a
// tesk::names::kScene for the layout's resolver) and gives the scene file's path in out.
bool ReadLayoutScene(VFS::IOArchive& archive, const char* attribute, tesk::vfs::Path& out);
// The scene a layout names: one that is not there has been told as a name that names nothing
// (or is told when the layout's names are looked up); one that holds no scene is told here.
Ovek::SGxNodePtr LoadLayoutScene(const tesk::vfs::Path& path);

// The names a layout gives while it is read, on this thread, looked up when it is built
// (Resolve); a button's animations are looked up by the button itself.
class LayoutNames {
public:
    LayoutNames() : mCollect(mUses) {}
    int Resolve(const tesk::NameResolver& resolver = tesk::NameResolver()) const { return resolver.Resolve(mUses); }

private:
    tesk::NameUses mUses;
    tesk::CollectNames mCollect;
};
