// The location board: building the levels, the frame, clicks, penalty, wrong-click
// dialogs, the tutorial question, saving and restoring.
#include "Location/LocationBoard.h"

#include "GAME/CISpyObjList.h"

#include <map>

#include "Events/ContentError.h"
#include "Events/GameHost.h"
#include "GAME/Level_Cursor.h"
#include "GAME/LocationLoadProgress.h"
#include "Game/VisualMode/OrbLight.h"
#include "Gui/GuiWidget.h"
#include "Gui/ListLayout.h"
#include "Hints/Hint.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameStructure.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/MP.h"
#include "tesk/core/Random.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppProps.h"
#include "tesk/thread/TeskThread.h"

namespace {

// The application property as a boolean; false when absent or of another type.
bool PropertyIsTrue(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && props->GetBool(key, false);
}

// The shared progress record: steps announced, steps done, and the loading screen's stop.
void AddTotal(LocationLoadProgress& progress, int steps) { progress.total += steps; }
void Step(LocationLoadProgress& progress) { ++progress.done; }
bool ShouldStop(const LocationLoadProgress& progress) { return progress.stop.load(); }

// The developer's automatic hint fires this often, in seconds.
constexpr float kAutoHintPeriod = 1.2f;

const LocationDesc* FindDescription(const nstd::string& name)
{
    GameHost* app = GetGameHost();
    const LocationDesc* found = app != nullptr ? app->Structure().FindLocation(name) : nullptr;
    if (found == nullptr)
        ReportContentError(StrFormat("Location \"%s\" has no description", name.c_str()));
    return found;
}

} // namespace

LocationBoard::LocationBoard(LocationBoardOwner* owner, const nstd::string& name, LocationLoadProgress& progress)
    : LocationBoard(owner, FindDescription(name), progress)
{
}

LocationBoard::LocationBoard(LocationBoardOwner* screen, const LocationDesc* description, LocationLoadProgress& progress)
    : locationHint(nstd::string("locations/") + (description != nullptr ? description->name : nstd::string())),
      owner(screen),
      desc(description),
      locationName(description != nullptr ? description->name : nstd::string())
{
    Build(progress);
}

LocationBoard::~LocationBoard()
{
    if (levelsList && levelsList->mManager != nullptr)
        HideLevelsList();
    CloseTutorial();
    for (tesk::vector<Level_BoardPtr>* list : {&levels, &popups})
        for (const Level_BoardPtr& level : *list)
            if (HasWidget(level.get()))
                RemoveWidget(level.get());
}

// ---- Building ----

void LocationBoard::Build(LocationLoadProgress& progress)
{
    Resize(0, 0, TransitionLevel::kScreenWidth, TransitionLevel::kScreenHeight);
    hints = std::make_unique<LocationHints>(*this);
    if (PropertyIsTrue("UsePenalty"))
        penalty = new Penalty();
    AddTotal(progress, 3);
    transition.SetOwner(this);
    if (owner != nullptr)
        photo = owner->MakePhoto(locationName);
    Ovek::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_PlayAwardMusic>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0);
    Ovek::Generator<GE_DefApplyWrongClick>::Instance().Subscribe(this, 0);
    if (desc == nullptr)
        return;
    // Only a developer may run a location without its music.
    const bool noMusic = tesk::gDeveloperMode && (PropertyIsTrue("DontLoadMusics") || PropertyIsTrue("NoSoundNeeded"));
    if (!noMusic)
        music.Setup(desc->amb_music, desc->awardt_music, desc->amb_start_delay, desc->amb_pause, desc->ambientLists);
    Step(progress);
    if (ShouldStop(progress))
        return;
    if (LocationState* record = SavedRecord())
        current = record->CurrentLevel;
    if (!BuildLevels(progress))
        return;
    if (GameHost* app = GetGameHost(); app != nullptr && !app->LevelName().empty())
        FindOrdinary(app->LevelName(), &current);
    if (current < 0 || current >= int(levels.size()))
        current = 0;
    if (!LinkLevels(progress))
        return;
    LoadWrongClickDialogs();
    Step(progress);
    // The tips wait longer in later locations, and longer on the advanced difficulty.
    ProfileManager* profiles = GetProfileManager();
    const int difficulty = profiles != nullptr ? profiles->GetCurrentProfile().gameState.Difficulty : 0;
    hints->SetTipTimes(Settings::ForLocation(gSettings.FirstTipTime, gSettings.TipTimeStep, difficulty, desc->index),
                       Settings::ForLocation(gSettings.TipTime, gSettings.TipTimeStep, difficulty, desc->index));
}

