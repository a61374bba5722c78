// Readers of the action elements of level content: one per record, each reading the
// attributes of the element the archive stands on.
#pragma once

#include "Events/GameEventRecords.h"

namespace VFS {
class IOArchive;
}

// One "Animation" child of a reaction block: a command for one of the object's animations.
struct AnimaAction {
    nstd::string id;
    float delay = 0.0f;
    bool has_play_rate = false;
    float play_rate = 1.0f;
    bool has_time = false;
    float time = -1.0f;
    nstd::string state = "stop";  // "play" or "stop"
};

// The three texts every action is read with: the name an element without "obj_name"
// addresses, the prefix that qualifies object names (the level name) and the folder
// that dialog paths are relative to (the level folder, ending in a separator).
struct ActionContext {
    nstd::string defaultObjectName;
    nstd::string levelPrefix;
    nstd::string dialogFolder;
};

// Each reader fills the record's fields from the attributes present; absent ones keep
// the record's defaults. They return true, except "SetContainer" without a readable
// "open" and "Animation" without a valid "state" (a content error each); the caller
// keeps the record either way. Qualification and the other finishing steps are the
// dispatcher's (GameEvents::LoadAction).
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_LocationChageState& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_ChangeState& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_setDone& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Container& record, const ActionContext& context);
// "Jump"; "JumpPopup" reads the same and then its "do" (ReadJumpPopup).
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_JumpLevel& record, const ActionContext& context);
bool ReadJumpPopup(VFS::IOArchive& ar, GameEvent_JumpLevel& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_BeltPack& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Dialog& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_DialogChoiceList& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_MM& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_TaskList& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_HintState& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SkipPoint& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SetPuzzleMode& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_setPhoto& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_setDiaryState& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Decapture& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SetSelected& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_SetDeselect& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_VisualMode& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_CursorMode& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_ShowHUD& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_HideGUIButton& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_ShowSGxObj& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_Destroy& record, const ActionContext& context);
// Attributes absent from the element keep the values the record already holds, so a
// later "LocationExit" of a bundle changes only what it names.
bool ReadActionRecord(VFS::IOArchive& ar, GameEvent_LocationExit& record, const ActionContext& context);
bool ReadActionRecord(VFS::IOArchive& ar, AnimaAction& record, const ActionContext& context);

// A content path below a folder: folder + the relative path with "\" separators, when
// the relative path is contained (no absolute path, drive, "..", empty component or
// control character). An empty relative path gives the folder itself. False, and out
// untouched, for a path that would leave the folder.
bool JoinContentPath(const nstd::string& folder, const nstd::string& relative, nstd::string& out);
