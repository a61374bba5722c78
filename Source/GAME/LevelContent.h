// LevelContent: what a level's content file says besides its game objects: scenery,
// container close-ups, hint names, photo and dialog points, level triggers and the
// jigsaw settings.
#pragma once

#include "GAME/AnimaInfo.h"
#include "GAME/ContainerInfo.h"
#include "GAME/GameEvents.h"
#include "GAME/ToSGxObj.h"

#include <set>

// The jigsaw puzzle of a level ("JigsawPuzzleMode").
class JigsawPuzzleInfo : public Ovek::GCRefable {
public:
    // Reads the element; a missing or wrong "delta", "speed", "auto_solve_obj_pos" or
    // "rect" is a content error that ends the game (the reading goes on to the end).
    bool Load(VFS::IOArchive& ar, const nstd::string& levelName);

    int32_t pieceCount = 0;  // counted by the level's jigsaw pieces as they are made
    int32_t delta = 0;
    int32_t speed = 0;
    nstd::string auto_solve_obj_name;  // qualified
    Vector3 auto_solve_obj_pos;
    Fendle::TRect<int> rect;  // top-left corner and size (given by its centre)
    bool rotation = false;    // "type" is "rotation"

    // Play state that the pieces of this one puzzle share: the mouse moved the pressed
    // piece of a rotation puzzle; the pieces that arrived while the puzzle assembles itself.
    bool moved = false;
    int32_t arrived = 0;
};

using JigsawPuzzleInfoPtr = boost::intrusive_ptr<JigsawPuzzleInfo>;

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
