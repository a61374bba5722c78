// The location board: building the levels, the frame, clicks, penalty, wrong-click
// dialogs, the tutorial question, saving and restoring.
#include "Location/LocationBoard.h"

#include "GAME/CISpyObjList.h"

#include <map>

#include "Dialogs/DialogFiles.h"
#include "Events/ContentError.h"
#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "Events/Screen.h"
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
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/MP.h"
#include "tesk/core/Random.h"
#include "tesk/core/UnsoundFiles.h"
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

// Returns null for an unknown name. The error is reported here unless the game structure has
// already told of this description.
const LocationDesc* FindDescription(const nstd::string& name)
{
    GameHost* app = GetGameHost();
    const LocationDesc* found = app != nullptr ? app->Structure().FindLocation(name) : nullptr;
    if (found == nullptr && (app == nullptr || !app->Structure().DescriptionTold(name)))
        ReportContentError(StrFormat("Location \"%s\" has no description", name.c_str()));
    return found;
}

} // namespace

LocationBoard::LocationBoard(LocationBoardOwner* owner, const nstd::string& name, LocationLoadProgress& progress)
    : LocationBoard(owner, FindDescription(name), progress)
{
}

// A null description is allowed: the name is empty and Build stops after its subscriptions, which
// leaves a board without levels.
LocationBoard::LocationBoard(LocationBoardOwner* screen, const LocationDesc* description, LocationLoadProgress& progress)
    : mLocationHint(nstd::string("locations/") + (description != nullptr ? description->name : nstd::string())),
      mOwner(screen),
      mDesc(description),
      mLocationName(description != nullptr ? description->name : nstd::string())
{
    Build(progress);
}

LocationBoard::~LocationBoard()
{
    // The list hangs in a widget manager, not in this board, so it has to be taken out separately.
    if (mLevelsList && mLevelsList->mManager != nullptr)
        HideLevelsList();
    CloseTutorial();
    // Only levels that are on screen are children of the board; they leave the widget tree before
    // the lists let go of them.
    for (tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
        for (const Level_BoardPtr& level : *list)
            if (HasWidget(level.get()))
                RemoveWidget(level.get());
}

// ---- Building ----

void LocationBoard::Build(LocationLoadProgress& progress)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    mHints = std::make_unique<LocationHints>(*this);
    // Without the property there is no penalty object, so each use tests the pointer first.
    if (PropertyIsTrue("UsePenalty"))
        mPenalty = new Penalty();
    // The three steps that belong to no level: one after the music, one after the wrong-click
    // dialogs and one at the start of RestoreState. A step added or removed there has to be
    // changed here too, or the progress no longer ends at its total.
    AddTotal(progress, 3);
    mTransition.SetOwner(this);
    if (mOwner != nullptr)
        mPhoto = mOwner->MakePhoto(mLocationName);
    Ovek::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_PlayAwardMusic>::Instance().Subscribe(this, 0);
    Ovek::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0);
    Ovek::Generator<GE_DefApplyWrongClick>::Instance().Subscribe(this, 0);
    if (mDesc == nullptr)
        return;
    // Only a developer may run a location without its music.
    const bool noMusic = tesk::gDeveloperMode && (PropertyIsTrue("DontLoadMusics") || PropertyIsTrue("NoSoundNeeded"));
    if (!noMusic)
        mMusic.Setup(mDesc->amb_music, mDesc->awardt_music, mDesc->amb_start_delay, mDesc->amb_pause, mDesc->ambientLists);
    Step(progress);
    if (ShouldStop(progress))
        return;
    // The saved index comes first and the host's level name is looked up after it, so the name can
    // replace the index.
    if (LocationState* record = SavedRecord())
        mCurrent = record->CurrentLevel;
    if (!BuildLevels(progress))
        return;
    if (GameHost* app = GetGameHost(); app != nullptr && !app->LevelName().empty())
        FindOrdinary(app->LevelName(), &mCurrent);
    // Completed levels are not built, so a saved index can lie past the end: a saved 4 with three
    // levels built becomes 0.
    if (mCurrent < 0 || mCurrent >= int(mLevels.size()))
        mCurrent = 0;
    if (!LinkLevels(progress))
        return;
    ResolveStoryNames(mLocationHint.NamesRead());
    LoadWrongClickDialogs();
    Step(progress);
    // The tips wait longer in later locations, and longer on the advanced difficulty.
    ProfileManager* profiles = GetProfileManager();
    const int difficulty = profiles != nullptr ? profiles->GetCurrentProfile().gameState.Difficulty : 0;
    mHints->SetTipTimes(Settings::ForLocation(gSettings.FirstTipTime, gSettings.TipTimeStep, difficulty, mDesc->index),
                       Settings::ForLocation(gSettings.TipTime, gSettings.TipTimeStep, difficulty, mDesc->index));
}

