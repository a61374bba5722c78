// The saved state of a location in progress.
#include "Profile/LocationState.h"

#include "Profile/ProfileIO.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>

namespace {

// Transfers the saved state of a location to or from an archive, using the same sequence of calls
// for both directions. Attributes come first, then belt items, levels and tasks, then single tags,
// photos, dialogs and waiting events. Levels and tasks depend on a name and a transferred belt,
// while the later parts are tried regardless. Outside saving, GetLevelState and SetTaskDone look
// up records by key and append missing ones.
const nstd::string kEmpty;

// The number of pairs, then both numbers of every pair.
bool SerializeBeltItems(VFS::ValueIOStream& s, tesk::vector<BeltItemPair>& items)
{
    int count = static_cast<int>(items.size());
    // On loading, ioInt replaces the count, so its range is checked before it sizes the vector. A
    // count of -1 would otherwise turn into a huge size_t in the Resize below.
    if (s.ioInt(&count, 1) != 1 || count < 0 || count > VFS::kMaxLoadedCount)
        return false;
    if (s.isLoading()) {
        items.clear();
        items.Resize(static_cast<size_t>(count));
    }
    // Saving and loading share this loop, as the vector has its final size by now. Pairs (5, 1)
    // and (7, 3) are stored as 2, then 5 1 and 7 3.
    for (BeltItemPair& pair : items) {
        if (!VFS::SerializeIntPair(s, pair.first, pair.second))
            return false;
    }
    return true;
}

// Returns true even for an empty ID, so such a task does not end the collection.
bool SerializeTask(VFS::IOArchive& ar, TaskRecord& task)
{
    ProfileIO::SerializeTag(ar, "ID", task.ID);
    ProfileIO::SerializeTag(ar, "Done", task.Done);
    return true;
}

bool SerializeLine(VFS::IOArchive& ar, DialogChoiceListRecord::Line& line)
{
    VFS::SerializeAttr(ar, "id", line.id, kEmpty);
    VFS::SerializeAttr(ar, "enable", line.enable, true);
    return true;
}

// Wraps the member function in the free-function form that SerializeRecords is given for its
// items.
bool SerializeChoiceList(VFS::IOArchive& ar, DialogChoiceListRecord& record) { return record.Serialize(ar); }

} // namespace

bool DialogChoiceListRecord::Serialize(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "path", path, kEmpty);
    ProfileIO::SerializeRecords(ar, "Lines", "Line", Lines, SerializeLine);
    return true;
}

LevelState& LocationState::GetLevelState(const nstd::string& levelName)
{
    for (LevelState& level : Levels) {
        if (level.id == levelName)
            return level;
    }
    // Asking for an unknown level therefore changes the state: it adds a record with just the id
    // set and defaults elsewhere.
    Levels.push_back(LevelState(levelName));
    return Levels.back();
}

void LocationState::SetTaskDone(const nstd::string& taskId, bool done)
{
    for (TaskRecord& task : Tasks) {
        if (task.ID == taskId) {
            task.Done = done ? 1 : 0;
            return;
        }
    }
    // An unknown task is recorded even when done is false, with Done stored as 0.
    Tasks.push_back(TaskRecord{taskId, done ? 1 : 0});
}

bool LocationState::Serialize(VFS::IOArchive& ar)
{
    SerializeAttributes(ar);
    bool complete = false;
    // The name is known only after SerializeAttributes, so that call has to come first.
    if (!name.empty()) {
        // When loading, the tag is looked for only if the section has something left. The && chain
        // keeps SerializeBeltItems from running unless the tag was entered.
        const bool beltRead = (ar.isSaving() || !ar.atSectionEnd()) && ar.enterTag("BeltPackItems")
                              && SerializeBeltItems(ar.values(), BeltPackItems);
        if (beltRead) {
            ProfileIO::SerializeRecords(ar, "Levels", "Level", Levels, KeyedStateItem());
            ProfileIO::SerializeRecords(ar, "Tasks", "Task", Tasks, SerializeTask);
            complete = true;
        }
    }
    SerializeTags(ar);
    SerializeWaitingEvents(ar);
    // Set when saving and for incomplete records too, so only the return value tells whether the
    // belt was transferred.
    restored = true;
    return complete;
}

// The last arguments equal the members' initial values in the header, such as true for ShowHUD and
// -1 for OpenedPopupLevel. Keep both in step.
void LocationState::SerializeAttributes(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "name", name, kEmpty);
    VFS::SerializeAttr(ar, "LevelToGo", LevelToGo, kEmpty);
    VFS::SerializeAttr(ar, "HintState", HintState, kEmpty);
    VFS::SerializeAttr(ar, "PreCompleted", PreCompleted, false);
    VFS::SerializeAttr(ar, "OrbIsActive", OrbIsActive, false);
    VFS::SerializeAttr(ar, "ShowHUD", ShowHUD, true);
    VFS::SerializeAttr(ar, "GUIHidingTime", GUIHidingTime, 0.0f);
    VFS::SerializeAttr(ar, "OpenedPopupLevel", OpenedPopupLevel, -1);
    VFS::SerializeAttr(ar, "CurrentLevel", CurrentLevel, 0);
    VFS::SerializeAttr(ar, "LE_MC", LE_MC, true);
    VFS::SerializeAttr(ar, "LE_ShT", LE_ShT, false);
    VFS::SerializeAttr(ar, "LE_Delay", LE_Delay, 0.0f);
    VFS::SerializeAttr(ar, "BeltPackItemBorning", BeltPackItemBorning, kEmpty);
}

// Each tag is read only when an element is left for it.
void LocationState::SerializeTags(VFS::IOArchive& ar)
{
    ProfileIO::SerializeTag(ar, "TutorialDone", TutorialDone);
    ProfileIO::SerializeTag(ar, "HintPercent", HintPercent);
    ProfileIO::SerializeTag(ar, "SkipPuzzlePercent", SkipPuzzlePercent);
    if ((ar.isSaving() || !ar.atSectionEnd()) && ar.enterTag("GUIButtons"))
        VFS::SerializeValue(ar.values(), GUIButtons);
}

void LocationState::SerializeWaitingEvents(VFS::IOArchive& ar)
{
    using ProfileIO::SerializeRecords;
    // One item routine serves the event collections, while photos are plain values and choice
    // lists have their own routine.
    const SavedEvents::Item item;
    ProfileIO::SerializeValues(ar, "Photos", "PhotoPath", Photos);
    SerializeRecords(ar, "LocStates", "LState", LocStates, item);
    SerializeRecords(ar, "DialogChoiceLists", "Dialog", DialogChoiceLists, SerializeChoiceList);
    // Three collections use the item name "Dialog", so only the outer name tells them apart.
    SerializeRecords(ar, "GE_Dialogs", "Dialog", GE_Dialogs, item);
    SerializeRecords(ar, "DialogList", "Dialog", DialogList, item);
    SerializeRecords(ar, "GE_JumpLevels", "JumpLevel", GE_JumpLevels, item);
    SerializeRecords(ar, "GE_TaskLists", "Task", GE_TaskLists, item);
    SerializeRecords(ar, "GE_BeltPackItems", "BeltPackItem", GE_BeltPackItems, item);
    SerializeRecords(ar, "GE_SetSelecteds", "SetSelected", GE_SetSelecteds, item);
}
