// Looking up the dialog files that content names.
#include "Dialogs/DialogFiles.h"

#include "Settings/NameLookups.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/XMLParser.h"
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

tesk::NameResolver::Lookup DialogTextLookup(const std::string& locationName)
{
    auto table = std::make_shared<boost::intrusive_ptr<StringTable>>();
    return [locationName, table](const tesk::NameUse& use, std::string& where) {
        if (use.name == "Dialog_Sound_Stopped")
            return tesk::NameFound::kFound;
        if (!*table) {
            *table = new StringTable;
            tesk::vfs::Path path;
            Fendle::XMLParser parser;
            if (tesk::vfs::ContainedJoin(tesk::vfs::Path(kDialogTextScope), ("Location_" + locationName + ".str.xml").c_str(),
                                         path) &&
                parser.OpenFile(path))
                (*table)->Load(parser);
        }
        // A table that is not there or not whole was told as that (the dialog bar reads it too).
        return (*table)->LookUp(use.name.c_str(), where);
    };
}
