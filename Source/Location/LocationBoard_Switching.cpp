// The location board's level switching: jumps with transitions, popups, direct steps.
#include "Location/LocationBoard.h"

#include "GAME/CISpyObjList.h"
#include "Hints/Hint.h"
#include "Game/VisualMode/OrbLight.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/Generator.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

namespace {

// A one-shot interface sound by resource id; nothing when it is not declared.
void PlayGuiSound(const char* id)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    boost::intrusive_ptr<tesk::sound::Sound> sound = resources != nullptr ? resources->GetSoundIfLoaded(id) : nullptr;
    if (!sound)
        return;
    if (tesk::sound::SoundInstance* instance = sound->NewInstance()) {
        instance->Play(0.0f, false);
        tesk::sound::ReleaseInstanceRef(instance);
    }
}

} // namespace

Level_Board* LocationBoard::GetActiveLevel() const
{
    return mCurrent >= 0 && mCurrent < int(mLevels.size()) ? mLevels[size_t(mCurrent)].get() : nullptr;
}

Level_Board* LocationBoard::GetOpenPopupLevel() const
{
    return mOpenPopup >= 0 && mOpenPopup < int(mPopups.size()) ? mPopups[size_t(mOpenPopup)].get() : nullptr;
}

Level_Board* LocationBoard::GetCurrentLevel() const
{
    Level_Board* popup = GetOpenPopupLevel();
    return popup != nullptr ? popup : GetActiveLevel();
}

Level_Board* LocationBoard::FindOrdinary(const nstd::string& name, int* index) const
{
    for (size_t i = 0; i < mLevels.size(); ++i)
        if (mLevels[i]->GetLevelName() == name) {
            if (index != nullptr)
                *index = int(i);
            return mLevels[i].get();
        }
    return nullptr;
}

// A jump is kept only when it names a level of this location.
void LocationBoard::OnEvent(GameEvent_JumpLevel& record)
{
    bool ours = FindOrdinary(record.level_name) != nullptr;
    for (const Level_BoardPtr& popup : mPopups)
        ours = ours || popup->GetLevelName() == record.level_name;
    if (ours)
        mPendingJumps.push_back(record);
}

void LocationBoard::OnJumpLevel(const GameEvent_JumpLevel& record)
{
    GameEvent_JumpLevel copy = record;
    OnEvent(copy);
}

void LocationBoard::DoJump(const GameEvent_JumpLevel& jump)
{
    if (!NoLevelPending())
        return;
    Level_Board* source = GetActiveLevel();
    const nstd::string previousName = source != nullptr ? source->GetLevelName() : nstd::string();
    int targetIndex = -1;
    Level_Board* target = nullptr;
    for (size_t i = 0; i < mLevels.size(); ++i)
        if (mLevels[i].get() != source && mLevels[i]->GetLevelName() == jump.level_name) {
            target = mLevels[i].get();
            targetIndex = int(i);
            break;
        }
    if (GetOpenPopupLevel() == nullptr)
        FinishDialogs(true);
    // Not another ordinary level: a popup command (a plain jump to a popup closes one).
    if (target == nullptr) {
        ShowPopup(jump.level_name, jump.popup);
        return;
    }
    if (Level_Board* popup = GetOpenPopupLevel())
        ShowPopup(popup->GetLevelName(), false);
    // Shared loops go on in the new level; the previous jump's hand-over fades out first.
    tesk::vector<ObjectSound>& handed = mTransition.HandedSounds();
    for (ObjectSound& sound : handed)
        sound.Release();
    handed.clear();
    if (source != nullptr)
        source->HandOverLoopedSounds(target, handed);
    mTransition.Start(source, jump);
    // The transition still shows the level left: it keeps its visual modes until the end.
    if (source != nullptr)
        source->SetLeftByJump(true);
    HideLevel(source, true);
    mCurrent = targetIndex;
    ShowLevel(target, source, true);
    UpdatePanelForLevel(previousName);
}

void LocationBoard::ShowLevel(Level_Board* level, Level_Board* previous, bool runTrigger)
{
    if (level == nullptr)
        return;
    if (!HasWidget(level))
        AddWidget(level);
    UpdateHudForLevel(*level);
    level->SetActive(true, runTrigger);
    if (mOwner != nullptr) {
        const TVector2<float> mouse = mOwner->GetMousePos();
        if (level->Contains(int(mouse.x), int(mouse.y)))
            level->SetMouseInside(true);
    }
    SetPhotoNeeded(!level->GetPhotoPath().empty());
    // The light goes out when a level that shows its front image through it is left for
    // one that does not; the new level takes the light's state.
    if (OrbLight* light = GetOrbLight(); light != nullptr && previous != nullptr) {
        const int32_t frontImage = GameEvent_VisualMode::kBitFrontImage;
        if ((previous->GetOrbModeState().parameter & frontImage) != 0 &&
            (level->GetOrbModeState().parameter & frontImage) == 0)
            light->SetOn(false);
        level->SwitchOrb(light->IsOn());
    }
    Ovek::GenerateEvent(GameEvent_SetDeselect{});
    mMusic.SelectList(level->Desc().ambient_list);
}

