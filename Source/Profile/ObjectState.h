// ObjectState: the saved state of one game object of a level: its state, place, look,
// animation handles, applied items, links, jigsaw and key data and its waiting events.
#pragma once

#include "Profile/SavedEvents.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

class ObjectState {
public:
    // Back to state 0, no drag progress, not static, no turn, scale 1, full colour, no link
    // delay, key closed; names, position and lists stay.
    void Reset();

    // The record in its saved form; true when it has an id (non-empty when writing,
    // present when reading). Without one only the leading attributes are transferred.
    bool Serialize(VFS::IOArchive& ar);

    nstd::string id;
    int state = 0;
    float drag_progress = 0.0f;
    tesk::vector<GameAnimaRecord> Animas;
    tesk::vector<nstd::string> AppliedObjs;
    tesk::vector<nstd::string> ME_AppliedObjs;
    tesk::vector<nstd::string> JigsawPuzzleObjs;
    tesk::vector<NeighbourRecord> Neighboors;
    bool isStatic = false;  // "static"
    bool save_pos = false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;  // depth
    float angle = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int colorR = 255;
    int colorG = 255;
    int colorB = 255;
    int colorA = 255;
    float LinkDelay = 0.0f;
    tesk::vector<LinkRecord> Links;
    tesk::vector<GameEvent_ChangeState> GE_ChangeStates;
    tesk::vector<GameEvent_setDone> GE_SetDones;
    tesk::vector<AnimaAction> GE_Animas;
    tesk::vector<GameEvent_Decapture> GE_Decaptures;
    tesk::vector<SoundAction> DelayedSounds;
    tesk::vector<SoundAction> LoopedSounds;
    nstd::string CapturedObjName;
    bool KeyIsOpened = false;
    tesk::vector<int> KeyCircles;

private:
    void SerializeLook(VFS::IOArchive& ar);
    void SaveSections(VFS::IOArchive& ar);
    bool ReadSection(VFS::IOArchive& ar, const nstd::string& name);
};
