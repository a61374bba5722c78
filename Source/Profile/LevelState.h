// LevelState: the saved state of one level of a location: its flags, puzzle progress,
// saved objects, removed objects and containers, find-list groups and waiting events.
#pragma once

#include "Profile/ObjectState.h"
#include "Profile/SavedEvents.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

class LevelState {
public:
    LevelState() = default;
    explicit LevelState(const nstd::string& levelId) : id(levelId) {}

    // The record in its saved form; true when it has an id. Without one only the leading
    // attributes are transferred.
    bool Serialize(VFS::IOArchive& ar);
    // Records a destroyed container once.
    void AddDestroyedContainer(const nstd::string& containerName);

    nstd::string id;
    tesk::vector<GameEvent_VisualMode> VisualMode;
    tesk::vector<GameEvent_SkipPoint> GE_SkipPoints;
    tesk::vector<GameEvent_Container> GE_Containers;
    nstd::string PhotoId;
    bool completed = false;
    bool PuzzleSkiped = false;
    bool PuzzleMode = false;
    bool PuzzleButtonAdded = false;
    bool AutoCollectInProgress = false;
    int PuzzleFillProgress = 0;
    tesk::vector<ObjectState> Objs;
    tesk::vector<nstd::string> DeletedObjs;
    tesk::vector<nstd::string> DestroyConts;
    tesk::vector<nstd::string> SpyList;

private:
    void SaveSections(VFS::IOArchive& ar);
    bool ReadSection(VFS::IOArchive& ar, const nstd::string& name);
};

// The item routine of the "Objs" and "Levels" collections. A record without an id is
// kept with its leading attributes and does not end the collection: the records after
// it are transferred as well.
struct KeyedStateItem {
    template <class T>
    bool operator()(VFS::IOArchive& ar, T& record) const
    {
        record.Serialize(ar);
        return true;
    }
};
