// The in-game screen: set-up on the loading thread, the frame's update with cursor, fades and
// exit, drawing, saving and the kept state changes.
#include "InGame/Game_Board.h"

#include <algorithm>
#include <cmath>

#include "Events/ContentError.h"
#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "Events/Screen.h"
#include "GAME/CISpyObjList.h"
#include "GAME/Level_Board.h"
#include "GAME/Level_Cursor.h"
#include "GAME/LocationLoadProgress.h"
#include "GAME/Penalty.h"
#include "Game/Diary/Diary.h"
#include "Game/VisualMode/OrbLight.h"
#include "Gui/ColoredText.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiGameMenu.h"
#include "InGame/Belt/BeltPackDeveloperWidget.h"
#include "InGame/Belt/NewBeltPackWidget.h"
#include "InGame/Gui_Board.h"
#include "InGame/Photo.h"
#include "InGame/Zadvizhka.h"
#include "Location/LocationBoard.h"
#include "Location/LocationHints.h"
#include "Profile/LocationRecord.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameStructure.h"
#include "Settings/LocationDesc.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/Music.h"

namespace {

constexpr float kIspyPanelSlideSeconds = 0.4f;
// Text flags of the graphics context: left-aligned, the pen on the baseline at y, as a plain
// string is drawn.
constexpr int kTooltipTextFlags = 1 | 16;

// The fallback serves when there are no application properties, and is otherwise handed to
// GetPoint along with the key.
Fendle::TPoint<int> PropertyPoint(const char* key, Fendle::TPoint<int> fallback)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props ? props->GetPoint(key, fallback) : fallback;
}

// Rounds halves away from zero, so 127.5 becomes 128 where a plain cast would give 127.
int Nearest(float value) { return static_cast<int>(std::lround(value)); }

} // namespace

// The reference leads to one static flag shared by the boards, so a caller can both read it and
// flip it.
bool& Game_Board::ShowTooltipsSwitch()
{
    static bool on = false;
    return on;
}

// Prepares the parts that need no location. The panels are built later by SetUpLocation, so until
// then most panel pointers are null and the methods check them.
Game_Board::Game_Board() : mTaskList(new NewTaskList), mImpl(new Impl)
{
    // Held by value: the widget tree's pointers must never delete them.
    intrusive_ptr_add_ref(&mPauseOverlay);
    intrusive_ptr_add_ref(&mCompleteOverlay);
    Fendle::Widget::Resize(0, 0, kScreenWidth, kScreenHeight);
    // A new player starts with an empty album.
    if (ProfileManager* profiles = GetProfileManager(); profiles && profiles->GetCurrentProfile().FirstStart) {
        // The flag is cleared in the profile as the album is emptied, so the next board built for
        // this profile leaves the photos alone.
        profiles->GetCurrentProfileForWrite().FirstStart = false;
        mPhotoSettings.DeleteAllPhotos();
    }
    Ovek::Generator<GameEvent_LocationChageState>::Instance().Subscribe(this, 0);
}

// Takes the board apart from the outside in: first events and the manager, then the panels, with
// those that hold pointers to others released before what they point to.
Game_Board::~Game_Board()
{
    UnsubscribeAll();
    if (mManager)
        mManager->RemoveWidget(this);
    // Needs mImpl, which holds the pointer to the control, so it comes well before mImpl is
    // released.
    RemoveDevelopObjectControl();
    mGui.reset();
    mZadvizhka.reset();
    // SetUpLocation gave the belt a plain pointer to the location board as its pause source. It
    // has to be cleared before that board goes.
    if (mBelt)
        mBelt->SetPauseSource(nullptr);
    mLocationBoard.reset();
    if (mDiary && HasWidget(mDiary.get()))
        RemoveWidget(mDiary.get());
    mDiary.reset();
    // The cursor goes before the belt, because its select callback holds a plain pointer to the
    // belt.
    if (mLevelCursor && HasWidget(mLevelCursor.get()))
        RemoveWidget(mLevelCursor.get());
    mLevelCursor.reset();
    mBeltDeveloper.reset();
    mBelt.reset();
    // Empties the widget tree while mImpl still holds the dialogs and an open game menu; mImpl is
    // released after that.
    RemoveAllWidgets(false, false);
    mImpl.reset();
}

// Accepts null and a panel already in the tree, so set-up can pass optional panels without checks.
// The order of the calls matters, as later panels lie above earlier ones.
void Game_Board::AddPanel(Fendle::Widget* panel)
{
    if (panel && !HasWidget(panel))
        AddWidget(panel);
}