bool LocationBoard::BuildLevels(LocationLoadProgress& progress)
{
    ProfileManager* profiles = GetProfileManager();
    for (const LevelDesc& level : desc->levels) {
        // A completed level is never built again.
        if (profiles == nullptr || !profiles->IsLevelCompleted(locationName, level.path)) {
            Level_BoardPtr board(new Level_Board(this, level));
            if (level.popup) {
                popups.push_back(board);
            } else {
                levels.push_back(board);
                AddTotal(progress, 1);
            }
        }
        if (ShouldStop(progress))
            return false;
    }
    AddTotal(progress, 7 * int(levels.size() + popups.size()));
    for (tesk::vector<Level_BoardPtr>* list : {&popups, &levels})
        for (const Level_BoardPtr& level : *list) {
            level->FinishLoading(progress);
            Step(progress);
            if (ShouldStop(progress))
                return false;
        }
    return true;
}

bool LocationBoard::LinkLevels(LocationLoadProgress& progress)
{
    // The first object of a name counts: ordinary levels first, then popups.
    std::map<std::string, GameObject*> byName;
    for (tesk::vector<Level_BoardPtr>* list : {&levels, &popups})
        for (const Level_BoardPtr& level : *list)
            for (const GameObjectPtr& object : level->Objects())
                byName.emplace(object->GetName().str(), object.get());
    auto find = [&byName](const nstd::string& name) -> GameObject* {
        auto found = byName.find(name.str());
        return found == byName.end() ? nullptr : found->second;
    };
    for (tesk::vector<Level_BoardPtr>* list : {&levels, &popups})
        for (const Level_BoardPtr& level : *list) {
            for (const GameObjectPtr& object : level->Objects())
                object->ConnectLinks(find);
            Step(progress);
            if (ShouldStop(progress))
                return false;
        }
    return true;
}