void LocationBoard::HideLevel(Level_Board* level, bool runTrigger)
{
    if (level == nullptr)
        return;
    // The parent may hold the last reference but for the list's.
    Level_BoardPtr keep(level);
    if (HasWidget(level))
        RemoveWidget(level);
    level->SetActive(false, runTrigger);
    level->SetMouseInside(false);
    Ovek::GenerateEvent(GameEvent_SetDeselect{});
}

void LocationBoard::ShowPopup(const nstd::string& name, bool open)
{
    if (mPopups.empty() || !NoLevelPending() || mTransition.IsRunning())
        return;
    Level_Board* shown = GetActiveLevel();
    const nstd::string activeName = shown != nullptr ? shown->GetLevelName() : nstd::string();
    if (open) {
        int found = -1;
        for (size_t i = 0; i < mPopups.size(); ++i)
            if (mPopups[i]->GetLevelName() == name) {
                found = int(i);
                break;
            }
        if (found >= 0) {
            if (found == mOpenPopup)
                return;
            if (Level_Board* other = GetOpenPopupLevel(); other != nullptr && HasWidget(other))
                other->SetPopupFade(false);
            mOpenPopup = found;
            Level_Board* popup = mPopups[size_t(found)].get();
            // A tip shown on the level would stand still over a puzzle popup, whose play
            // updates no pointer: it goes as the popup opens.
            if (Dorrin* tips = GetTipPointer())
                tips->Reset();
            // A popup whose closing fade still runs is still a child: it simply stays.
            if (!HasWidget(popup)) {
                PlayGuiSound("SOUND_GUI_POPUP_LEVEL_OPEN");
                AddWidget(popup);
                popup->SetActive(true, true);
            }
        }
    } else if (Level_Board* popup = GetOpenPopupLevel()) {
        PlayGuiSound("SOUND_GUI_POPUP_LEVEL_CLOSE");
        popup->SetPopupFade(false);
        mOpenPopup = -1;
    }
    if (!name.empty()) {
        if (Level_Board* level = GetCurrentLevel())
            UpdateHudForLevel(*level);
        UpdatePanelForLevel(activeName);
    }
}

void LocationBoard::UpdatePanelForLevel(const nstd::string& previousName)
{
    Level_Board* level = GetCurrentLevel();
    if (level == nullptr || mOwner == nullptr)
        return;
    mOwner->SetHudISpyLevel(level->Desc().i_spy);
    // The sliding panel: out with the find list's way back, else back in with the level left.
    // A list with nothing left to find keeps it in, so that it does not cover the belt.
    const CISpyObjList* list = level->GetFindList();
    nstd::string name = list != nullptr ? list->GetBackToLevel() : nstd::string();
    if (name.empty())
        name = previousName;
    if (name.empty())
        return;
    mPanelListed = list != nullptr && !list->IsDone();
    mOwner->SetSlidingPanelContent(mPanelListed, name);
}

void LocationBoard::WithdrawDonePanel()
{
    if (!mPanelListed || mOwner == nullptr)
        return;
    const Level_Board* level = GetCurrentLevel();
    const CISpyObjList* list = level != nullptr ? level->GetFindList() : nullptr;
    if (list == nullptr || !list->IsDone())
        return;
    mPanelListed = false;
    mOwner->SetSlidingPanelContent(false, nstd::string());
}

void LocationBoard::StepLevel(bool forward)
{
    if (!NoLevelPending() || mTransition.IsRunning() || mLevels.empty())
        return;
    Level_Board* shown = GetActiveLevel();
    const nstd::string previousName = shown != nullptr ? shown->GetLevelName() : nstd::string();
    ShowPopup(nstd::string(), false);
    int next;
    if (forward)
        next = mCurrent + 1 >= int(mLevels.size()) ? 0 : mCurrent + 1;
    else
        next = mCurrent <= 0 ? int(mLevels.size()) - 1 : mCurrent - 1;
    HideLevel(shown, true);
    mCurrent = next;
    ShowLevel(GetActiveLevel(), shown, true);
    FinishDialogs(true);
    UpdatePanelForLevel(previousName);
    CloseTutorial();
}

void LocationBoard::ShowLevelByName(const nstd::string& name)
{
    Level_Board* shown = GetActiveLevel();
    int index = -1;
    if (shown == nullptr || FindOrdinary(name, &index) == nullptr)
        return;
    HideLevel(shown, true);
    mCurrent = index;
    ShowLevel(GetActiveLevel(), shown, true);
}