// Builds the panels in dependent steps and asks between them whether loading should stop. False
// means it stopped early: what was built so far stays in the members for the destructor, and
// mSetUpComplete is not set here.
bool Game_Board::SetUpLocation(const nstd::string& locationName, LocationLoadProgress& progress)
{
    mLocationName = locationName;
    // Saving stays off until AddedToManager turns it on again, so the profile is not saved from a
    // board that is still being restored.
    if (ProfileManager* profiles = GetProfileManager())
        profiles->SetSavingEnabled(false);
    progress.AddTotal(kSetUpSteps);
    progress.SetText("in-game screen of " + locationName);
    // If this location was saved while its complete overlay ran, the overlay is started again here
    // and counts on once the board is updated.
    mCompleteOverlay.SetLocation(locationName);
    mLevelCursor = new Level_Cursor(locationName);
    mLevelCursor->Resize(0, 0, kScreenWidth, kScreenHeight);
    mBelt = new NewBeltPackWidget(locationName);
    // The callback returns whether the belt holds an item after the selection. It keeps a plain
    // belt pointer, so the belt must outlive the cursor.
    mLevelCursor->SetBeltSelect([belt = mBelt.get()](const nstd::string& itemId) {
        belt->SetSelectedItem(itemId);
        return belt->GetHeldItem() != nullptr;
    });
    mImpl->dialogs = new BlackBarManager;
    mImpl->dialogs->SetHost(this);
    mImpl->dialogs->LoadLocationStrings(locationName);
    // The diary gets plain pointers to the photo settings and the task list, both of which belong
    // to the board and must outlive it.
    mDiary = new Diary(&mPhotoSettings, mTaskList.get());
    mDiary->SetShowRequest([this] { ShowDiary(1); });
    progress.Step();
    if (progress.ShouldStop())
        return false;
    GameHost* app = GetGameHost();
    // A location the game structure does not describe is played without a location board.
    if (const LocationDesc* desc = app ? app->Structure().FindLocation(locationName) : nullptr) {
        mLocationBoard = new LocationBoard(this, desc, progress);
        if (progress.ShouldStop())
            return false;
        // Added first, so that it lies below every other panel.
        AddPanel(mLocationBoard.get());
        // The belt follows the location board's pause from here on; the destructor undoes this
        // link before the location board is released.
        mBelt->SetPauseSource(mLocationBoard.get());
    } else if (!app || !app->Structure().DescriptionTold(locationName)) {
        // One the structure lists but could not describe was told as it was read.
        ReportContentError("Game_Board: no description of the location " + locationName);
    }
    mTaskList->Load("./locations", locationName);
    // The ids that open and close tasks are raised by the levels just read.
    if (mLocationBoard) {
        mLocationBoard->TakeLevelNames();
        // The task list must be loaded by now, since the names it read are handed to the location
        // board here.
        mLocationBoard->ResolveStoryNames(mTaskList->NamesRead());
    }
    progress.Step();
    if (progress.ShouldStop())
        return false;
    // Without an application the index is -1, and the display is still built.
    const int index = app ? app->Structure().FindLocationIndex(locationName) : -1;
    mGui = new Gui_Board(this, locationName, index, &progress);
    progress.Step();
    if (progress.ShouldStop())
        return false;
    // The display exists by now, so a call such as SetHudISpyLevel made during the restore would
    // not be dropped at its null check.
    if (mLocationBoard)
        mLocationBoard->RestoreState(progress);
    progress.Step();
    if (progress.ShouldStop())
        return false;
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    // The sliding panel is optional: without its loaded image mZadvizhka stays null, and the
    // methods that use it check for that.
    if (boost::intrusive_ptr<Fendle::Image> image =
            resources ? resources->GetImageIfLoaded("IMAGE_ZADVIZHKA") : boost::intrusive_ptr<Fendle::Image>()) {
        const Fendle::TPoint<int> mainPos = PropertyPoint("GUI_PanelMainPos", Fendle::TPoint<int>(-1, -1));
        const Fendle::TPoint<int> ispyPos = PropertyPoint("GUI_PanelISPYPos", Fendle::TPoint<int>(-1, -1));
        mZadvizhka = new Zadvizhka(locationName, image.get(), mainPos.x, mainPos.y, ispyPos.x, ispyPos.y);
        mZadvizhka->SetSlideTime(kIspyPanelSlideSeconds);
    }
    if (mGui) {
        if (mZadvizhka)
            mZadvizhka->Load();
        // These calls set the stacking from bottom to top: belt, sliding panel, display, tasks,
        // photo, dialogs, cursor, complete overlay, pause overlay. Moving a call changes what
        // covers what.
        AddPanel(mBelt.get());
        AddPanel(mZadvizhka.get());
        AddPanel(mGui.get());
    }
    // The task page takes the mouse only while it is open.
    AddPanel(mTaskList.get());
    // The photo belongs to the location board, which got it from MakePhoto. The tree is given the
    // photo's resident widget, not the photo itself.
    if (Photo* photo = LocationPhotoOf())
        AddPanel(&photo->GetResident());
    AddPanel(mImpl->dialogs.get());
    AddPanel(mLevelCursor.get());
    AddPanel(&mCompleteOverlay);
    AddPanel(&mPauseOverlay);
    // The saved changes have to be in place before the replay is chosen from them.
    if (const LocationState* record = LocationRecord(locationName))
        mStateChanges = record->LocStates;
    // Raised on the main thread when the board is handed over, so that no event of the
    // loading thread reaches the main thread's listeners.
    ChooseStateChangeToReplay();
    mSetUpComplete = true;
    return true;
}

// Turns the saved change of this location, if there is one, into an event kept in mReplay. Taking
// the first match is enough, because OnLocationChageState keeps one record per location name.
void Game_Board::ChooseStateChangeToReplay()
{
    mReplayPending = false;
    for (const GameEvent_LocationChageState& record : mStateChanges) {
        if (!(record.location_name == mLocationName))
            continue;
        mReplay.obj_name = record.obj_name;
        mReplay.state_name = record.state_name;
        mReplay.offset = record.offset;
        // The state was reached in an earlier visit, so it is asked for without a wait.
        mReplay.delay = 0.0f;
        mReplayPending = true;
        return;
    }
}

// Raises what ChooseStateChangeToReplay prepared. AddedToManager calls it when mReplayPending is
// set, so mReplay holds a chosen change by then.
void Game_Board::ReplayStateChange()
{
    Ovek::Generator<GameEvent_ChangeState>::Raise(mReplay);
}

// Empty when there is no application or the game structure does not describe the location, so
// callers must allow for an empty folder.
nstd::string Game_Board::LocationFolder() const
{
    GameHost* app = GetGameHost();
    const LocationDesc* desc = app ? app->Structure().FindLocation(mLocationName) : nullptr;
    return desc ? desc->dir : nstd::string();
}

// The table stays owned by the location's description; the caller gets a plain pointer, which is
// null for a location without a description.
StringTable* Game_Board::LocationStrings() const
{
    GameHost* app = GetGameHost();
    const LocationDesc* desc = app ? app->Structure().FindLocation(mLocationName) : nullptr;
    return desc ? desc->strings.get() : nullptr;
}

