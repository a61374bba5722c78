// LocationBoard: the screen of one location inside the in-game board: it owns the levels
// of the location (ordinary and popup), shows one ordinary level with at most one popup
// over it, switches between them with transitions, and keeps what lives as long as the
// location: hint states, penalty, music, pending jumps and wrong-click dialogs.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <memory>

#include "Events/GameEventRecords.h"
#include "GAME/LevelBoardOwner.h"
#include "GAME/Level_Board.h"
#include "GAME/Penalty.h"
#include "Gui/GuiParents.h"
#include "Gui/Pauseable.h"
#include "Hints/LocationHint.h"
#include "Location/LocationBoardOwner.h"
#include "Location/LocationHints.h"
#include "Location/LocationPhoto.h"
#include "Location/LocationMusicPlayer.h"
#include "Location/TransitionLevel.h"
#include "Settings/LocationDesc.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Subscriber.h"

class GuiWidget;
class LocationState;
struct LocationLoadProgress;

class LocationBoard : public Ovek::SGxWidget<Fendle::Widget>,
                      public Pauseable,
                      public Ovek::Subscriber<GameEvent_JumpLevel>,
                      public Ovek::Subscriber<GameEvent_MouseClick>,
                      public Ovek::Subscriber<GameEvent_PlayAwardMusic>,
                      public Ovek::Subscriber<GE_DefApplyWrongClick>,
                      public Ovek::Subscriber<GameEvent_OnMouseUp>,
                      public Gui_MenuParent,
                      public LevelBoardOwner {
public:
    // Countdown to the tutorial question on the first location, in seconds.
    static constexpr float kTutorialDelay = 1.5f;
    // Wrong-click dialogs are numbered from 01 without gaps.
    static constexpr const char* kWrongClickDialogs = "./locations/!CommonDialogs/ObjWrong_%02d.xml";
    static constexpr const char* kTutorialLayout = "guis/dialog_windows/tutorial.xml";
    // The tutorial question's two answers.
    static constexpr tesk::Words kTutorialIds{"button id", "tutorial_ok, tutorial_cancel"};
    static constexpr const char* kLevelsListResource = "GUI_LEVELS_LIST";

    // Builds the board on the location-loading thread: the description looked up by name in
    // the game structure, then every level not completed in the profile. Stops early when
    // the progress record asks it to.
    LocationBoard(LocationBoardOwner* owner, const nstd::string& locationName, LocationLoadProgress& progress);
    // The same with the description given (a location outside the game structure).
    LocationBoard(LocationBoardOwner* owner, const LocationDesc* desc, LocationLoadProgress& progress);
    ~LocationBoard() override;
    LocationBoard(const LocationBoard&) = delete;
    LocationBoard& operator=(const LocationBoard&) = delete;

    // ---- Saved game ----
    // After the constructor: the saved record goes back to the levels and the board; a
    // resumed location shows its level without its "Enter" trigger. Called on a loading
    // thread it counts its progress there and does the rest on the main thread at the
    // hand-over (AddedToManager or the first UpdateF), so every event it raises is
    // delivered there, in order.
    void RestoreState(LocationLoadProgress& progress);
    void SaveState(bool finish);

    // ---- Widget ----
    // On the main thread: what a restore on the loading thread left to raise is raised here.
    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics) override;
    bool IsPaused() const override;

    // ---- Events ----
    void OnEvent(GameEvent_JumpLevel& record) override;
    void OnEvent(GameEvent_MouseClick& record) override;
    void OnEvent(GameEvent_PlayAwardMusic& record) override { mMusic.PlayAward(record.path); }
    void OnEvent(GE_DefApplyWrongClick& record) override;
    void OnEvent(GameEvent_OnMouseUp& record) override;
    void OnMenuAnswer(const nstd::string& answer) override;

    // ---- Level switching ----
    Level_Board* GetActiveLevel() const;
    Level_Board* GetOpenPopupLevel() const;
    Level_Board* GetCurrentLevel() const override;
    void DoJump(const GameEvent_JumpLevel& jump);
    void ShowPopup(const nstd::string& name, bool open);
    void ShowLevel(Level_Board* level, Level_Board* previous, bool runTrigger);
    void HideLevel(Level_Board* level, bool runTrigger);
    void UpdatePanelForLevel(const nstd::string& previousName);
    void WithdrawDonePanel();
    void StepLevel(bool forward);
    void ShowLevelByName(const nstd::string& name);

    // ---- Other operations ----
    void UpdateTutorial(float seconds) override;
    // Developer hooks: a hint every 1.2 s while on; the list of the location's levels as a
    // top-level widget (a second show hides it).
    void ToggleAutoHint();
    bool IsAutoHintOn() const { return mAutoHint; }
    void ShowLevelsList(bool show);
    Fendle::Widget* GetLevelsList() const { return mLevelsList.get(); }
    // Whether the developer's levels list is on screen (one for the whole program).
    static bool levelsListShown;
    bool NoLevelPending() const override { return mPendingLevels <= 0; }
    bool IsTransitionRunning() const override { return mTransition.IsRunning(); }
    // The end of a transition: the game is saved.
    void OnTransitionEnded();

    // ---- Hints and the light (the location's LocationHints) ----
    void UseHint();
    LocationHints& GetHints() { return *mHints; }

    // ---- Photo ----
    // The display's photo button: a picture of the shown level, or the prepared picture of
    // its photo task; nothing while a photo is under way.
    void TakePhoto();
    // Null without an in-game screen.
    LocationPhoto* GetPhoto() const { return mPhoto.get(); }
    bool HasPhoto(const nstd::string& path) const override { return mPhoto && mPhoto->HasPhoto(path); }
    void ResetHints() override;
    OrbLight* GetOrbLight() const override;
    void ShowTip(const HintPointPtr& point) override;
    // The location's tip pointer (null before the hints are made).
    Dorrin* GetTipPointer() const;
    tesk::vector<BeltSpot> GetBeltSpots() const override;
    bool GetHintState(nstd::string& level, tesk::vector<nstd::string>& objects) const override;

    // ---- LevelBoardOwner ----
    const nstd::string& GetLocationName() const override;
    const nstd::string& GetLocationFolder() const override;
    StringTable* GetStringTable() const override;
    int GetLevelKind(const nstd::string& levelPath) const override;
    void ChangePendingLevels(int delta) override { mPendingLevels += delta; }
    void OnJumpLevel(const GameEvent_JumpLevel& record) override;
    Penalty* GetPenalty() const override { return mPenalty.get(); }
    void SetDevelopObjectControl(Fendle::Widget* panel) override;
    void RemoveDevelopObjectControl() override;
    void SetLevelDestroyed() override { mDestroyedPending = true; }
    bool IsRestoringLocation() const override { return mRestoring; }
    tesk::vector<Level_Board*> GetOrdinaryLevels() const override;
    tesk::vector<Level_Board*> GetPopupLevels() const override;
    void DefineLocationNames(tesk::NameResolver& names) const override;
    // Forwarded to the in-game board and its heads-up display (nothing without one).
    Level_Cursor* GetLevelCursor() const override;
    bool IsDialogActive() const override;
    void FinishDialogs(bool all) override;
    TVector2<float> GetGameMousePos() const override;
    Selectable* GetHoveredObject() const override;
    void DrawTooltip(Fendle::Graphics& graphics, const nstd::string& text) override;
    void UpdateHudForLevel(Level_Board& level) override;
    void SetPhotoNeeded(bool needed) override;
    // The in-game board's belt stays open while the popup of a belt item is.
    void SetBeltActiveLevel(const nstd::string& levelName, bool leaving) override;

    // ---- Read access ----
    const LocationDesc* GetDesc() const { return mDesc; }
    const tesk::vector<Level_BoardPtr>& Levels() const { return mLevels; }
    const tesk::vector<Level_BoardPtr>& Popups() const { return mPopups; }
    int GetCurrentIndex() const { return mCurrent; }
    int GetOpenPopupIndex() const { return mOpenPopup; }
    LocationMusicPlayer& GetMusic() { return mMusic; }
    LocationHint& GetLocationHint() { return mLocationHint; }
    TransitionLevel& GetTransition() { return mTransition; }
    const tesk::vector<GameEvent_JumpLevel>& PendingJumps() const { return mPendingJumps; }
    const tesk::vector<GameEvent_Dialog>& WrongClickDialogs() const { return mWrongClickDialogs; }
    bool IsTutorialDone() const { return mTutorialDone; }
    bool IsTutorialOpen() const { return mTutorialDialog != nullptr; }
    // The in-game screen the location lies on; null for a location played alone.
    LocationBoardOwner* GetOwner() const { return mOwner; }

    // ---- Names ----
    // Looks up the names a story file of the location gave (its hint file, read with the
    // board; its task list, read after it) against the levels read: each that names nothing
    // is told once, with its file, line and name.
    void ResolveStoryNames(const tesk::NameUses& uses) const;
    // The names a level's readers collected for themselves, of which the location's lookups
    // need some (the task ids the level's actions raise): a level hands them on once read.
    void TakeLevelNames(const tesk::NameUses& uses);
    // The same from every level built, when every level the description lists is built (a
    // level completed in the profile is not: the ids it raises are then not known).
    void TakeLevelNames();

