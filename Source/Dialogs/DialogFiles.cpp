// Looking up the dialog files that content names.
#include "Dialogs/DialogFiles.h"

#include "Settings/NameLookups.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"

tesk::NameFound FindDialogFile(const tesk::NameUse& use, std::string& where)
{
    // As the dialog bar names its file: with "\" or "/" and sometimes a leading "./".
    tesk::vfs::Path path;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(), (use.scope + use.name).c_str(), path))
        return tesk::NameFound::kUnsound;
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream) {
        where = "(no file " + story_names::WrittenPath(path.c_str()) + ")";
        return tesk::NameFound::kMissing;
    }
    VFS::LoaderXml archive(*stream, path);
    // Only its root is looked at here: the dialog's own reader reads the rest.
    archive.TellUntaken(false);
    if (archive.HasError())
        return tesk::NameFound::kUnsound;
    // The root element, whatever its name: the dialog bar reads only "Dialog".
    const bool entered = archive.enterNextSection();
    const std::string root = entered ? archive.tagName() : "";
    const bool dialog = entered && archive.isTag("Dialog");
    archive.leaveSection();
    if (dialog)
        return tesk::NameFound::kFound;
    if (!entered && archive.Told())
        return tesk::NameFound::kUnsound;
    where = root.empty() ? "(its file holds no Dialog element)"
                         : "(its file's root element is \"" + root + "\", not Dialog)";
    return tesk::NameFound::kMissing;
}