// The hand-over from loading to play: the music and profile saving, held back during set-up, are
// turned on, and the kept state change is raised last, when both are ready.
void Game_Board::AddedToManager(Fendle::WidgetManager* manager)
{
    setUpdateTime(0);
    Fendle::Widget::AddedToManager(manager);
    if (mLocationBoard)
        mLocationBoard->GetMusic().SetEnabled(true);
    if (ProfileManager* profiles = GetProfileManager())
        profiles->SetSavingEnabled(true);
    if (mReplayPending) {
        // Cleared before the event goes out, so adding the board to a manager again does not raise
        // the change a second time.
        mReplayPending = false;
        ReplayStateChange();
    }
}

void Game_Board::Resize(int x, int y, int width, int height)
{
    Fendle::Widget::Resize(x, y, width, height);
    // The location board and the display are given the board's rectangle here; the belt and the
    // other panels keep their own places.
    if (mLocationBoard)
        mLocationBoard->Resize(x, y, width, height);
    if (mGui)
        mGui->Resize(x, y, width, height);
}

// ---- State changes, saving ----

void Game_Board::OnLocationChageState(const GameEvent_LocationChageState& payload)
{
    if (payload.location_name.empty())
        return;
    // A newer change replaces the older one of the same location: two changes for "attic" leave
    // one record, the second. SaveState writes this list into the location's record.
    for (GameEvent_LocationChageState& record : mStateChanges) {
        if (record.location_name == payload.location_name) {
            record = payload;
            return;
        }
    }
    mStateChanges.push_back(payload);
}

// Gathers the state of the panels into the profile's records and writes the profiles at the end.
// When leaving, containers are closed first; otherwise an open container puts the entire save off,
// with nothing written.
void Game_Board::SaveState(bool leaving)
{
    if (mLocationBoard) {
        Level_Board* ordinary = mLocationBoard->GetActiveLevel();
        Level_Board* popup = mLocationBoard->GetOpenPopupLevel();
        if (leaving) {
            if (Level_Board* current = CurrentLevel())
                current->CloseContainers(true);
        } else if ((ordinary && ordinary->HasOpenContainer()) || (popup && popup->HasOpenContainer())) {
            // Both the ordinary level and an open popup count: a container open in either one is
            // enough to skip this save.
            return;
        }
    }
    if (BlackBarManager* dialogs = GetDialogs())
        dialogs->SaveState(mLocationName);
    mPauseOverlay.UpdateF(0.0f);
    // The skip button holds the live value of the puzzle's fill. It is copied into the level
    // before the location board saves its levels, or an older value would be stored.
    if (Level_Board* current = CurrentLevel(); current && current->Puzzle().mode && mGui && mGui->GetSkipButton())
        current->Puzzle().fillProgress = mGui->GetSkipButton()->GetPercent();
    if (mLocationBoard)
        mLocationBoard->SaveState(leaving);
    mCompleteOverlay.Save();
    if (mLevelCursor)
        mLevelCursor->SaveState();
    if (mGui)
        mGui->Save(mLocationName);
    if (mBelt)
        mBelt->Save();
    if (mTaskList)
        mTaskList->Save();
    if (mDiary)
        mDiary->Save();
    if (mZadvizhka)
        mZadvizhka->Save();
    if (LocationState* record = LocationRecord(mLocationName))
        record->LocStates = mStateChanges;
    // Comes last, because the calls above put their state into the records that are written out
    // here.
    SaveProfiles();
}

// ---- Panels asked by the application and the display ----

bool Game_Board::IsPlayActive() const { return !IsDiaryShown() && !IsPhotoInProgress(); }

// A location without a photo counts as having none in progress.
bool Game_Board::IsPhotoInProgress() const
{
    const Photo* photo = LocationPhotoOf();
    return photo != nullptr && !photo->IsIdle();
}

// Being in the widget tree is what makes the diary open; no separate flag is kept, so ShowDiary
// only has to add or remove it.
bool Game_Board::IsDiaryShown() const { return mDiary && HasWidget(mDiary.get()); }

void Game_Board::ShowDiary(int mode)
{
    if (!mDiary)
        return;
    // The deselect event goes out for whatever mode is passed, even if the diary then stays as it
    // is.
    Ovek::Generator<GameEvent_SetDeselect>::Raise(GameEvent_SetDeselect{});
    if (!mLocationBoard)
        return;
    // Mode 1 opens and mode 2 closes. Opening an open diary or closing a closed one changes
    // nothing, so the widget is not added twice.
    if (mode == 1 && !IsDiaryShown())
        AddWidget(mDiary.get());
    else if (mode == 2 && IsDiaryShown())
        RemoveWidget(mDiary.get());
}

void Game_Board::ShowTaskList()
{
    if (mTaskList)
        mTaskList->Show(true);
}

// Sets up the exit that UpdateF then fades out and PerformExit carries out. Asking for the same
// action again is ignored, so the running fade does not start over; a different action takes its
// place and fades from 0.
void Game_Board::StartExit(int action)
{
    if (action == mExitAction)
        return;
    if (Level_Board* ordinary = mLocationBoard ? mLocationBoard->GetActiveLevel() : nullptr)
        ordinary->StopSounds();
    mExitAction = action;
    mExitTimer = 0.0f;
    mExitPerformed = false;
}

void Game_Board::GoToLevel(const nstd::string& levelName)
{
    if (levelName.empty() || !mLocationBoard)
        return;
    mLocationBoard->ShowLevelByName(levelName);
}

void Game_Board::FinishDialogs(bool all)
{
    if (BlackBarManager* dialogs = GetDialogs())
        dialogs->ShowAll(all);
}

void Game_Board::NoteDialogPress()
{
    if (BlackBarManager* dialogs = GetDialogs())
        dialogs->NotePress();
}

