// GameObjectOwner: what a game object needs of the level that owns it; ObjectSounds: what
// it needs of its sound set; GameObjectCloseUp: of the close-up it lies in.
#pragma once

#include "Events/SoundAction.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <memory>

class GameObject;
class GameObj_SelectionManager;
class JigsawPuzzleInfo;
class StringTable;

// The sounds of one object: the level's sound set implements it.
class ObjectSounds {
public:
    virtual ~ObjectSounds() = default;
    // Loads the action's sound once.
    virtual void Register(const SoundAction& sound) = 0;
    // Audible: queued to play after its delay. Not audible: looped sounds are only
    // remembered, a stop forgets the remembered ones of its path.
    virtual void Play(const SoundAction& sound, bool audible) = 0;
    virtual void Update(float dt) = 0;
    // Releases every player.
    virtual void Reset() = 0;
    // The saved state of the set: the sounds still waiting for their delay and the looped
    // sounds it remembers.
    virtual void SaveSounds(tesk::vector<SoundAction>&, tesk::vector<SoundAction>&) const {}
    virtual void RestoreSounds(const tesk::vector<SoundAction>&, const tesk::vector<SoundAction>&) {}
};

// The close-up (container) a game object lies in.
class GameObjectCloseUp {
public:
    virtual ~GameObjectCloseUp() = default;
    // One of its objects finished: it closes once all are.
    virtual void ObjectDone(GameObject& object) = 0;
    // Its left edge on the screen (sound pan of the objects inside).
    virtual int32_t GetLeft() const = 0;
    // Its top edge on the screen.
    virtual int32_t GetTop() const = 0;
    virtual bool IsOpen() const = 0;
    virtual const nstd::string& GetName() const = 0;
    // The object whose "MouseUp" opens it, or null.
    virtual GameObject* GetOpener() const = 0;
    // Taking an object out of it closes it (its description's "close").
    virtual bool ClosesOnTake() const { return true; }
};

// The level board implements it; objects keep a plain pointer (the level outlives them).
class GameObjectOwner {
public:
    virtual ~GameObjectOwner() = default;
    virtual const nstd::string& GetLevelName() const = 0;
    // Ends with a separator.
    virtual const nstd::string& GetLevelFolder() const = 0;
    // The level's "disable_apply_blinking" of its "GameObjects" element.
    virtual bool GetDisableApplyBlinking() const = 0;
    // One of the level's close-ups is shown.
    virtual bool HasOpenContainer() const = 0;
    // The location is being restored from the saved game: reactions run nothing.
    virtual bool IsRestoringLocation() const = 0;
    // A new sound set for one of its objects (null: the object plays no sounds).
    virtual std::unique_ptr<ObjectSounds> MakeObjectSounds() = 0;
    // Developer mode: the object-control overlay for the object at the point.
    virtual void OpenDevelopObjectControl(GameObject& object, float x, float y) = 0;

    // What the object kinds need beyond the plain object; a level without them answers
    // with nothing.
    // The router of the level's objects.
    virtual GameObj_SelectionManager* GetSelectionManager() { return nullptr; }
    // The level's jigsaw puzzle, shared by its pieces.
    virtual JigsawPuzzleInfo* GetJigsawPuzzleInfo() const { return nullptr; }
    // The skipped puzzle assembles itself ("AutoCollectInProgress").
    virtual bool IsAutoCollectInProgress() const { return false; }
    virtual void SetAutoCollectInProgress(bool) {}
    // Runs the level's "JigsawPuzzleDone" bundle.
    virtual void RunJigsawPuzzleDone() {}
    // The location's string table (texts of the held pictures), or null.
    virtual const StringTable* GetLocationStrings() const { return nullptr; }
};
