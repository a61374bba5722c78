// Files named by layout and button elements.
#include "Gui/LayoutPath.h"

#include "tesk/core/ContainedJoin.h"

bool LayoutFilePath(const tesk::vfs::Path& folder, const nstd::string& name, const char* extension,
                    tesk::vfs::Path& out)
{
    if (name.empty())
        return false;
    return tesk::vfs::ContainedJoin(folder, name + extension, out);
}