void Game_Board::FinishDialogsOnRelease()
{
    if (BlackBarManager* dialogs = GetDialogs())
        dialogs->FinishOnRelease();
}

bool Game_Board::IsDialogActive()
{
    BlackBarManager* dialogs = GetDialogs();
    return dialogs != nullptr && dialogs->IsDialogActive();
}

// The cursor's selection holder knows the hovered object. Null means either no cursor, no holder
// or nothing under the mouse.
Selectable* Game_Board::GetHoveredObject()
{
    Selected_Obj* holder = mLevelCursor ? mLevelCursor->GetSelectedObj() : nullptr;
    return holder ? holder->GetHoveredObject() : nullptr;
}

Level_Board* Game_Board::CurrentLevel() const { return mLocationBoard ? mLocationBoard->GetCurrentLevel() : nullptr; }

bool Game_Board::HasCurrentLevel() const { return CurrentLevel() != nullptr; }

nstd::string Game_Board::CurrentLevelName() const
{
    const Level_Board* level = CurrentLevel();
    return level ? level->GetLevelName() : nstd::string();
}

bool Game_Board::IsCurrentLevelPuzzle() const
{
    const Level_Board* level = CurrentLevel();
    return level && level->Puzzle().mode;
}

bool Game_Board::IsCurrentLevelIspy() const
{
    const Level_Board* level = CurrentLevel();
    return level && level->Desc().i_spy;
}

float Game_Board::CurrentLevelPuzzleFill() const
{
    const Level_Board* level = CurrentLevel();
    return level ? level->Puzzle().fillProgress : 0.0f;
}

nstd::string Game_Board::CurrentLevelHelpObject() const
{
    const Level_Board* level = CurrentLevel();
    return level ? level->Desc().help_obj : nstd::string();
}

// Finds the level by name among the ordinary levels and the popups, so the value can be stored for
// a level that is not the current one. The first puzzle level with that name takes it; without a
// match nothing changes.
void Game_Board::StorePuzzleFill(const nstd::string& levelName, float percent)
{
    if (!mLocationBoard)
        return;
    for (const auto* list : {&mLocationBoard->Levels(), &mLocationBoard->Popups()}) {
        for (const auto& level : *list) {
            if (level && level->Puzzle().mode && level->GetLevelName() == levelName) {
                level->Puzzle().fillProgress = percent;
                return;
            }
        }
    }
}

void Game_Board::UseHint()
{
    if (mLocationBoard)
        mLocationBoard->UseHint();
}

// True tells that there was a current level to pass the request to, not that a puzzle was solved.
bool Game_Board::SkipPuzzle()
{
    Level_Board* level = CurrentLevel();
    if (!level)
        return false;
    level->SkipPuzzle();
    return true;
}
void Game_Board::TakePhoto()
{
    if (mLocationBoard)
        mLocationBoard->TakePhoto();
}

void Game_Board::FinishPhoto()
{
    if (Photo* photo = LocationPhotoOf())
        photo->Finish();
}
void Game_Board::SwitchFlashLight()
{
    Level_Board* ordinary = mLocationBoard ? mLocationBoard->GetActiveLevel() : nullptr;
    OrbLight* light = mLocationBoard ? mLocationBoard->GetOrbLight() : nullptr;
    // The light tells its present state and the ordinary level does the switching, so both must
    // exist. An open popup is not asked.
    if (ordinary && light)
        ordinary->SwitchOrb(!light->IsOn());
}

void Game_Board::SetTipTimes(float first, float period)
{
    if (mLocationBoard)
        mLocationBoard->GetHints().SetTipTimes(first, period);
}

// Each of the three parts pauses in its own way: the location board stops as a whole, the sliding
// panel ignores the mouse and the belt is disabled. The same call with false undoes them together.
void Game_Board::PausePlay(bool paused)
{
    if (mLocationBoard)
        mLocationBoard->SetPaused(paused);
    if (mZadvizhka)
        mZadvizhka->SetMouseIgnored(paused);
    if (mBelt)
        mBelt->SetDisabled(paused);
}

bool Game_Board::IsLocationPaused() const { return mLocationBoard && mLocationBoard->IsPaused(); }
void Game_Board::OpenGameMenu(Gui_MenuParent* owner)
{
    // A non-null gameMenu means the menu is open, so a second request does not put another one on
    // top.
    if (!mImpl || mImpl->gameMenu)
        return;
    mImpl->gameMenu = new GuiGameMenu(owner);
    AddWidget(mImpl->gameMenu.get());
}

void Game_Board::CloseGameMenu()
{
    if (!mImpl || !mImpl->gameMenu)
        return;
    if (HasWidget(mImpl->gameMenu.get()))
        RemoveWidget(mImpl->gameMenu.get());
    // The closed menu is kept until the next UpdateF. The close may come from the menu's own code,
    // which must be able to return before the menu is deleted.
    mImpl->closedGameMenu = std::move(mImpl->gameMenu);
}

bool Game_Board::IsGameMenuOpen() const { return mImpl && mImpl->gameMenu; }
void Game_Board::FreezeBelt(bool frozen)
{
    if (mBelt)
        mBelt->frozen = frozen;
}

// Moves the belt and the task list by the same step, so they keep their distance; a positive step
// adds to the belt's y and takes it down.
void Game_Board::MoveHudNeighbours(int step)
{
    if (mBelt)
        mBelt->Move(mBelt->mX, mBelt->mY + step);
    if (mTaskList)
        mTaskList->MoveVertically(step);
}

