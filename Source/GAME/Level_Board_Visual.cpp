// The level's dark-level mode (its orb mode, the lens and the location's light) and its hint
// points (for the hint search and the tip pointer).
#include "GAME/Level_Board.h"

#include "Events/QualifyName.h"
#include "Game/VisualMode/OrbLight.h"
#include "GameObjects/BLOCKER_OBJ.h"

#include <algorithm>

namespace {

constexpr const char* kBeltPrefix = "BeltPack.";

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

// The lens of an ordinary level on screen follows the light, also under an open popup.
void Level_Board::UpdateOrbLens()
{
    if (mOrbMode && !mDesc.popup && mParent != nullptr)
        mOrbMode->SetLensPosition(GetLightPos());
}

// While a transition runs it draws the light itself, over both levels.
void Level_Board::DrawOrbLight(Fendle::Graphics& g)
{
    if (mDesc.popup || mOwner == nullptr || mOwner->IsTransitionRunning())
        return;
    if (OrbLight* light = mOwner->GetOrbLight(); light != nullptr && light->IsOn())
        drawScene(g, &light->Group());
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
    // What may hide an object from the hint: the level's hidden objects that are enabled.
    tesk::vector<GameObject*> covering;
    for (const GameObjectPtr& object : mObjects)
        if (object->IsEnabled() && mContent.hiddenObjects.count(object->GetName()) != 0)
            covering.push_back(object.get());
    HintPointList found;
    for (const GameObjectPtr& object : mObjects) {
        // Each object starts from the search's switches; its close-ups are its own.
        HintSearchContext own = context;
        object->CollectHintPoints(found, covering, own);
    }
    // A popup's objects stand in its frame.
    if (mDesc.popup) {
        for (const HintPointPtr& point : found) {
            point->rect.mX += static_cast<float>(mContent.levelRect.mX);
            point->rect.mY += static_cast<float>(mContent.levelRect.mY);
        }
    }
    // The belt's items keep their place on the screen. A plain item point only serves as
    // the start of a two-point target; an item the search names is a target of its own.
    if (mOwner != nullptr) {
        for (const LevelBoardOwner::BeltSpot& spot : mOwner->GetBeltSpots()) {
            const nstd::string name = nstd::string(kBeltPrefix) + spot.id;
            const Fendle::TRect<float> rect(float(static_cast<int>(spot.x)), float(static_cast<int>(spot.y)),
                                            float(spot.size), float(spot.size));
            auto add = [&](int32_t kind) {
                HintPointPtr item(new HintPoint);
                item->name = name;
                item->rect = rect;
                item->kind = kind;
                item->cursor = 0;
                item->dontWasteHint = true;
                found.push_back(item);
            };
            if (context.itemPoints)
                add(HintPoint::kObject);
            if (context.namedPoints && context.objectNames.count(name) != 0)
                add(HintPoint::kNamed);
        }
    }
    for (const HintPointPtr& point : found)
        point->ResolveLinked(found);
    // Points that cannot be shown go: swapped with the last, which is tested next.
    for (size_t i = 0; i < found.size();) {
        if (found[i]->IsValid()) {
            ++i;
            continue;
        }
        found[i] = found.back();
        found.pop_back();
    }
    for (const HintPointPtr& point : found)
        points.push_back(point);
}

void Level_Board::CloseOtherContainers(const tesk::vector<nstd::string>& names)
{
    // Copies: taking one away changes the children.
    const tesk::vector<ContainerPtr> containers = mContainers;
    for (const ContainerPtr& container : containers)
        if (container && HasWidget(container.get()) &&
            std::find(names.begin(), names.end(), container->GetName()) == names.end())
            RemoveWidget(container.get());
}

void Level_Board::GatherHintPoints(HintPointList& points)
{
    HintSearchContext context;
    if (mOwner != nullptr) {
        for (const auto& list : {mOwner->GetOrdinaryLevels(), mOwner->GetPopupLevels()})
            for (Level_Board* level : list)
                if (level != nullptr && !level->Puzzle().mode)
                    context.levelNames.insert(level->GetLevelName());
        nstd::string stateLevel;
        tesk::vector<nstd::string> stateObjects;
        if (mOwner->GetHintState(stateLevel, stateObjects) && stateLevel == GetLevelName()) {
            for (nstd::string name : stateObjects) {
                QualifyName(name, GetLevelName());
                context.objectNames.insert(name);
            }
        }
    }
    HintPointList found;
    CollectHintPoints(found, context);
    // By kind, highest first; equal kinds keep their order.
    std::stable_sort(found.begin(), found.end(),
                     [](const HintPointPtr& a, const HintPointPtr& b) { return a->kind > b->kind; });
    for (const HintPointPtr& point : found)
        points.push_back(point);
}

void Level_Board::RefreshHints(bool updateOnly)
{
    if (mFindList)
        return;
    HintPointList fresh;
    GatherHintPoints(fresh);
    ++mHintGatherings;
    MergeHintPoints(fresh, mKeptHints);
    if (updateOnly || mKeptHints.empty())
        return;
    HintPointList candidates = mKeptHints;
    FilterTopPriorityHintPoints(candidates);
    if (candidates.empty())
        return;
    const HintPointPtr chosen = candidates.front();
    tesk::vector<nstd::string> names;
    chosen->CollectNames(names);
    // An open close-up the point does not lead through keeps the tip away.
    for (const ContainerPtr& container : mContainers) {
        if (!container || !HasWidget(container.get()))
            continue;
        if (names.empty() || std::find(names.begin(), names.end(), container->GetName()) == names.end())
            return;
    }
    if (candidates.size() >= 2) {
        // Points on one spot take turns: the chosen one goes behind the others of its spot.
        const Fendle::TRect<float> spot = chosen->rect;
        HintPointList sameSpot;
        for (const HintPointPtr& point : candidates)
            if (point->rect.mX == spot.mX && point->rect.mY == spot.mY && point->rect.mWidth == spot.mWidth &&
                point->rect.mHeight == spot.mHeight)
                sameSpot.push_back(point);
        std::rotate(sameSpot.begin(), sameSpot.begin() + 1, sameSpot.end());
        HintPointList others;
        for (const HintPointPtr& point : mKeptHints) {
            const bool turning = std::any_of(sameSpot.begin(), sameSpot.end(),
                                             [&](const HintPointPtr& turn) { return turn->name == point->name; });
            if (!turning)
                others.push_back(point);
        }
        for (const HintPointPtr& point : sameSpot)
            others.push_back(point);
        mKeptHints.swap(others);
    }
    chosen->delay = 0.0f;
    if (mOwner != nullptr)
        mOwner->ShowTip(chosen);
}
