// LevelContent: what a level's content file says besides its game objects: scenery,
// container close-ups, hint names, photo and dialog points, level triggers and the
// jigsaw settings.
#pragma once

#include "Events/GameEvents.h"
#include "GAME/ContainerInfo.h"
#include "GAME/ToSGxObj.h"
#include "GameObjects/JigsawPuzzleInfo.h"
#include "Misc/AnimaInfo.h"

#include <set>

// A photo point: the photo task of an object, with the bundle run when it is done.
struct PhotoPoint {
    nstd::string name;  // qualified
    nstd::string path;
    GameEventsPtr bundle;  // none when the photo has no actions
};

class LevelContent {
public:
    // The level-wide reactions, by the name of their element under "Scene".
    enum Trigger {
        kSkipPoint,
        kMouseEnter,
        kMouseLeave,
        kEnter,
        kLeave,
        kOrbOn,
        kOrbOff,
        kTutorialOn,
        kTutorialOff,
        kJigsawPuzzleDone,
        kTriggerCount
    };
    static const char* TriggerName(Trigger trigger);

    // The current child of "Scene" when it is "Hint", "Photos", a trigger or
    // "JigsawPuzzleMode"; false for any other element.
    bool Load(VFS::IOArchive& ar);
    // The current child of "GameObjects" when it is "DialogPoint", "Anima", "PSystem",
    // "SGxObject" or "Container"; false otherwise.
    bool LoadItems(VFS::IOArchive& ar);
    // One item, appended. A non-empty forced name (the game object the item stands in)
    // replaces the item's name; otherwise the name is qualified with the level name.
    void LoadAnima(VFS::IOArchive& ar, const nstd::string& forcedName);
    void LoadSceneItem(VFS::IOArchive& ar, const nstd::string& forcedName);
    void LoadParticleItem(VFS::IOArchive& ar, const nstd::string& forcedName);

    // Runs a trigger's bundle when the level has one.
    void RunTrigger(Trigger trigger) const;
    // Runs, in list order, the bundle of every dialog point of that text id.
    void RunDialogPoints(const nstd::string& textId) const;
    // The bundle of the photo point of that name, or none.
    const GameEvents* PhotoBundle(const nstd::string& name) const;

    tesk::vector<AnimaInfo> animations;
    tesk::vector<ToSGxObjPtr> sceneItems;
    Fendle::TRect<int> levelRect;
    int32_t cursorId = -1;
    bool disableApplyBlinking = false;
    nstd::string levelName;
    nstd::string levelTitle;
    nstd::string levelFolder;  // location folder + level name + "\"
    tesk::vector<ContainerInfoPtr> containers;
    tesk::vector<PhotoPoint> photoPoints;
    std::set<nstd::string> hiddenObjects;  // qualified
    GameEventsPtr triggers[kTriggerCount];
    JigsawPuzzleInfoPtr jigsaw;
    tesk::vector<DialogPointBundle> dialogPoints;

private:
    ActionContext TriggerContext() const;
    void LoadHint(VFS::IOArchive& ar);
    void LoadPhotos(VFS::IOArchive& ar);
    void LoadTrigger(VFS::IOArchive& ar, Trigger trigger);
    void LoadDialogPoint(VFS::IOArchive& ar);
    void PlaceItem(ToSGxObj* item, VFS::IOArchive& ar, const nstd::string& forcedName);
};