// Over the extended sliding panel: the current level's find list, then its effects and the
// missed-click penalty as one scene.
void Game_Board::DrawFindList(Fendle::Graphics& graphics)
{
    LocationBoard* board = GetLocationBoard();
    Level_Board* level = board != nullptr ? board->GetCurrentLevel() : nullptr;
    CISpyObjList* list = level != nullptr ? level->GetFindList() : nullptr;
    // Until the panel has slid out completely nothing is drawn, so the list does not appear over a
    // moving panel.
    if (list == nullptr || !mZadvizhka || !mZadvizhka->IsFullyOut())
        return;
    list->Draw(graphics);
    // The group is built for this call and released at its end. Drawn after the list, the effects
    // and the penalty lie above the list's texts.
    boost::intrusive_ptr<Ovek::SGxVecGroup> scene(new Ovek::SGxVecGroup);
    scene->addChild(list->GetParticleManager().get());
    if (Penalty* penalty = board->GetPenalty(); penalty != nullptr && penalty->Effect() != nullptr)
        scene->addChild(penalty->Effect());
    drawScene(graphics, scene.get());
}
// The player's hint pointer and the tip pointer lie above the belt, the sliding panel and
// the display, so a hint at a belt item shows; the tips go with the display when it hides.
void Game_Board::AddHintScenes(Ovek::SGxVecGroup& group, bool allowed, bool hudShown)
{
    // Returning here leaves the tips as they are; the reset below happens when hints are allowed
    // but the display is hidden.
    if (!allowed || !mLocationBoard || !mLocationBoard->NoLevelPending())
        return;
    LocationHints& hints = mLocationBoard->GetHints();
    hints.AddPointerScenes(group, *hints.GetHint());
    if (hudShown)
        hints.AddPointerScenes(group, *hints.GetTips());
    else
        hints.GetTips()->Reset();
}
void Game_Board::AddBeltOverlayScenes(Ovek::SGxVecGroup& group)
{
    if (mBelt)
        mBelt->AddOverlayNodes(group);
}

// ---- What the location board asks of the panels ----

std::unique_ptr<LocationPhoto> Game_Board::MakePhoto(const nstd::string& locationName)
{
    // The photo gets a plain pointer to the board's photo settings, so it must go before the
    // board. The destructor releases the location board, its owner, in time.
    auto photo = std::make_unique<Photo>();
    photo->Load(&mPhotoSettings, locationName);
    return photo;
}

// The location board knows its photo by the base type. The cast gives null for another kind of
// photo, and the callers treat that like no photo.
Photo* Game_Board::LocationPhotoOf() const
{
    return mLocationBoard ? dynamic_cast<Photo*>(mLocationBoard->GetPhoto()) : nullptr;
}

bool Game_Board::IsPointOnHudNotBelt(int x, int y) const
{
    // The belt is asked first and wins where it is visible, even if the display also covers the
    // point. IsPointVisible wants coordinates within the belt: with the belt at x 100, a point at
    // 130 is passed as 30.
    if (NewBeltPackWidget* belt = mBelt.get();
        belt != nullptr && belt->mVisible && belt->Contains(x, y) && belt->IsPointVisible(x - belt->mX, y - belt->mY))
        return false;
    return mGui && mGui->IsPointOnHud(x, y);
}

void Game_Board::UpdateHudForLevel()
{
    if (mGui)
        mGui->UpdateForLevel();
}

void Game_Board::SetPhotoNeeded(bool needed)
{
    if (mGui)
        mGui->SetPhotoNeeded(needed);
}

void Game_Board::SetHudISpyLevel(bool ispy)
{
    if (mGui)
        mGui->SetISpyLevel(ispy);
}

// False means there is no display, and then neither output is written, so the caller must not read
// them.
bool Game_Board::GetHudState(bool& shown, float& hiddenSeconds) const
{
    if (!mGui)
        return false;
    shown = mGui->IsShown();
    hiddenSeconds = mGui->HiddenTimer();
    return true;
}

void Game_Board::SetHudHiddenTime(float seconds)
{
    if (mGui)
        mGui->SetHiddenTimer(seconds);
}

void Game_Board::SetSlidingPanelDisabled(bool disabled)
{
    if (mZadvizhka)
        mZadvizhka->SetDisabled(disabled);
}

void Game_Board::SetSlidingPanelContent(bool extended, const nstd::string& targetLevel)
{
    if (mZadvizhka)
        mZadvizhka->SetContent(extended, targetLevel);
}

// A missing belt counts as not busy, so nothing waits for it.
bool Game_Board::IsBeltBusy() const { return mBelt && !mBelt->IsIdle(); }

void Game_Board::HurryBelt()
{
    if (mBelt)
        mBelt->HurryAction();
}

void Game_Board::SetBeltActiveLevel(const nstd::string& levelName, bool leaving)
{
    if (mBelt)
        mBelt->SetActiveLevel(levelName, leaving);
}