void LocationBoard::LoadWrongClickDialogs()
{
    for (int i = 1;; ++i) {
        const nstd::string path = StrFormat(kWrongClickDialogs, i);
        if (!tesk::vfs::Open(tesk::vfs::Path(path), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
            break;
        GameEvent_Dialog dialog;
        dialog.path = path;
        dialog.common_dialog = true;
        wrongClickDialogs.push_back(dialog);
    }
}

// ---- The frame ----

bool LocationBoard::IsPaused() const
{
    return Pauseable::IsPaused() || (owner != nullptr && !owner->IsPlayActive());
}

void LocationBoard::AddedToManager(Fendle::WidgetManager* manager)
{
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    FinishRestore();
}

void LocationBoard::UpdateF(float hundredths)
{
    FinishRestore();
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    const float seconds = hundredths * 0.01f;
    transition.Update(seconds);
    if (!NoLevelPending())
        return;
    // The developer's automatic hint waits for the pointer to finish what it shows.
    if (autoHint) {
        autoHintTimer = std::clamp(autoHintTimer + seconds, 0.0f, kAutoHintPeriod);
        const Hint* pointer = hints->GetHint();
        if (autoHintTimer >= kAutoHintPeriod && (pointer == nullptr || pointer->GetState() == Hint::kIdle)) {
            autoHintTimer = 0.0f;
            UseHint();
        }
    }
    if (photo)
        photo->Update(seconds);
    music.Update(seconds);
    UpdatePenalty(seconds);
    UpdatePendingJumps(seconds);
    if (!IsPaused())
        hints->Update(seconds, GetGameMousePos());
    RemoveDestroyedLevels();
    MarkDirtySelf();
}

// Due jumps are carried out while no transition runs; one that falls due during a
// transition waits for its end instead of being lost.
void LocationBoard::UpdatePendingJumps(float seconds)
{
    if (pendingJumps.empty())
        return;
    tesk::vector<GameEvent_JumpLevel> due;
    for (size_t i = 0; i < pendingJumps.size();) {
        GameEvent_JumpLevel& jump = pendingJumps[i];
        jump.delay -= seconds;
        if (jump.delay <= 0.0f && !transition.IsRunning() && due.empty()) {
            due.push_back(jump);
            pendingJumps.erase(pendingJumps.begin() + ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    for (const GameEvent_JumpLevel& jump : due)
        DoJump(jump);
}

// The sliding panel takes no clicks while the penalty freezes the play.
void LocationBoard::UpdatePenalty(float seconds)
{
    if (!penalty || !penalty->IsEnabled())
        return;
    const bool wasFrozen = penalty->IsFrozen();
    penalty->Update(seconds);
    if (wasFrozen && !penalty->IsFrozen())
        DisableSlidingPanel(false);
}

void LocationBoard::DisableSlidingPanel(bool disabled)
{
    if (owner != nullptr)
        owner->SetSlidingPanelDisabled(disabled);
}

void LocationBoard::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics)
{
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, graphics);
    if (!NoLevelPending())
        return;
    transition.Draw(graphics);
    // The shown level draws the light under the popups; while a transition runs the light
    // goes over it, unless a slide between two dark levels has drawn it over both already.
    const bool hudDrawsPointers = owner != nullptr && owner->HasHud();
    hints->Draw(*this, graphics, transition.IsRunning() && !transition.DrewLight(), !hudDrawsPointers);
    if (photo)
        photo->Draw(graphics);
}

void LocationBoard::RemoveDestroyedLevels()
{
    if (transition.IsRunning() || !destroyedPending)
        return;
    bool inUse = false;
    auto sweep = [this, &inUse](tesk::vector<Level_BoardPtr>& list, int& shown) {
        for (size_t i = 0; i < list.size();) {
            Level_Board* level = list[i].get();
            if (!level->IsDestroyed()) {
                ++i;
                continue;
            }
            // A level on screen, or whose ambience still fades out, waits.
            boost::intrusive_ptr<Ovek::TheAmbientTrack> ambient = level->AmbientTrack();
            if (HasWidget(level) || (ambient && (!ambient->IsStopped() || ambient->IsFading()))) {
                inUse = true;
                ++i;
                continue;
            }
            level->SaveState(true);
            list.erase(list.begin() + ptrdiff_t(i));
            if (int(i) < shown)
                --shown;
        }
    };
    const size_t before = levels.size() + popups.size();
    sweep(levels, current);
    sweep(popups, openPopup);
    destroyedPending = inUse;
    // The developer's levels list names the levels: it is made again at its next showing.
    if (levels.size() + popups.size() != before && levelsList) {
        if (levelsListShown)
            HideLevelsList();
        levelsList = nullptr;
    }
}

void LocationBoard::OnTransitionEnded()
{
    if (owner != nullptr) {
        owner->SaveState(false);
        return;
    }
    SaveState(false);
    SaveProfiles();
}

// ---- The belt ----

void LocationBoard::SetBeltActiveLevel(const nstd::string& levelName, bool leaving)
{
    if (owner != nullptr)
        owner->SetBeltActiveLevel(levelName, leaving);
}

// ---- Clicks ----

void LocationBoard::OnEvent(GameEvent_MouseClick& record)
{
    // Before anything the press may start: a dialog it brings is not the release's to end.
    if (record.down && owner != nullptr)
        owner->NoteDialogPress();
    const bool opening = owner != nullptr && !owner->IsFadeInFinished();
    if (IsPaused() || !NoLevelPending() || transition.IsRunning() || (penalty && penalty->IsFrozen()) || opening) {
        record.proceed = false;
        return;
    }
    // A busy belt takes every click; a release asks it to finish what it does at once.
    if (owner != nullptr && owner->IsBeltBusy()) {
        record.proceed = false;
        if (!record.down)
            owner->HurryBelt();
        return;
    }
    // With an object in the hand, a click of another button puts it back and goes on.
    Level_Cursor* cursor = GetLevelCursor();
    Selected_Obj* held = cursor != nullptr ? cursor->GetSelectedObj() : nullptr;
    if (held != nullptr && held->GetCarried() != nullptr) {
        const TVector2<float> mouse = GetGameMousePos();
        if (record.button != 0 || (owner != nullptr && owner->IsPointOnHudNotBelt(int(mouse.x), int(mouse.y)))) {
            held->Drop();
            record.proceed = true;
        }
        return;
    }
    if (!record.down && owner != nullptr)
        owner->FinishDialogsOnRelease();
}

void LocationBoard::OnEvent(GameEvent_OnMouseUp& record)
{
    if (!penalty || !penalty->IsEnabled())
        return;
    if (record.handled)
        penalty->ResetTimer();
    else if (record.button == 0 && penalty->OnMissClick())
        DisableSlidingPanel(true);
}

void LocationBoard::OnEvent(GE_DefApplyWrongClick& /*record*/)
{
    if (wrongClickDialogs.empty())
        return;
    const int pick = tesk::RandomInt(0, int(wrongClickDialogs.size()) - 1);
    Ovek::GenerateEvent(wrongClickDialogs[size_t(pick)]);
}

// ---- Tutorial ----

void LocationBoard::UpdateTutorial(float seconds)
{
    if (tutorialDone || tutorialDialog)
        return;
    tutorialDelay -= seconds;
    if (tutorialDelay > 0.0f)
        return;
    tutorialDialog = new GuiWidget(this);
    tutorialDialog->Load(tesk::vfs::Path(kTutorialLayout));
    AddWidget(tutorialDialog.get());
}

void LocationBoard::OnMenuAnswer(const nstd::string& answer)
{
    if (answer != "tutorial_ok" && answer != "tutorial_cancel")
        return;
    Ovek::GenerateEvent(GameEvent_SwitchTutorial{answer == "tutorial_ok"});
    tutorialDone = true;
    CloseTutorial();
}

void LocationBoard::CloseTutorial()
{
    if (!tutorialDialog)
        return;
    if (HasWidget(tutorialDialog.get()))
        RemoveWidget(tutorialDialog.get());
    tutorialDialog = nullptr;
}

void LocationBoard::ToggleAutoHint()
{
    if (!tesk::gDeveloperMode)
        return;
    autoHintTimer = 0.0f;
    autoHint = !autoHint;
}

bool LocationBoard::levelsListShown = false;

void LocationBoard::ShowLevelsList(bool show)
{
    Fendle::WidgetManager* manager = mManager;
    if (manager == nullptr)
        if (GameHost* app = GetGameHost())
            manager = dynamic_cast<Fendle::WidgetManager*>(app->WidgetManager());
    if (levelsListShown) {
        HideLevelsList();
        return;
    }
    if (!show || manager == nullptr)
        return;
    if (!levelsList) {
        Fendle::ListWidget* rows = nullptr;
        levelsList = CreateListLayout(kLevelsListResource, rows);
        if (rows != nullptr) {
            int number = 0;
            for (const Level_BoardPtr& level : levels)
                rows->AddLine(StrFormat("%d. ", ++number) + level->GetLevelName(), false);
            for (const Level_BoardPtr& popup : popups)
                rows->AddLine(StrFormat("%d. [P]", ++number) + popup->GetLevelName(), false);
        }
    }
    if (!levelsList)
        return;
    levelsListShown = true;
    if (!manager->HasWidget(levelsList.get()))
        manager->AddWidget(levelsList.get());
}

void LocationBoard::HideLevelsList()
{
    levelsListShown = false;
    if (levelsList && levelsList->mManager != nullptr)
        levelsList->mManager->RemoveWidget(levelsList.get());
}

// ---- Saved game ----

LocationState* LocationBoard::SavedRecord() const
{
    ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr || profiles->GetCurrentIndex() < 0)
        return nullptr;
    return profiles->GetCurrentProfileForWrite().gameState.GetLocationState(locationName);
}

void LocationBoard::SaveState(bool finish)
{
    LocationState* record = SavedRecord();
    if (record == nullptr)
        return;
    for (tesk::vector<Level_BoardPtr>* list : {&levels, &popups})
        for (const Level_BoardPtr& level : *list)
            level->SaveState(finish);
    record->CurrentLevel = current;
    record->OpenedPopupLevel = openPopup;
    if (const HintStateRecord* state = locationHint.GetCurrentState())
        record->HintState = state->name;
    record->GE_JumpLevels = pendingJumps;
    record->TutorialDone = tutorialDone;
    if (OrbLight* light = GetOrbLight())
        record->OrbIsActive = light->IsOn();
    bool hudShown = false;
    float hudHidden = 0.0f;
    if (owner != nullptr && owner->GetHudState(hudShown, hudHidden)) {
        record->ShowHUD = hudShown;
        record->GUIHidingTime = hudHidden;
    }
    if (photo)
        photo->Save(locationName);
}

// The restore raises events that panels of the main thread handle (levels replay their
// objects' states, the shown level runs its entry, the heads-up display shows): on a
// loading thread only the progress is counted, and the whole restore runs on the main
// thread at the hand-over (added to the widget tree, or the first update), in its order.
void LocationBoard::RestoreState(LocationLoadProgress& progress)
{
    Step(progress);
    if (ShouldStop(progress))
        return;
    for (size_t i = 0; i < levels.size() + popups.size(); ++i) {
        for (int step = 0; step < 5; ++step)
            Step(progress);
        if (ShouldStop(progress))
            return;
    }
    restorePending = true;
    if (tesk::thread::IsMainThread())
        FinishRestore();
}

void LocationBoard::FinishRestore()
{
    if (!restorePending)
        return;
    restorePending = false;
    LocationState* record = SavedRecord();
    const bool loaded = record != nullptr && record->restored;
    if (record != nullptr)
        locationHint.SelectState(record->HintState);
    // While the levels restore, their objects run no reactions.
    restoring = loaded;
    if (record != nullptr)
        for (tesk::vector<Level_BoardPtr>* list : {&levels, &popups})
            for (const Level_BoardPtr& level : *list)
                level->RestoreState(record->GetLevelState(level->GetLevelName()));
    for (tesk::vector<Level_BoardPtr>* list : {&levels, &popups})
        for (const Level_BoardPtr& level : *list)
            if (level->Desc().i_spy && level->GetFindList() != nullptr)
                level->GetFindList()->ArrangeGroups();
    restoring = false;
    if (record != nullptr)
        for (const GameEvent_JumpLevel& jump : record->GE_JumpLevels)
            pendingJumps.push_back(jump);
    if (OrbLight* light = GetOrbLight(); light != nullptr && record != nullptr)
        light->SetOn(record->OrbIsActive);
    ShowLevel(GetActiveLevel(), nullptr, !loaded);
    const int savedPopup = record != nullptr ? record->OpenedPopupLevel : -1;
    if (savedPopup >= 0 && savedPopup < int(popups.size()) && !HasWidget(popups[size_t(savedPopup)].get())) {
        openPopup = savedPopup;
        Level_Board* popup = popups[size_t(openPopup)].get();
        AddWidget(popup);
        popup->SetActive(true, false);
        UpdateHudForLevel(*popup);
    }
    const bool showHud = record == nullptr || record->ShowHUD;
    Ovek::GenerateEvent(GameEvent_ShowHUD{showHud, 0.0f, 0.0f});
    if (owner != nullptr && record != nullptr)
        owner->SetHudHiddenTime(record->GUIHidingTime);
    tutorialDone = record != nullptr && record->TutorialDone;
    DecideTutorial();
}

void LocationBoard::DecideTutorial()
{
    if (tutorialDone)
        return;
    GameHost* app = GetGameHost();
    const int index = app != nullptr ? app->Structure().FindLocationIndex(locationName) : -1;
    ProfileManager* profiles = GetProfileManager();
    const int difficulty =
        profiles != nullptr && profiles->GetCurrentIndex() >= 0 ? profiles->GetCurrentProfile().gameState.Difficulty : 0;
    const bool suppressed =
        index >= 1 || difficulty != 0 || (tesk::gDeveloperMode && PropertyIsTrue("DontAskTutorial"));
    if (suppressed) {
        tutorialDone = true;
        Ovek::GenerateEvent(GameEvent_SwitchTutorial{false});
    }
}

// ---- LevelBoardOwner ----

const nstd::string& LocationBoard::GetLocationName() const
{
    return locationName;
}

const nstd::string& LocationBoard::GetLocationFolder() const
{
    static const nstd::string none;
    return desc != nullptr ? desc->dir : none;
}

StringTable* LocationBoard::GetStringTable() const
{
    return desc != nullptr ? desc->strings.get() : nullptr;
}

int LocationBoard::GetLevelKind(const nstd::string& levelPath) const
{
    if (desc == nullptr)
        return -1;
    for (const LevelDesc& level : desc->levels)
        if (level.path == levelPath)
            return level.popup ? 1 : 0;
    return -1;
}

tesk::vector<Level_Board*> LocationBoard::GetOrdinaryLevels() const
{
    tesk::vector<Level_Board*> out;
    for (const Level_BoardPtr& level : levels)
        out.push_back(level.get());
    return out;
}

tesk::vector<Level_Board*> LocationBoard::GetPopupLevels() const
{
    tesk::vector<Level_Board*> out;
    for (const Level_BoardPtr& level : popups)
        out.push_back(level.get());
    return out;
}

Level_Cursor* LocationBoard::GetLevelCursor() const
{
    return owner != nullptr ? owner->GetLevelCursor() : nullptr;
}

bool LocationBoard::IsDialogActive() const
{
    return owner != nullptr && owner->IsDialogActive();
}

void LocationBoard::FinishDialogs(bool all)
{
    if (owner != nullptr)
        owner->FinishDialogs(all);
}

TVector2<float> LocationBoard::GetGameMousePos() const
{
    return owner != nullptr ? owner->GetMousePos() : TVector2<float>(0.0f, 0.0f);
}

Selectable* LocationBoard::GetHoveredObject() const
{
    return owner != nullptr ? owner->GetHoveredObject() : nullptr;
}

void LocationBoard::DrawTooltip(Fendle::Graphics& graphics, const nstd::string& text)
{
    if (owner == nullptr)
        return;
    const TVector2<float> mouse = owner->GetMousePos();
    owner->DrawTooltip(graphics, text, Fendle::TPoint<int>(int(mouse.x), int(mouse.y)));
}

void LocationBoard::UpdateHudForLevel(Level_Board& /*level*/)
{
    if (owner != nullptr)
        owner->UpdateHudForLevel();
}

void LocationBoard::SetPhotoNeeded(bool needed)
{
    if (owner != nullptr)
        owner->SetPhotoNeeded(needed);
}

void LocationBoard::SetDevelopObjectControl(Fendle::Widget* panel)
{
    if (owner != nullptr)
        owner->SetDevelopObjectControl(panel);
}

void LocationBoard::RemoveDevelopObjectControl()
{
    if (owner != nullptr)
        owner->RemoveDevelopObjectControl();
}

// ---- Photo ----

void LocationBoard::TakePhoto()
{
    Level_Board* level = GetActiveLevel();
    if (!photo || !photo->IsIdle() || level == nullptr)
        return;
    if (GameHost* app = GetGameHost())
        app->PlaySound("SOUND_BUTTON_PHOTO");
    const nstd::string path = level->GetPhotoPath();
    if (path.empty()) {
        photo->StartCapture(level->SceneRoot(), level->GetOrbMode());
        return;
    }
    photo->StartFromFile(path);
    SetPhotoNeeded(false);
}
