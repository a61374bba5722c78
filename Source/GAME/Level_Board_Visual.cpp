// The level's dark-level mode (its orb mode, the lens and the location's light) and its hint
// points (for the hint search and the tip pointer).
#include "GAME/Level_Board.h"

#include "Game/VisualMode/OrbLight.h"
#include "GameObjects/BLOCKER_OBJ.h"
#include "Hints/Hint.h"

namespace {

constexpr const char* kBeltPrefix = "BeltPack.";

bool IsBeltName(const nstd::string& name)
{
    const nstd::string prefix(kBeltPrefix);
    return name.size() > prefix.size() && nstd::string(name.c_str(), prefix.size()) == prefix;
}

} // namespace

void Level_Board::ReadOrbMode(VFS::IOArchive& ar)
{
    mOrbMode = new OrbMode(this);
    mOrbMode->Load(ar, mContent.levelName, mContent.levelFolder);
    mOrbMode->AttachTo(mSceneGroup.get());
}

void Level_Board::PrepareOrbMode()
{
    if (!mOrbMode)
        return;
    // Released visuals empty the scene group: the front image goes back in.
    mOrbMode->AttachTo(mSceneGroup.get());
    mOrbMode->GetMaskImage();
}

void Level_Board::ReleaseOrbMode()
{
    if (mOrbMode)
        mOrbMode->ResetMask();
}

void Level_Board::UpdateOrbLens()
{
    if (mOrbMode && IsCurrentLevel())
        mOrbMode->SetLensPosition(GetLightPos());
}

void Level_Board::SwitchOrb(bool on)
{
    if (OrbLight* light = mOwner != nullptr ? mOwner->GetOrbLight() : nullptr)
        light->SetOn(on);
    if (!mOrbMode)
        return;
    const bool lens = (mOrbMode->SaveState(GameEvent_VisualMode::kShowFlags).parameter & GameEvent_VisualMode::kBitShow) != 0;
    if (lens == on)
        return;
    mOrbMode->SetLensShown(on);
    mContent.RunTrigger(on ? LevelContent::kOrbOn : LevelContent::kOrbOff);
}

GameEvent_VisualMode Level_Board::GetOrbModeState() const
{
    return mOrbMode ? mOrbMode->SaveState(GameEvent_VisualMode::kShowFlags) : GameEvent_VisualMode();
}

void Level_Board::CollectHintPoints(HintPointList& points, HintSearchContext context)
{
    tesk::vector<GameObject*> blockers;
    for (const GameObjectPtr& object : mObjects)
        if (dynamic_cast<BLOCKER_OBJ*>(object.get()) != nullptr)
            blockers.push_back(object.get());
    HintPointList found;
    for (const GameObjectPtr& object : mObjects) {
        // Each object starts from the search's switches; its close-ups are its own.
        HintSearchContext own = context;
        object->CollectHintPoints(found, blockers, own);
    }
    // Items in the belt are shown where the belt shows them.
    HintPointList beltItems;
    for (const HintPointPtr& point : found) {
        const auto* two = dynamic_cast<const TwoHintPoints*>(point.get());
        if (two == nullptr || !IsBeltName(two->secondName) || mOwner == nullptr)
            continue;
        Fendle::TRect<float> rect;
        if (!mOwner->GetBeltItemRect(nstd::string(two->secondName.c_str() + nstd::string(kBeltPrefix).size()), rect))
            continue;
        HintPointPtr item(new HintPoint);
        item->name = two->secondName;
        item->rect = rect;
        item->kind = HintPoint::kItem;
        item->dontWasteHint = true;
        beltItems.push_back(item);
    }
    HintPointList candidates = found;
    for (const HintPointPtr& item : beltItems)
        candidates.push_back(item);
    for (const HintPointPtr& point : found) {
        point->ResolveLinked(candidates);
        if (point->IsValid())
            points.push_back(point);
    }
}

void Level_Board::RefreshHints(bool show)
{
    HintPointList fresh;
    CollectHintPoints(fresh, HintSearchContext());
    MergeHintPoints(fresh, mKeptHints);
    if (!show || mKeptHints.empty())
        return;
    Dorrin* tips = mOwner != nullptr ? mOwner->GetTipPointer() : nullptr;
    HintPointList urgent = mKeptHints;
    FilterTopPriorityHintPoints(urgent);
    if (tips != nullptr && !urgent.empty())
        tips->Show(urgent.front(), false);
}