// Makes all boards first and loads them in a second pass, so the number of levels is known before
// the long work starts. False means the loading was stopped, and Build then leaves the board as it
// is.
bool LocationBoard::BuildLevels(LocationLoadProgress& progress)
{
    ProfileManager* profiles = GetProfileManager();
    for (const LevelDesc& level : mDesc->levels) {
        // A completed level is never built again.
        if (profiles == nullptr || !profiles->IsLevelCompleted(mLocationName, level.path)) {
            // Indices into mLevels are therefore not indices into the description. With A, B and C
            // described and A completed, B has index 0.
            Level_BoardPtr board(new Level_Board(this, level));
            if (level.popup) {
                mPopups.push_back(board);
            } else {
                mLevels.push_back(board);
                AddTotal(progress, 1);
            }
        }
        if (ShouldStop(progress))
            return false;
    }
    // Seven steps a level: one after FinishLoading below, one in LinkLevels and five in
    // RestoreState. Four ordinary levels and two popups add 42.
    AddTotal(progress, 7 * int(mLevels.size() + mPopups.size()));
    for (tesk::vector<Level_BoardPtr>* list : {&mPopups, &mLevels})
        for (const Level_BoardPtr& level : *list) {
            level->FinishLoading(progress);
            Step(progress);
            if (ShouldStop(progress))
                return false;
        }
    return true;
}

