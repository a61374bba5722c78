// VFS::SerializeCollection: the force regions of a particle description, as a counted list of sections.
#include "tesk/_ovek/VfsSerializeCollection.h"

#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <string>

namespace VFS {

namespace {

bool SaveCollection(IOArchive& ar, tesk::vector<Ovek::force_field_desc>& list, const char* itemName)
{
    SerializeSizeAttr(ar, list);
    bool ok = true;
    for (Ovek::force_field_desc& record : list) {
        SectionScope item(ar, itemName);
        if (!item.IsEntered()) {
            ok = false;
            continue;
        }
        record.serialize(ar);
    }
    return ok;
}

bool LoadCollection(IOArchive& ar, tesk::vector<Ovek::force_field_desc>& list, const char* itemName)
{
    const int items = CountItems(ar, itemName);
    // Past the cap the rest is not read, and the author is told where.
    if (items > kMaxForceFields)
        TellRoomMet(ar, std::to_string(items) + " force fields; only the first " + std::to_string(kMaxForceFields) +
                            " are read");
    const int count = std::min(items, kMaxForceFields);
    list.clear();
    list.Resize(static_cast<size_t>(count));
    for (Ovek::force_field_desc& record : list) {
        SectionScope item(ar, itemName);
        if (!item.IsEntered())
            return false;
        record.serialize(ar);
    }
    // The fields past the cap were told as one: what they hold is passed over.
    for (int rest = count; rest < items; ++rest) {
        SectionScope item(ar, itemName);
        if (!item.IsEntered())
            break;
        ar.PassOverAttribute(nullptr);
    }
    return true;
}

} // namespace

bool SerializeCollection(IOArchive& ar, tesk::vector<Ovek::force_field_desc>& list, const char* itemName,
                         const char* sectionName)
{
    if (ar.isSaving() && list.empty())
        return true;
    SectionScope section(ar, sectionName);
    if (!section.IsEntered()) {
        if (ar.isLoading())
            list.clear();
        return ar.isLoading();
    }
    return ar.isSaving() ? SaveCollection(ar, list, itemName) : LoadCollection(ar, list, itemName);
}

} // namespace VFS
