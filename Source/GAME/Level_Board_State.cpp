// Level boards in the saved game: the level's record in the current player's profile,
// written from the board and its objects and applied back after loading.
#include "GAME/Level_Board.h"

#include "GAME/CISpyObjList.h"
#include "Profile/LevelState.h"
#include "Profile/ProfileManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The object each record belongs to: the object of the record's id (in level order, so
// two objects of one name take their records in turn); a record without an id goes by
// its place in the list. Records of objects the level no longer has find none.
tesk::vector<GameObject*> MatchRecords(const tesk::vector<ObjectState>& records,
                                       const tesk::vector<GameObjectPtr>& objects)
{
    tesk::vector<GameObject*> matched(records.size(), nullptr);
    tesk::vector<bool> taken(objects.size(), false);
    for (size_t r = 0; r < records.size(); ++r) {
        const ObjectState& record = records[r];
        if (record.id.empty()) {
            if (r < objects.size() && !taken[r]) {
                taken[r] = true;
                matched[r] = objects[r].get();
            }
            continue;
        }
        for (size_t o = 0; o < objects.size(); ++o) {
            if (!taken[o] && objects[o]->GetLocalName() == record.id) {
                taken[o] = true;
                matched[r] = objects[o].get();
                break;
            }
        }
    }
    return matched;
}

} // namespace

void Level_Board::SaveState(bool finish)
{
    mSelection->DropCarried();
    LevelState* record = SavedRecord(true);
    if (record == nullptr)
        return;
    if (mDestroyed && finish) {
        *record = LevelState(mContent.levelName);
        record->completed = true;
        return;
    }
    if (finish)
        RemoveDeadObjects();
    if (mOrbMode) {
        // The orb mode's show flags and its lens, replayed when the level is rebuilt.
        record->VisualMode.clear();
        record->VisualMode.push_back(mOrbMode->SaveState(1));
        record->VisualMode.push_back(mOrbMode->SaveState(4));
    }
    if (mFindList)
        record->SpyList.clear();
    record->PuzzleSkiped = mPuzzle.skipped;
    record->PuzzleFillProgress = std::isfinite(mPuzzle.fillProgress) ? static_cast<int>(mPuzzle.fillProgress) : 0;
    record->PuzzleButtonAdded = mPuzzle.skipButtonAdded;
    record->PuzzleMode = mPuzzle.mode;
    record->AutoCollectInProgress = mPuzzle.autoCollecting;
    record->PhotoId = mPendingPhoto;
    record->DeletedObjs = mDeletedObjects;
    record->Objs.clear();
    record->Objs.Resize(mObjects.size());
    for (size_t i = 0; i < mObjects.size(); ++i)
        mObjects[i]->SaveState(record->Objs[i]);
    record->GE_SkipPoints = mDelayedSkipPoints;
    record->GE_Containers = mDelayedContainers;
    if (mFindList)
        mFindList->Save(*record);
}

void Level_Board::RestoreState(const LevelState& record)
{
    if (mOrbMode) {
        for (const GameEvent_VisualMode& mode : record.VisualMode)
            mOrbMode->RestoreState(mode);
    }
    mPuzzle.skipped = record.PuzzleSkiped;
    mPuzzle.fillProgress = static_cast<float>(record.PuzzleFillProgress);
    mPuzzle.mode = record.PuzzleMode;
    mPuzzle.skipButtonAdded = record.PuzzleButtonAdded;
    mPendingPhoto = record.PhotoId;
    mPuzzle.autoCollecting = record.AutoCollectInProgress;
    for (const GameObjectPtr& object : mObjects)
        object->ResetToFirstState();
    if (mDesc.i_spy && !mFindList) {
        mFindList = std::make_unique<CISpyObjList>();
        tesk::CollectNames collect(mNames);
        mFindList->Load(this, mContent.levelFolder);
    }
    if (mFindList)
        mFindList->SetSavedGroups(record.SpyList);
    if (mDesc.popup)
        CreatePopupCloseButton();
    const tesk::vector<GameObject*> owners = MatchRecords(record.Objs, mObjects);
    for (size_t r = 0; r < owners.size(); ++r) {
        if (owners[r] != nullptr)
            owners[r]->RestoreState(record.Objs[r]);
    }
    mDeletedObjects = record.DeletedObjs;
    mSelection->RestoreCarried();
    for (const GameEvent_SkipPoint& skip : record.GE_SkipPoints)
        mDelayedSkipPoints.push_back(skip);
    for (const GameEvent_Container& container : record.GE_Containers)
        mDelayedContainers.push_back(container);
    if (mPuzzle.skipped)
        PassSkipPoint(false);
}

void Level_Board::RemoveDeadObjects()
{
    // No object kind reports itself dead; the level stays as it is unless one does.
    for (size_t i = mObjects.size(); i-- > 0;) {
        if (!mObjects[i]->IsDead())
            continue;
        mDeletedObjects.push_back(mObjects[i]->GetLocalName());
        if (mFindList)
            mFindList->MarkFound(*mObjects[i]);
        mSelection->RemoveObject(mObjects[i]->GetName());
        mObjects.erase(mObjects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

const StringTable* Level_Board::GetLocationStrings() const
{
    return mOwner != nullptr ? mOwner->GetStringTable() : nullptr;
}