private:
    void Build(LocationLoadProgress& progress);
    bool BuildLevels(LocationLoadProgress& progress);
    bool LinkLevels(LocationLoadProgress& progress);
    void LoadWrongClickDialogs();
    void UpdatePendingJumps(float seconds);
    void UpdateTransition(float seconds);
    void EndTransition();
    void RemoveDestroyedLevels();
    void FinishRestore();
    void CloseTutorial();
    void DecideTutorial();
    void UpdatePenalty(float seconds);
    // The in-game board's sliding panel takes clicks again (false) or not (true).
    void DisableSlidingPanel(bool disabled);
    void HideLevelsList();
    LocationState* SavedRecord() const;
    Level_Board* FindOrdinary(const nstd::string& name, int* index = nullptr) const;
    const LevelDesc* DescribedLevel(std::string_view name) const;
    const Level_Board* BuiltLevel(std::string_view name) const;
    tesk::NameFound FindStoryObject(const tesk::NameUse& use, std::string& where) const;

    // The developer's levels list, kept once made (dropped when a level is removed).
    boost::intrusive_ptr<Fendle::Widget> mLevelsList;
    bool mAutoHint = false;
    // The sliding panel is out for the current level's find list.
    bool mPanelListed = false;
    float mAutoHintTimer = 0.0f;
    bool mTutorialDone = false;
    float mTutorialDelay = kTutorialDelay;
    boost::intrusive_ptr<GuiWidget> mTutorialDialog;
    PenaltyPtr mPenalty;
    LocationHint mLocationHint;
    std::unique_ptr<LocationHints> mHints;
    int mPendingLevels = 0;
    std::unique_ptr<LocationPhoto> mPhoto;
    LocationBoardOwner* mOwner;  // not owned
    tesk::vector<Level_BoardPtr> mLevels;
    tesk::vector<Level_BoardPtr> mPopups;
    int mCurrent = 0;
    int mOpenPopup = -1;
    bool mDestroyedPending = false;
    bool mRestoring = false;
    // A restore that waits for the main thread.
    bool mRestorePending = false;
    const LocationDesc* mDesc;  // not owned: the game structure's
    nstd::string mLocationName;
    LocationMusicPlayer mMusic;
    tesk::vector<GameEvent_JumpLevel> mPendingJumps;
    TransitionLevel mTransition;
    tesk::vector<GameEvent_Dialog> mWrongClickDialogs;
    // The task ids the levels' actions raise, as their readers recorded them (TakeLevelNames).
    tesk::NameUses mLevelNames;
};

using LocationBoardPtr = boost::intrusive_ptr<LocationBoard>;