// Runs only after every level has loaded, because a link may name an object of another level.
bool LocationBoard::LinkLevels(LocationLoadProgress& progress)
{
    // The first object of a name counts: ordinary levels first, then popups.
    std::map<std::string, GameObject*> byName;
    for (tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
        for (const Level_BoardPtr& level : *list)
            for (const GameObjectPtr& object : level->Objects())
                byName.emplace(object->GetName().str(), object.get());
    // Gives null for an unknown name. It refers to the local map, so it must not be kept beyond
    // this method.
    auto find = [&byName](const nstd::string& name) -> GameObject* {
        auto found = byName.find(name.str());
        return found == byName.end() ? nullptr : found->second;
    };
    for (tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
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
    // The files are numbered from 1 without gaps: with 1, 2 and 4 present, the loop ends at 3 and
    // two dialogs are kept.
    for (int i = 1;; ++i) {
        const nstd::string path = StrFormat(kWrongClickDialogs, i);
        if (!tesk::vfs::Open(tesk::vfs::Path(path), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries))
            break;
        GameEvent_Dialog dialog;
        dialog.path = path;
        dialog.common_dialog = true;
        mWrongClickDialogs.push_back(dialog);
    }
}

// ---- The frame ----

bool LocationBoard::IsPaused() const
{
    // The board also counts as paused while its owner says the play is not active, even if nobody
    // paused the board itself.
    return Pauseable::IsPaused() || (mOwner != nullptr && !mOwner->IsPlayActive());
}

void LocationBoard::AddedToManager(Fendle::WidgetManager* manager)
{
    // The base class goes first, so the restore works on a board that has already joined the
    // manager.
    Ovek::SGxWidget<Fendle::Widget>::AddedToManager(manager);
    FinishRestore();
}

void LocationBoard::UpdateF(float hundredths)
{
    FinishRestore();
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    const float seconds = hundredths * 0.01f;
    // Advanced before the pending-level test, so a transition keeps moving while the rest of the
    // frame's work is held back.
    mTransition.Update(seconds);
    if (!NoLevelPending())
        return;
    // The developer's automatic hint waits for the pointer to finish what it shows.
    if (mAutoHint) {
        mAutoHintTimer = std::clamp(mAutoHintTimer + seconds, 0.0f, kAutoHintPeriod);
        const Hint* pointer = mHints->GetHint();
        // The timer stops at its limit while the pointer is busy, so the hint comes on the first
        // frame that finds the pointer idle, without another full period.
        if (mAutoHintTimer >= kAutoHintPeriod && (pointer == nullptr || pointer->GetState() == Hint::kIdle)) {
            mAutoHintTimer = 0.0f;
            UseHint();
        }
    }
    if (mPhoto)
        mPhoto->Update(seconds);
    mMusic.Update(seconds);
    UpdatePenalty(seconds);
    WithdrawDonePanel();
    UpdatePendingJumps(seconds);
    // The hint and tip timers keep counting while the play is paused (a menu, the diary).
    mHints->Update(seconds, GetGameMousePos(), IsPaused());
    // Comes after this frame's jumps, whose outcome decides which levels are still on screen.
    RemoveDestroyedLevels();
    MarkDirtySelf();
}

// Due jumps are carried out while no transition runs; one that falls due during a
// transition waits for its end instead of being lost.
void LocationBoard::UpdatePendingJumps(float seconds)
{
    if (mPendingJumps.empty())
        return;
    tesk::vector<GameEvent_JumpLevel> due;
    for (size_t i = 0; i < mPendingJumps.size();) {
        GameEvent_JumpLevel& jump = mPendingJumps[i];
        jump.delay -= seconds;
        // At most one jump leaves the list in a frame. With delays of 0.1 and 0.05 and a step of
        // 0.1, the first goes now; the second, at -0.05, stays for a later frame.
        if (jump.delay <= 0.0f && !mTransition.IsRunning() && due.empty()) {
            due.push_back(jump);
            mPendingJumps.erase(mPendingJumps.begin() + ptrdiff_t(i));
            continue;
        }
        ++i;
    }
    // Carried out after the loop, so that a jump which changes the pending list cannot upset the
    // index above.
    for (const GameEvent_JumpLevel& jump : due)
        DoJump(jump);
}

// The sliding panel takes no clicks while the penalty freezes the play.
void LocationBoard::UpdatePenalty(float seconds)
{
    if (!mPenalty || !mPenalty->IsEnabled())
        return;
    const bool wasFrozen = mPenalty->IsFrozen();
    mPenalty->Update(seconds);
    // Only the change from frozen to free acts here; the panel is disabled in the mouse-up
    // handler, when a missed click starts the freeze.
    if (wasFrozen && !mPenalty->IsFrozen())
        DisableSlidingPanel(false);
}

void LocationBoard::DisableSlidingPanel(bool disabled)
{
    if (mOwner != nullptr)
        mOwner->SetSlidingPanelDisabled(disabled);
}

void LocationBoard::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics)
{
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, graphics);
    if (!NoLevelPending())
        return;
    mTransition.Draw(graphics);
    // The shown level draws the light under the popups; while a transition runs the light
    // goes over it, unless a slide between two dark levels has drawn it over both already.
    const bool hudDrawsPointers = mOwner != nullptr && mOwner->HasHud();
    mHints->Draw(*this, graphics, mTransition.IsRunning() && !mTransition.DrewLight(), !hudDrawsPointers);
    // Drawn last, so the white flash and the picture lie over the level, the transition and the
    // hints.
    if (mPhoto)
        mPhoto->Draw(graphics);
}

