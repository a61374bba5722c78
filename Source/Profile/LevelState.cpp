// The saved state of one level.
#include "Profile/LevelState.h"

#include "Profile/ProfileIO.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>

namespace {

// Transfers the saved state of one level to or from an archive. The attributes go through the same
// calls in both directions, then the collections split: SaveSections writes them in a fixed order,
// while ReadSection picks the target by section name. A section or item name changed in one of the
// two must be changed in the other, or saved data no longer finds its member.
const nstd::string kEmpty;

} // namespace

void LevelState::AddDestroyedContainer(const nstd::string& containerName)
{
    // A linear search keeps each name once, in order of first destruction: adding "a", "b", "a"
    // leaves "a", "b".
    if (std::find(DestroyConts.begin(), DestroyConts.end(), containerName) == DestroyConts.end())
        DestroyConts.push_back(containerName);
}

bool LevelState::Serialize(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "id", id, kEmpty);
    // Taken after the id has been transferred, since on loading the member holds the saved id only
    // from here on.
    const bool hasId = !id.empty();
    VFS::SerializeAttr(ar, "PhotoId", PhotoId, kEmpty);
    VFS::SerializeAttr(ar, "completed", completed, false);
    VFS::SerializeAttr(ar, "PuzzleSkiped", PuzzleSkiped, false);
    VFS::SerializeAttr(ar, "PuzzleFillProgress", PuzzleFillProgress, 0);
    VFS::SerializeAttr(ar, "PuzzleMode", PuzzleMode, false);
    VFS::SerializeAttr(ar, "PuzzleButtonAdded", PuzzleButtonAdded, false);
    VFS::SerializeAttr(ar, "AutoCollectInProgress", AutoCollectInProgress, false);
    // Tested after the attributes, so that a record without an id still carries its flags and
    // progress.
    if (!hasId)
        return false;
    if (ar.isSaving())
        SaveSections(ar);
    else
        ProfileIO::ReadOptionalSections(ar, [this](VFS::IOArchive& a, const nstd::string& name) { return ReadSection(a, name); });
    return true;
}

void LevelState::SaveSections(VFS::IOArchive& ar)
{
    using ProfileIO::SaveOptionalRecords;
    using ProfileIO::SaveOptionalValues;
    const SavedEvents::Item item;
    SaveOptionalRecords(ar, "VisualMode", "GE", VisualMode, item);
    SaveOptionalValues(ar, "DestroyConts", "Cont", DestroyConts);
    SaveOptionalValues(ar, "SpyList", "GroupID", SpyList);
    // Objs takes KeyedStateItem instead of the event item, so an object without an id does not cut
    // off the ones after it.
    SaveOptionalRecords(ar, "Objs", "Obj", Objs, KeyedStateItem());
    SaveOptionalValues(ar, "DeletedObjs", "Obj", DeletedObjs);
    SaveOptionalRecords(ar, "GE_SkipPoints", "SkipPoint", GE_SkipPoints, item);
    SaveOptionalRecords(ar, "GE_Containers", "Container", GE_Containers, item);
}

// False means the name belongs to no collection of a level, and nothing has been read from the
// archive then.
bool LevelState::ReadSection(VFS::IOArchive& ar, const nstd::string& name)
{
    using ProfileIO::SerializeRecordItems;
    using ProfileIO::SerializeValueItems;
    const SavedEvents::Item item;
    if (name == "VisualMode")
        SerializeRecordItems(ar, "GE", VisualMode, item);
    else if (name == "DestroyConts")
        SerializeValueItems(ar, "Cont", DestroyConts);
    else if (name == "SpyList")
        SerializeValueItems(ar, "GroupID", SpyList);
    else if (name == "Objs")
        SerializeRecordItems(ar, "Obj", Objs, KeyedStateItem());
    else if (name == "DeletedObjs")
        SerializeValueItems(ar, "Obj", DeletedObjs);
    else if (name == "GE_SkipPoints")
        SerializeRecordItems(ar, "SkipPoint", GE_SkipPoints, item);
    else if (name == "GE_Containers")
        SerializeRecordItems(ar, "Container", GE_Containers, item);
    else
        return false;
    return true;
}
