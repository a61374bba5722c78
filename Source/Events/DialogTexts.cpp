// Reading the string ids of a dialog file.
#include "Events/DialogTexts.h"

#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"

void CollectDialogTextIds(const tesk::vfs::Path& file, std::string_view scope, tesk::NameUses& names)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(file, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream)
        return;
    VFS::LoaderXml archive(*stream, file);
    // Only the ids are read here: the dialog bar reads the rest, and tells what it does not take.
    archive.TellUntaken(false);
    if (archive.HasError() || !archive.enterSection("Dialog"))
        return;
    tesk::CollectNames collect(names);
    const auto readId = [&archive, scope] {
        nstd::string id;
        VFS::ReadNameAttr(archive, "id", tesk::names::kStringId, id, scope);
    };
    while (archive.enterNextSection()) {
        if (archive.isTag("Text")) {
            readId();
        } else if (archive.isTag("ChoiceList")) {
            while (archive.enterSection("Line")) {
                readId();
                archive.leaveSection();
            }
        }
        archive.leaveSection();
    }
    archive.leaveSection();
}