// Registers one lookup per kind of name, run when a name is resolved and not here. The lookups for
// buttons, tasks and diary pages keep plain pointers to the panels, so the resolver must not use
// them after the panels are gone.
void Game_Board::DefineGameNames(tesk::NameResolver& names) const
{
    if (mBelt)
        mBelt->DefineItemNames(names);
    // A location of the game structure (one whose description was told is not told again).
    names.Define(game_names::kLocation, [](const tesk::NameUse& use, std::string&) {
        // The answer separates two failures: kUnsound when the question cannot be settled, as
        // without an application, and kMissing when the structure can be asked and does not have
        // the name.
        GameHost* app = GetGameHost();
        if (app == nullptr)
            return tesk::NameFound::kUnsound;
        const nstd::string name(use.name.c_str());
        if (app->Structure().FindLocation(name) != nullptr)
            return tesk::NameFound::kFound;
        return app->Structure().DescriptionTold(name) ? tesk::NameFound::kUnsound : tesk::NameFound::kMissing;
    });
    // A button of the in-game display that content shows or hides.
    if (const Gui_Board* hud = mGui.get()) {
        names.Define(tesk::names::kWidget, [hud](const tesk::NameUse& use, std::string& where) {
            where = std::string("among the buttons of ") + Gui_Board::kLayout;
            // The place written to where names the layout that was searched, so a report of a
            // missing button can say where to look.
            return hud->FindButton(nstd::string(use.name.c_str())) != nullptr ? tesk::NameFound::kFound
                                                                             : tesk::NameFound::kMissing;
        });
    }
    if (const NewTaskList* tasks = mTaskList.get()) {
        // The tasks lie in the location's task list: told not sound, it is not told again for
        // each event a level raises.
        const std::string taskList =
            "locations/" + std::string(mLocationName.c_str()) + "/" + NewTaskList::kFileName;
        // Compared as views of the stored text, so going through the tasks makes no copies of
        // their event names.
        names.Define(game_names::kTaskEvent, tesk::PointingInto(taskList, [tasks](const tesk::NameUse& use, std::string&) {
            // An event opens a task (its "born") or completes one (its "die").
            for (const NewTaskList::Task& task : tasks->Tasks())
                if (std::string_view(task.born.c_str(), task.born.size()) == use.name ||
                    std::string_view(task.die.c_str(), task.die.size()) == use.name)
                    return tesk::NameFound::kFound;
            return tesk::NameFound::kMissing;
        }));
    }
    if (const Diary* diary = mDiary.get()) {
        const std::string layout = std::string(Diary::kFolder) + "Diary.xml";
        names.Define(game_names::kDiaryPage, tesk::PointingInto(layout, [diary](const tesk::NameUse& use, std::string&) {
            // A story page may be named with its "_story." or by "story_page" beside it.
            const std::string story = "_story." + use.name;
            // The name "attic" finds a page called "attic" or "_story.attic", in either of the two
            // lists.
            for (const tesk::vector<PagePtr>* pages : {&diary->DiaryPages(), &diary->StoryPages()})
                for (const PagePtr& page : *pages)
                    if (std::string_view(page->Name().c_str(), page->Name().size()) == use.name ||
                        std::string_view(page->Name().c_str(), page->Name().size()) == story)
                        return tesk::NameFound::kFound;
            return tesk::NameFound::kMissing;
        }));
    }
}

void Game_Board::ResolveGameNames(const std::function<void(tesk::NameResolver&)>& location)
{
    if (mBelt)
        mBelt->ResolveNames(location);
}

// Gives the hint search a snapshot of the belt: ids, level paths and screen positions as they are
// now. Later scrolling does not change the returned entries.
tesk::vector<HintSearchHost::BeltItem> Game_Board::GetBeltItems() const
{
    tesk::vector<HintSearchHost::BeltItem> items;
    if (!mBelt)
        return items;
    for (int i = 0; i < mBelt->GetItemCount(); ++i) {
        NewBeltPackItemPtr item = mBelt->GetItem(i);
        // Empty places are passed over, so an index in the result need not match the belt's: items
        // at 0 and 2 with nothing at 1 come out as entries 0 and 1.
        if (!item)
            continue;
        HintSearchHost::BeltItem entry;
        entry.id = item->GetId();
        // An item without info is still listed, with an empty level path.
        entry.levelPath = item->GetInfo() ? item->GetInfo()->level_path : nstd::string();
        entry.x = item->screenPosition.x;
        entry.y = item->screenPosition.y;
        items.push_back(entry);
    }
    return items;
}

int Game_Board::GetBeltSlotWidth() const { return mBelt ? mBelt->GetSlotWidth() : 0; }

bool Game_Board::IsBeltItemInView(const nstd::string& id) const { return mBelt && mBelt->IsItemInView(id); }

// Returns the item's x after the scroll, so a hint can point at its new place. 0 also stands for
// no belt or no such item, so the result alone does not prove that the item exists.
float Game_Board::ScrollBeltToItem(const nstd::string& id)
{
    if (!mBelt)
        return 0.0f;
    mBelt->ScrollToItem(id, true);
    // An update of zero length lets the belt take up the scroll without moving time on, before the
    // position is read.
    mBelt->UpdateF(0.0f);
    const NewBeltPackItem* item = mBelt->FindItem(id);
    return item != nullptr ? item->screenPosition.x : 0.0f;
}

// ---- Developer hooks ----

void Game_Board::FillHintButton()
{
    if (FillingButton* button = mGui ? mGui->GetHintButton() : nullptr)
        button->SetPercent(100.0f);
}

void Game_Board::FillSkipButton()
{
    if (FillingButton* button = mGui ? mGui->GetSkipButton() : nullptr)
        button->SetPercent(100.0f);
}

void Game_Board::AddAllDiaryPages()
{
    if (!mDiary)
        return;
    // The pages are requested first; a diary already on screen is then taken out and put back, so
    // that it opens anew with them.
    mDiary->RequestAllPages();
    if (IsDiaryShown()) {
        RemoveWidget(mDiary.get());
        AddWidget(mDiary.get());
    }
}

tesk::vector<TVector2<float>> Game_Board::DeveloperMousePoints() const
{
    tesk::vector<TVector2<float>> points;
    // The mouse is given in the ordinary level's own coordinates: at 300 on screen with the level
    // at 50, the point is 250. Without such a level the list is empty.
    if (const Level_Board* level = mLocationBoard ? mLocationBoard->GetActiveLevel() : nullptr)
        points.push_back(TVector2<float>(mMousePos.x - float(level->mX), mMousePos.y - float(level->mY)));
    return points;
}

void Game_Board::ToggleBeltPackDeveloperWidget()
{
    if (!tesk::gDeveloperMode)
        return;
    // The pointer itself is the on and off state: if it is set, this call closes the widget,
    // otherwise it makes a new one. Closing comes before the belt check, so it works without a
    // belt.
    if (mBeltDeveloper) {
        if (HasWidget(mBeltDeveloper.get()))
            RemoveWidget(mBeltDeveloper.get());
        mBeltDeveloper.reset();
        return;
    }
    if (!mBelt)
        return;
    mBeltDeveloper = new BeltPackDeveloperWidget(*mBelt);
    AddWidget(mBeltDeveloper.get());
}

