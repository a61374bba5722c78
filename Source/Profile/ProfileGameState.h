// ProfileGameState: a player's progress: game mode, difficulty, where each mode stands in
// its list, the location each mode has in progress, the diary pages and the cut-scenes
// already played.
#pragma once

#include "Profile/LocationState.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

// One diary page the player has, with the positions of its animations.
struct DiaryPageRecord {
    struct Anim {
        nstd::string id;
        float time = 0.0f;
    };

    // True when the page has an id; without one only the id is transferred.
    bool Serialize(VFS::IOArchive& ar);

    nstd::string id;
    tesk::vector<Anim> Animas;
};

class ProfileGameState {
public:
    enum GameMode : int { kModeNone = 0, kModeStory = 1, kModeExtra = 2 };

    ProfileGameState() { ResetAll(); }

    // The game-state part of a profile, tag by tag; a tag is read only when an element is
    // left for it, and nothing here fails the profile.
    void Serialize(VFS::IOArchive& ar);

    // The location record of the current mode for that location: in mode 0 a fresh
    // record every time; in modes 1 and 2 the mode's record, replaced by a fresh one when
    // it belongs to another location; null in any other mode.
    LocationState* GetLocationState(const nstd::string& locationName);
    // The level's record within that location, created when missing; null (and a
    // developer report) when the mode has no location record.
    LevelState* GetLevelState(const nstd::string& locationName, const nstd::string& levelName);

    void SetLocationIndex(int index);
    int GetLocationIndex() const;

    // A restart of that location in the current mode: its record starts fresh, its name
    // leaves the mode's scene list once, the played cut-scenes and the diary are emptied
    // and the guide goes back to its first page. Nothing outside modes 1 and 2.
    void ResetLocation(const nstd::string& locationName);
    void ResetStory();
    void ResetExtra();
    // A new player's progress; the diary pages are left as they are.
    void ResetAll();

    int GameMode = kModeNone;  // not stored
    bool ExtraPlayIsEnabled = false;
    int Difficulty = -1;  // -1 not chosen yet
    bool AutoHideBeltpack = true;
    int GuideListNum = 0;
    int StandartScene = 0;
    tesk::vector<nstd::string> StandartScenes;
    LocationState StandartLocation;
    int ExtraScene = 0;
    tesk::vector<nstd::string> ExtrScenes;
    LocationState ExtraLocation;
    tesk::vector<nstd::string> PlayedParallaxes;
    tesk::vector<DiaryPageRecord> DiaryPages;
};