void LocationBoard::RemoveDestroyedLevels()
{
    // A running transition may still draw a destroyed level, so the sweep waits for its end.
    if (mTransition.IsRunning() || !mDestroyedPending)
        return;
    bool inUse = false;
    // Erasing an entry before the shown one moves the shown one down: with index 3 shown, removing
    // index 1 makes it 2. The index does not advance after an erase, since the next level has slid
    // into its place.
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
            // The last chance to save this level: once erased, it is no longer reached by the loop
            // in SaveState.
            level->SaveState(true);
            list.erase(list.begin() + ptrdiff_t(i));
            if (int(i) < shown)
                --shown;
        }
    };
    const size_t before = mLevels.size() + mPopups.size();
    sweep(mLevels, mCurrent);
    sweep(mPopups, mOpenPopup);
    // Stays set while a destroyed level is still in use, so the next frame tries again.
    mDestroyedPending = inUse;
    // The developer's levels list names the levels: it is made again at its next showing.
    if (mLevels.size() + mPopups.size() != before && mLevelsList) {
        if (levelsListShown)
            HideLevelsList();
        mLevelsList = nullptr;
    }
}

void LocationBoard::OnTransitionEnded()
{
    // With an owner the saving is left to it; a board on its own saves its state and then the
    // profiles.
    if (mOwner != nullptr) {
        mOwner->SaveState(false);
        return;
    }
    SaveState(false);
    SaveProfiles();
}

// ---- The belt ----

void LocationBoard::SetBeltActiveLevel(const nstd::string& levelName, bool leaving)
{
    if (mOwner != nullptr)
        mOwner->SetBeltActiveLevel(levelName, leaving);
}

// ---- Clicks ----

void LocationBoard::OnEvent(GameEvent_MouseClick& record)
{
    // Before anything the press may start: a dialog it brings is not the release's to end.
    if (record.down && mOwner != nullptr)
        mOwner->NoteDialogPress();
    const bool opening = mOwner != nullptr && !mOwner->IsFadeInFinished();
    // Setting proceed to false refuses the click. This test comes before those for the belt, the
    // hand and the dialogs, so none of them reacts to a click during a pause, a pending level, a
    // transition, a freeze or the opening fade.
    if (IsPaused() || !NoLevelPending() || mTransition.IsRunning() || (mPenalty && mPenalty->IsFrozen()) || opening) {
        record.proceed = false;
        return;
    }
    // A busy belt takes every click; a release asks it to finish what it does at once.
    if (mOwner != nullptr && mOwner->IsBeltBusy()) {
        record.proceed = false;
        if (!record.down)
            mOwner->HurryBelt();
        return;
    }
    // With an object in the hand, a click of another button puts it back and goes on.
    Level_Cursor* cursor = GetLevelCursor();
    Selected_Obj* held = cursor != nullptr ? cursor->GetSelectedObj() : nullptr;
    if (held != nullptr && held->GetCarried() != nullptr) {
        const TVector2<float> mouse = GetGameMousePos();
        // The same holds for a click on the heads-up display outside the belt. Any other click
        // with the first button leaves the record as it came, and the object stays in the hand.
        if (record.button != 0 || (mOwner != nullptr && mOwner->IsPointOnHudNotBelt(int(mouse.x), int(mouse.y)))) {
            held->Drop();
            record.proceed = true;
        }
        return;
    }
    // Reached only by a release with nothing in the hand, since the cases above have returned.
    if (!record.down && mOwner != nullptr)
        mOwner->FinishDialogsOnRelease();
}

void LocationBoard::OnEvent(GameEvent_OnMouseUp& record)
{
    if (!mPenalty || !mPenalty->IsEnabled())
        return;
    // A release that something handled restarts the penalty's timer. Only an unhandled one of
    // button 0 counts as a miss, and the panel is disabled when OnMissClick says so.
    if (record.handled)
        mPenalty->ResetTimer();
    else if (record.button == 0 && mPenalty->OnMissClick())
        DisableSlidingPanel(true);
}

void LocationBoard::OnEvent(GE_DefApplyWrongClick& /*record*/)
{
    if (mWrongClickDialogs.empty())
        return;
    // The upper bound is the last index, which is why an empty list has to return first.
    const int pick = tesk::RandomInt(0, int(mWrongClickDialogs.size()) - 1);
    Ovek::GenerateEvent(mWrongClickDialogs[size_t(pick)]);
}

// ---- Tutorial ----

