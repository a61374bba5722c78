// LocationState: the saved state of the location a game mode has in progress: the open
// level, the heads-up display and its charges, tasks, photos, belt, dialogs, the levels
// and every game event still waiting for its delay.
#pragma once

#include "Profile/LevelState.h"
#include "Profile/SavedEvents.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

// The enable flags of a dialog's answer lines.
struct DialogChoiceListRecord {
    struct Line {
        nstd::string id;
        bool enable = true;
    };

    bool Serialize(VFS::IOArchive& ar);

    nstd::string path;
    tesk::vector<Line> Lines;
};

// One task of the task list and whether it is done.
struct TaskRecord {
    nstd::string ID;
    int Done = 0;
};

// One item of the inventory belt as the belt stores it: its number and its value.
struct BeltItemPair {
    int first = 0;
    int second = 0;
};

class LocationState {
public:
    LocationState() = default;
    explicit LocationState(const nstd::string& locationName) : name(locationName) {}

    // The record in its saved form; afterwards restored is true. True only when the
    // record has a name and its belt items were transferred.
    bool Serialize(VFS::IOArchive& ar);
    // The level's record, appended when missing; valid until Levels changes size.
    LevelState& GetLevelState(const nstd::string& levelName);
    void SetTaskDone(const nstd::string& taskId, bool done);

    bool TutorialDone = false;
    // False until the record has passed through its serializer: the location then
    // starts without saved state.
    bool restored = false;
    bool OrbIsActive = false;
    bool ShowHUD = true;
    float GUIHidingTime = 0.0f;
    int CurrentLevel = 0;
    nstd::string name;
    nstd::string LevelToGo;
    nstd::string HintState;
    unsigned HintPercent = 100;
    unsigned SkipPuzzlePercent = 0;
    tesk::vector<nstd::string> Photos;
    tesk::vector<char> GUIButtons;  // one hidden flag (0 or 1) per heads-up display button
    tesk::vector<LevelState> Levels;
    tesk::vector<TaskRecord> Tasks;
    tesk::vector<GameEvent_Dialog> GE_Dialogs;
    tesk::vector<GameEvent_Dialog> DialogList;
    tesk::vector<DialogChoiceListRecord> DialogChoiceLists;
    tesk::vector<GameEvent_JumpLevel> GE_JumpLevels;
    tesk::vector<GameEvent_SetSelected> GE_SetSelecteds;
    tesk::vector<GameEvent_TaskList> GE_TaskLists;
    tesk::vector<GameEvent_BeltPack> GE_BeltPackItems;
    tesk::vector<BeltItemPair> BeltPackItems;
    tesk::vector<GameEvent_LocationChageState> LocStates;
    bool PreCompleted = false;
    float LE_Delay = 0.0f;
    bool LE_MC = true;
    bool LE_ShT = false;
    int OpenedPopupLevel = -1;
    nstd::string BeltPackItemBorning;

private:
    void SerializeAttributes(VFS::IOArchive& ar);
    void SerializeTags(VFS::IOArchive& ar);
    void SerializeWaitingEvents(VFS::IOArchive& ar);
};