// One control at a time: a new one takes the place of the old. Null is ignored and removes
// nothing; that needs RemoveDevelopObjectControl.
void Game_Board::SetDevelopObjectControl(Fendle::Widget* control)
{
    if (!control || !mImpl)
        return;
    RemoveDevelopObjectControl();
    mImpl->developObjectControl = control;
    AddWidget(control);
}

void Game_Board::RemoveDevelopObjectControl()
{
    if (!mImpl || !mImpl->developObjectControl)
        return;
    if (HasWidget(mImpl->developObjectControl))
        RemoveWidget(mImpl->developObjectControl);
    // Cleared even when the widget has already left the tree, so the plain pointer is not used
    // again.
    mImpl->developObjectControl = nullptr;
}

// ---- The frame ----

void Game_Board::UpdateF(float hundredths)
{
    // Read before the rest of the frame, because the cursor choice below and the panel test work
    // from this position. Without a manager the last position stays.
    if (mManager) {
        mMousePos = TVector2<float>(float(mManager->LastMouseX()), float(mManager->LastMouseY()));
    }
    // Frees a menu closed since the last update; the call that closed it has returned by now.
    if (mImpl)
        mImpl->closedGameMenu.reset();
    Ovek::SGxWidget<Fendle::Widget>::UpdateF(hundredths);
    const float dt = hundredths * 0.01f;
    Selected_Obj* holder = mLevelCursor ? mLevelCursor->GetSelectedObj() : nullptr;
    // Runs after the widgets have updated and before the cursor is chosen, so ChooseCursor sees
    // the item the belt now holds.
    if (mBelt && holder)
        mImpl->beltItem.SyncWithBelt(dt, *mBelt, *holder);
    ChooseCursor();
    // IsFinished stays true once set, so mLocationFinished is what keeps this from running again
    // in the next frame.
    if (mCompleteOverlay.IsFinished() && !mLocationFinished)
        FinishLocation();
    // While the location is paused both fades stand still, and an exit asked for during the pause
    // is carried out after it.
    if (!IsLocationPaused()) {
        // The timer leaves 0 with the first step that has time in it, so the sound goes with the
        // start of the fade-in.
        if (mFadeInTimer == 0.0f) {
            if (GameHost* app = GetGameHost())
                app->PlaySound("SOUND_GUI_LEVEL_BEGIN");
        }
        mFadeInTimer = std::clamp(mFadeInTimer + dt, 0.0f, mFadeInLength);
        // A negative timer means that no exit was asked for; StartExit sets it to 0 and the count
        // begins here.
        if (mExitTimer >= 0.0f) {
            mExitTimer = std::clamp(mExitTimer + dt, 0.0f, mExitFadeLength);
            // Once: the board stays until the application removes it.
            if (mExitTimer == mExitFadeLength && !mExitPerformed) {
                // Set before the call, so the exit is marked as done whatever the application does
                // with the board during it.
                mExitPerformed = true;
                PerformExit();
            }
        }
    }
    MarkDirtySelf();
}

// Hands the exit to the application. Without one nothing is done, and as UpdateF has already
// marked the exit as performed, it is not tried again.
void Game_Board::PerformExit()
{
    GameHost* app = GetGameHost();
    if (!app)
        return;
    // The application may drop its last reference to the board in the calls below. This one keeps
    // the board alive until the switch is done.
    boost::intrusive_ptr<Game_Board> keep(this);
    switch (mExitAction) {
    case kExitMainMenu:
        app->RemoveGameBoard();
        app->ShowMainScreen();
        break;
    case kExitNextLocation:
        app->GoToNextLocation();
        break;
    case kExitRestart:
        app->RestartLocation(true);
        break;
    default:
        break;
    }
}

// Moves the profile on to the next location before the exit fade starts: at list index 4 the
// current location becomes 5. A negative list index leaves the profile as it is, and the exit
// starts all the same.
void Game_Board::FinishLocation()
{
    mLocationFinished = true;
    GameHost* app = GetGameHost();
    ProfileManager* profiles = GetProfileManager();
    if (app && profiles && app->ListIndex() >= 0)
        profiles->SetCurrentLocationIndex(app->ListIndex() + 1);
    StartExit(kExitNextLocation);
    tesk::sound::Music::StopAll(kFinishMusicFade);
}

// Picks the cursor by rank: an item held from the belt, an item pointed at, the diary's request, a
// photo in progress, the extended panel, then the current level. The first that applies wins.
void Game_Board::ChooseCursor()
{
    GameHost* app = GetGameHost();
    if (!app)
        return;
    int slot = app->FindCursor("CURSOR_POINTER");
    // While the belt is busy none of the cases below is asked and the plain pointer stays.
    if (!mBelt || mBelt->IsIdle()) {
        if (mBelt && mBelt->GetHeldItem())
            slot = app->FindCursor("CURSOR_DRAGGING");
        else if (mBelt && mBelt->GetPointedItem())
            slot = app->FindCursor("CURSOR_HAND");
        else if (IsDiaryShown() && mDiary->GetCursorRequest() != -1)
            slot = mDiary->GetCursorRequest();
        else if (IsPhotoInProgress())
            slot = app->FindCursor("CURSOR_POINTER");
        else if (MouseOverFullPanel())
            slot = app->FindCursor("CURSOR_JUMP_ISPY");
        else if (Level_Board* level = IsLocationPaused() ? nullptr : CurrentLevel())
            slot = level->GetCursor();
    }
    // -1 stands for no cursor, from a failed lookup or from the level, and becomes slot 0.
    if (slot == -1)
        slot = 0;
    // The application is told just when the slot changes, and a slot beyond its table is ignored,
    // leaving the present cursor.
    if (slot != app->CursorIndex() && slot < Fendle::FendleAppBase::kCursorSlots) {
        app->SetCursorIndex(slot);
        app->UpdateCursor();
    }
}