void LocationBoard::UpdateTutorial(float seconds)
{
    // The delay runs down only while the question is neither answered nor open, so there is one
    // dialog at a time. The dialog gets this board as its owner, and its answer arrives in
    // OnMenuAnswer.
    if (mTutorialDone || mTutorialDialog)
        return;
    mTutorialDelay -= seconds;
    if (mTutorialDelay > 0.0f)
        return;
    mTutorialDialog = new GuiWidget(this);
    mTutorialDialog->Load(tesk::vfs::Path(kTutorialLayout), kTutorialIds);
    AddWidget(mTutorialDialog.get());
    // Named in the log, so that a script can answer it once it is there.
    TESK_LOG << "Flow: tutorial question of " << mLocationName.c_str() << '\n';
}

void LocationBoard::OnMenuAnswer(const nstd::string& answer)
{
    // Answers with other names are not the tutorial's and are ignored.
    if (answer != kTutorialIds("tutorial_ok") && answer != kTutorialIds("tutorial_cancel"))
        return;
    TESK_LOG << "Flow: tutorial " << (answer == kTutorialIds("tutorial_ok") ? "accepted" : "declined") << '\n';
    Ovek::GenerateEvent(GameEvent_SwitchTutorial{answer == kTutorialIds("tutorial_ok")});
    // SaveState stores this flag, so a restored location does not ask again.
    mTutorialDone = true;
    CloseTutorial();
}

void LocationBoard::CloseTutorial()
{
    if (!mTutorialDialog)
        return;
    if (HasWidget(mTutorialDialog.get()))
        RemoveWidget(mTutorialDialog.get());
    mTutorialDialog = nullptr;
}

void LocationBoard::ToggleAutoHint()
{
    if (!tesk::gDeveloperMode)
        return;
    // Starting from zero puts the first automatic hint a full period after switching on.
    mAutoHintTimer = 0.0f;
    mAutoHint = !mAutoHint;
}

// Static, so all boards share one answer to whether the list is showing.
bool LocationBoard::levelsListShown = false;

// Works as a switch: a call while the list shows hides it, whatever the argument says. The
// argument matters only while the list is hidden.
void LocationBoard::ShowLevelsList(bool show)
{
    Fendle::WidgetManager* manager = mManager;
    // A board outside the widget tree has no manager of its own and borrows the application's.
    if (manager == nullptr)
        if (GameHost* app = GetGameHost())
            manager = dynamic_cast<Fendle::WidgetManager*>(app->WidgetManager());
    if (levelsListShown) {
        HideLevelsList();
        return;
    }
    if (!show || manager == nullptr)
        return;
    // The rows are made once and kept until RemoveDestroyedLevels drops the list. Numbers run on
    // from the levels into the popups: after three levels, the first popup's row starts with "4.
    // [P]".
    if (!mLevelsList) {
        Fendle::ListWidget* rows = nullptr;
        mLevelsList = CreateListLayout(kLevelsListResource, rows);
        if (rows != nullptr) {
            int number = 0;
            for (const Level_BoardPtr& level : mLevels)
                rows->AddLine(StrFormat("%d. ", ++number) + level->GetLevelName(), false);
            for (const Level_BoardPtr& popup : mPopups)
                rows->AddLine(StrFormat("%d. [P]", ++number) + popup->GetLevelName(), false);
        }
    }
    if (!mLevelsList)
        return;
    levelsListShown = true;
    if (!manager->HasWidget(mLevelsList.get()))
        manager->AddWidget(mLevelsList.get());
}

void LocationBoard::HideLevelsList()
{
    levelsListShown = false;
    // Asks the list for its manager, because it may hang in the application's and not in the
    // board's.
    if (mLevelsList && mLevelsList->mManager != nullptr)
        mLevelsList->mManager->RemoveWidget(mLevelsList.get());
}

// ---- Saved game ----

LocationState* LocationBoard::SavedRecord() const
{
    // Null while no profile is chosen, so every caller has to test the result.
    ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr || profiles->GetCurrentIndex() < 0)
        return nullptr;
    return profiles->GetCurrentProfileForWrite().gameState.GetLocationState(mLocationName);
}

// Without a record nothing is saved, the photo's state included. The argument goes on to each
// level unchanged.
void LocationBoard::SaveState(bool finish)
{
    LocationState* record = SavedRecord();
    if (record == nullptr)
        return;
    for (tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
        for (const Level_BoardPtr& level : *list)
            level->SaveState(finish);
    record->CurrentLevel = mCurrent;
    record->OpenedPopupLevel = mOpenPopup;
    if (const HintStateRecord* state = mLocationHint.GetCurrentState())
        record->HintState = state->name;
    // UpdatePendingJumps counts the delays down in place, so a saved jump goes on with the time it
    // had left.
    record->GE_JumpLevels = mPendingJumps;
    record->TutorialDone = mTutorialDone;
    if (OrbLight* light = GetOrbLight())
        record->OrbIsActive = light->IsOn();
    bool hudShown = false;
    float hudHidden = 0.0f;
    // The display's fields keep their earlier values when the owner has no state to give.
    if (mOwner != nullptr && mOwner->GetHudState(hudShown, hudHidden)) {
        record->ShowHUD = hudShown;
        record->GUIHidingTime = hudHidden;
    }
    if (mPhoto)
        mPhoto->Save(mLocationName);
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
    for (size_t i = 0; i < mLevels.size() + mPopups.size(); ++i) {
        // Counts the five steps a level that BuildLevels announced; the work itself is done in
        // FinishRestore.
        for (int step = 0; step < 5; ++step)
            Step(progress);
        // A stop here leaves mRestorePending unset, so FinishRestore does nothing for this board.
        if (ShouldStop(progress))
            return;
    }
    mRestorePending = true;
    if (tesk::thread::IsMainThread())
        FinishRestore();
}

void LocationBoard::FinishRestore()
{
    if (!mRestorePending)
        return;
    // Cleared before any work, so a call that comes back here during the restore returns at once.
    mRestorePending = false;
    LocationState* record = SavedRecord();
    // A record can exist without being marked as restored. Its values are still read, but the
    // objects' reactions stay on and ShowLevel is told that this is not a loaded game.
    const bool loaded = record != nullptr && record->restored;
    if (record != nullptr)
        mLocationHint.SelectState(record->HintState);
    // While the levels restore, their objects run no reactions.
    mRestoring = loaded;
    if (record != nullptr)
        for (tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
            for (const Level_BoardPtr& level : *list)
                level->RestoreState(record->GetLevelState(level->GetLevelName()));
    // A pass of its own, after every level has its saved state back.
    for (tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
        for (const Level_BoardPtr& level : *list)
            if (level->Desc().i_spy && level->GetFindList() != nullptr)
                level->GetFindList()->ArrangeGroups();
    // Every level and what its names point into (hints, tasks, the belt) are read now.
    for (tesk::vector<Level_BoardPtr>* list : {&mLevels, &mPopups})
        for (const Level_BoardPtr& level : *list)
            level->ResolveNames();
    if (mOwner != nullptr)
        mOwner->ResolveGameNames([this](tesk::NameResolver& names) {
            DefineLocationNames(names);
            // Completed levels are found too, since GetLevelKind reads the description and not the
            // built lists.
            names.Define(game_names::kLevel,
                         tesk::PointingInto(mDesc != nullptr ? std::string(mDesc->dir.c_str()) + LocationDesc::kFileName
                                                             : std::string(),
                                            [this](const tesk::NameUse& use, std::string&) {
                             return GetLevelKind(nstd::string(use.name.c_str())) >= 0 ? tesk::NameFound::kFound
                                                                                      : tesk::NameFound::kMissing;
                         }));
        });
    // Ends before the jumps, the level's showing and the popup, so objects react again to what
    // follows.
    mRestoring = false;
    // Added behind the jumps already waiting, which keep their place.
    if (record != nullptr)
        for (const GameEvent_JumpLevel& jump : record->GE_JumpLevels)
            mPendingJumps.push_back(jump);
    if (OrbLight* light = GetOrbLight(); light != nullptr && record != nullptr)
        light->SetOn(record->OrbIsActive);
    ShowLevel(GetActiveLevel(), nullptr, !loaded);
    const int savedPopup = record != nullptr ? record->OpenedPopupLevel : -1;
    // The saved index may be -1 or lie past the popups built this time. A popup that ShowLevel has
    // already put on screen is not added twice.
    if (savedPopup >= 0 && savedPopup < int(mPopups.size()) && !HasWidget(mPopups[size_t(savedPopup)].get())) {
        mOpenPopup = savedPopup;
        Level_Board* popup = mPopups[size_t(mOpenPopup)].get();
        AddWidget(popup);
        popup->SetActive(true, false);
        UpdateHudForLevel(*popup);
    }
    // Without a record the display is shown.
    const bool showHud = record == nullptr || record->ShowHUD;
    Ovek::GenerateEvent(GameEvent_ShowHUD{showHud, 0.0f, 0.0f});
    if (mOwner != nullptr && record != nullptr)
        mOwner->SetHudHiddenTime(record->GUIHidingTime);
    // Read before DecideTutorial, which returns at once for a question already settled.
    mTutorialDone = record != nullptr && record->TutorialDone;
    DecideTutorial();
}

void LocationBoard::DecideTutorial()
{
    if (mTutorialDone)
        return;
    GameHost* app = GetGameHost();
    const int index = app != nullptr ? app->Structure().FindLocationIndex(mLocationName) : -1;
    ProfileManager* profiles = GetProfileManager();
    const int difficulty =
        profiles != nullptr && profiles->GetCurrentIndex() >= 0 ? profiles->GetCurrentProfile().gameState.Difficulty : 0;
    // The question is left only for difficulty 0 in the first location, index 0, or in one the
    // structure does not find, index -1. The developer's property can suppress it there as well.
    const bool suppressed =
        index >= 1 || difficulty != 0 || (tesk::gDeveloperMode && PropertyIsTrue("DontAskTutorial"));
    if (suppressed) {
        // Marked as done, so UpdateTutorial never opens the dialog, and the tutorial is switched
        // off by the event.
        mTutorialDone = true;
        Ovek::GenerateEvent(GameEvent_SwitchTutorial{false});
    }
}

// ---- LevelBoardOwner ----

const nstd::string& LocationBoard::GetLocationName() const
{
    return mLocationName;
}

const nstd::string& LocationBoard::GetLocationFolder() const
{
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const nstd::string none;
    return mDesc != nullptr ? mDesc->dir : none;
}

StringTable* LocationBoard::GetStringTable() const
{
    return mDesc != nullptr ? mDesc->strings.get() : nullptr;
}

// Gives 1 for a popup, 0 for an ordinary level and -1 for a path the description lacks.
int LocationBoard::GetLevelKind(const nstd::string& levelPath) const
{
    if (mDesc == nullptr)
        return -1;
    for (const LevelDesc& level : mDesc->levels)
        if (level.path == levelPath)
            return level.popup ? 1 : 0;
    return -1;
}

void LocationBoard::DefineLocationNames(tesk::NameResolver& names) const
{
    // The lookups below keep plain pointers to the hint and the string table, so the resolver must
    // not use them after the board is gone.
    const LocationHint* hint = &mLocationHint;
    // The hint states lie in the location's hint file: told not sound, it is not told again for
    // each state a level names.
    const std::string hints = "locations/" + std::string(mLocationName.c_str()) + "/" + LocationHint::kFileName;
    names.Define(game_names::kHintState, tesk::PointingInto(hints, [hint](const tesk::NameUse& use, std::string&) {
        for (const HintStateRecord& state : hint->GetStates())
            if (std::string_view(state.name.c_str(), state.name.size()) == use.name)
                return tesk::NameFound::kFound;
        return tesk::NameFound::kMissing;
    }));
    // A string id without a table of its own names a text of the location's table (an object's
    // tooltip, a dialog's answer a level waits for); one with its table is the engine's.
    const StringTable* strings = GetStringTable();
    // A text of the location's dialogs (the dialog point a level waits for) is looked up in
    // the dialog table.
    tesk::NameResolver::Lookup dialogTexts = DialogTextLookup(std::string(mLocationName.c_str()));
    // Scope decides the table: the dialog scope, then an empty one for the location's own strings,
    // then a table by name. A table that is not there gives kUnsound, so an id is called missing
    // only where a table was really searched.
    names.Define(tesk::names::kStringId, [strings, dialogTexts](const tesk::NameUse& use, std::string& where) {
        if (use.scope == kDialogTextScope)
            return dialogTexts(use, where);
        if (use.scope.empty())
            return strings != nullptr ? strings->LookUp(use.name.c_str(), where) : tesk::NameFound::kUnsound;
        Fendle::ResourceManager* manager = Fendle::ResourceManager::Get();
        const StringTable* table =
            manager != nullptr ? manager->GetStringTable(nstd::string(use.scope.c_str())) : nullptr;
        return table != nullptr ? table->LookUp(use.name.c_str(), where) : tesk::NameFound::kUnsound;
    });
    if (mOwner != nullptr)
        mOwner->DefineGameNames(names);
}

// The pointers are borrowed and the list is a copy of this moment; RemoveDestroyedLevels may free
// a level in a later frame.
tesk::vector<Level_Board*> LocationBoard::GetOrdinaryLevels() const
{
    tesk::vector<Level_Board*> out;
    for (const Level_BoardPtr& level : mLevels)
        out.push_back(level.get());
    return out;
}

tesk::vector<Level_Board*> LocationBoard::GetPopupLevels() const
{
    tesk::vector<Level_Board*> out;
    for (const Level_BoardPtr& level : mPopups)
        out.push_back(level.get());
    return out;
}

// This and the forwards below answer for an absent owner with null, false or the point (0, 0), or
// do nothing, so callers need no test of their own.
Level_Cursor* LocationBoard::GetLevelCursor() const
{
    return mOwner != nullptr ? mOwner->GetLevelCursor() : nullptr;
}

bool LocationBoard::IsDialogActive() const
{
    return mOwner != nullptr && mOwner->IsDialogActive();
}

void LocationBoard::FinishDialogs(bool all)
{
    if (mOwner != nullptr)
        mOwner->FinishDialogs(all);
}

TVector2<float> LocationBoard::GetGameMousePos() const
{
    return mOwner != nullptr ? mOwner->GetMousePos() : TVector2<float>(0.0f, 0.0f);
}

Selectable* LocationBoard::GetHoveredObject() const
{
    return mOwner != nullptr ? mOwner->GetHoveredObject() : nullptr;
}

void LocationBoard::DrawTooltip(Fendle::Graphics& graphics, const nstd::string& text)
{
    if (mOwner == nullptr)
        return;
    const TVector2<float> mouse = mOwner->GetMousePos();
    mOwner->DrawTooltip(graphics, text, Fendle::TPoint<int>(int(mouse.x), int(mouse.y)));
}

void LocationBoard::UpdateHudForLevel(Level_Board& /*level*/)
{
    if (mOwner != nullptr)
        mOwner->UpdateHudForLevel();
}

void LocationBoard::SetPhotoNeeded(bool needed)
{
    if (mOwner != nullptr)
        mOwner->SetPhotoNeeded(needed);
}

void LocationBoard::SetDevelopObjectControl(Fendle::Widget* panel)
{
    if (mOwner != nullptr)
        mOwner->SetDevelopObjectControl(panel);
}

void LocationBoard::RemoveDevelopObjectControl()
{
    if (mOwner != nullptr)
        mOwner->RemoveDevelopObjectControl();
}

// ---- Photo ----

void LocationBoard::TakePhoto()
{
    Level_Board* level = GetActiveLevel();
    // A request during a running photo is dropped, before the sound plays.
    if (!mPhoto || !mPhoto->IsIdle() || level == nullptr)
        return;
    if (GameHost* app = GetGameHost())
        app->PlaySound("SOUND_BUTTON_PHOTO");
    const nstd::string path = level->GetPhotoPath();
    // An empty path means the level has no prepared picture, so its live scene is captured. Only
    // the prepared case below withdraws the need for a photo.
    if (path.empty()) {
        mPhoto->StartCapture(level->SceneRoot(), level->GetOrbMode());
        return;
    }
    mPhoto->StartFromFile(path);
    SetPhotoNeeded(false);
}