// ---- Drawing ----

void Game_Board::DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics)
{
    // The widgets are drawn first, then the tooltips and the developer overlay, then the fades,
    // which darken those too. The complete overlay comes last, so the fades do not cover it.
    Ovek::SGxWidget<Fendle::Widget>::DrawAll(flags, graphics);
    // A context of its own takes the board's translation, so the caller's context is not shifted.
    Fendle::Graphics own(graphics);
    own.SetTranslation(mX, mY);
    if (!IsLocationPaused())
        DrawTooltips(own);
    if (tesk::gDeveloperMode)
        DrawDeveloperOverlay(own);
    DrawFades(own);
    mCompleteOverlay.DrawOverlay(own);
}

void Game_Board::DrawTooltips(Fendle::Graphics& graphics)
{
    Level_Board* ordinary = mLocationBoard ? mLocationBoard->GetActiveLevel() : nullptr;
    // Object tooltips need developer mode, the switch and an ordinary level together. The belt's
    // tooltips below are collected either way, with the switch passed on to the belt.
    if (tesk::gDeveloperMode && ShowTooltipsSwitch() && ordinary) {
        for (const GameObjectPtr& object : ordinary->Objects()) {
            const Vector3 at = object->GetPos();
            nstd::string text;
            object->GetTooltip(text, TVector2<float>(at.x, at.y));
            if (!text.empty())
                DrawTooltip(graphics, text, Fendle::TPoint<int>(static_cast<int>(at.x), static_cast<int>(at.y)));
        }
    }
    if (!mBelt)
        return;
    tesk::vector<nstd::string> texts;
    tesk::vector<Fendle::TPoint<int>> points;
    mBelt->CollectTooltips(texts, points, ShowTooltipsSwitch());
    // Texts and points belong together by index; stopping at the shorter list keeps the reads
    // within both.
    for (size_t i = 0; i < texts.size() && i < points.size(); ++i)
        DrawTooltip(graphics, texts[i], points[i]);
}

// Contains takes board coordinates and IsPointVisible takes coordinates within the panel, hence
// the subtraction. A panel that is still sliding does not count.
bool Game_Board::MouseOverFullPanel() const
{
    if (!mZadvizhka || !mZadvizhka->IsFullyOut())
        return false;
    const int x = static_cast<int>(mMousePos.x);
    const int y = static_cast<int>(mMousePos.y);
    return mZadvizhka->Contains(x, y) && mZadvizhka->IsPointVisible(x - mZadvizhka->mX, y - mZadvizhka->mY);
}

void Game_Board::DrawFades(Fendle::Graphics& graphics)
{
    const Ovek::Color previous = graphics.GetColor();
    if (mFadeInTimer < mFadeInLength) {
        // Runs from black to clear: a quarter of the way, 255 * 0.25 = 63.75 is rounded to 64 and
        // the alpha is 191.
        graphics.SetColor(Ovek::Color(0, 0, 0, 255 - Nearest(255.0f * mFadeInTimer / mFadeInLength)));
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    }
    // The upper end is included, so the screen stays fully black from the end of the fade until
    // the application removes the board.
    if (mExitTimer > 0.0f && mExitTimer <= mExitFadeLength) {
        graphics.SetColor(Ovek::Color(0, 0, 0, Nearest(255.0f * mExitTimer / mExitFadeLength)));
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
    }
    graphics.SetColor(previous);
}

void Game_Board::DrawTooltip(Fendle::Graphics& graphics, const nstd::string& text, const Fendle::TPoint<int>& position)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    DrawTooltipIn(graphics, resources ? resources->GetFont("FONT_TOOLTIP") : nullptr, text, position);
}

// Splits the text into lines, measures the widest, keeps the block's start on the screen and draws
// line by line. A missing font or an empty text draws nothing.
void Game_Board::DrawTooltipIn(Fendle::Graphics& graphics, Fendle::Font* font, const nstd::string& text,
                               const Fendle::TPoint<int>& position)
{
    if (!font || text.empty())
        return;
    const Ovek::Color color = tesk::GetAppPropColor("GUI_TooltipColor", Ovek::Color(0, 0, 0, 255));
    const TextLines lines = SplitColoredText(text, "\n", false, true);
    int widest = 0;
    for (const nstd::string& line : lines)
        widest = std::max(widest, ColoredTextWidth(font, line));
    const Fendle::TPoint<int> offset = PropertyPoint("GUI_TooltipPos", Fendle::TPoint<int>(0, 0));
    const int spacing = font->mHeight + font->mLineSpacing;
    // Keeps the widest line on the screen: on one 1000 wide, a text 200 wide asked for at 900
    // starts at 800. The inner max holds the upper bound at 0 for a text wider than the screen, as
    // std::clamp needs bounds in order.
    const int x = std::clamp(position.x + offset.x, 0, std::max(0, kScreenWidth - widest));
    // y is the baseline of the first line, so its least value is one line's spacing and not 0,
    // which leaves room for the letters above it.
    const int y = std::clamp(position.y + offset.y, spacing, kScreenHeight);
    Fendle::Font* previousFont = graphics.GetFont();
    const Ovek::Color previousColor = graphics.ExchangeColor(Ovek::kOpaqueWhite);
    graphics.SetFont(font);
    // The lines go down from y by the spacing: with y 100 and a spacing of 20, three lines lie at
    // 100, 120 and 140, sharing one left edge.
    for (size_t i = 0; i < lines.size(); ++i)
        graphics.DrawColoredString(lines[i].c_str(), static_cast<int>(lines[i].length()), x,
                                   y + static_cast<int>(i) * spacing, color,
                                   kTooltipTextFlags);
    graphics.SetFont(previousFont);
    graphics.SetColor(previousColor);
}
