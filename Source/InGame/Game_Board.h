// Game_Board: the in-game screen: the one top-level widget while a location is played. It
// owns the play's panels, builds them for a location on the loading thread, stacks them,
// chooses the cursor every frame, draws the fade-in and the exit fade, leaves the location
// in one of three ways, writes the location's progress into the profile and keeps the last
// state change addressed to each location.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "Dialogs/BlackBarManager.h"
#include "Dialogs/DialogHost.h"
#include "Events/GameEventRecords.h"
#include "Game/Diary/NewTaskList.h"
#include "Game/Diary/PhotoSettings.h"
#include "InGame/Belt/NewBPI_Selectable.h"
#include "InGame/CompleteLocationWidget.h"
#include "InGame/PauseAndFade.h"
#include "Location/LocationBoardOwner.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace Fendle {
class Font;
}
class Gui_Board;
class Gui_MenuParent;
class Level_Board;
class Level_Cursor;
class LocationBoard;
class NewBeltPackWidget;
class Photo;
class BeltPackDeveloperWidget;
class Diary;
class Selectable;
class StringTable;
class Zadvizhka;
struct LocationLoadProgress;
namespace Ovek {
class SGxVecGroup;
}

class Game_Board : public Ovek::SGxWidget<Fendle::Widget>,
                   public Ovek::Subscriber<GameEvent_LocationChageState>,
                   public DialogHost,
                   public LocationBoardOwner {
public:
    // The exit actions.
    enum ExitAction : int { kExitNone = 0, kExitMainMenu = 1, kExitNextLocation = 2, kExitRestart = 3 };
    static constexpr float kFadeInSeconds = 2.0f;
    static constexpr float kExitFadeSeconds = 2.0f;
    // Music stops with this fade when the location is finished.
    static constexpr float kFinishMusicFade = 1.8f;
    // The progress steps the board counts itself.
    static constexpr int kSetUpSteps = 4;

    // What the board keeps apart from the widget: the dialog manager, the carried face of
    // the belt's held item and the developer's object-control overlay.
    class Impl : public Ovek::GCRefable {
    public:
        // The developer's object-control overlay; null normally.
        Fendle::Widget* developObjectControl = nullptr;
        // The dialogs of the location (made when the location is set up).
        boost::intrusive_ptr<BlackBarManager> dialogs;
        NewBPI_Selectable beltItem;
        // The in-game menu while it is open, and the one just closed: a menu closes from its
        // own button handler, so it is released at the next frame, not under its own feet.
        boost::intrusive_ptr<Fendle::Widget> gameMenu;
        boost::intrusive_ptr<Fendle::Widget> closedGameMenu;
    };

    Game_Board();
    ~Game_Board() override;

    // Builds the panels of the location on the calling (loading) thread; false when the
    // progress record's stop flag ended it early (the caller discards the board).
    bool SetUpLocation(const nstd::string& locationName, LocationLoadProgress& progress);

    // Writes the location's progress into the profile and saves it. Without leaving, nothing
    // is written while a close-up is open.
    void SaveState(bool leaving) override;
    // False while the diary is shown or a photo is being taken.
    bool IsPlayActive() const override;
    bool IsDiaryShown() const;
    // The location's photo is not idle.
    bool IsPhotoInProgress() const;
    // 1 opens the diary, 2 closes it; the carried object is dropped first.
    void ShowDiary(int mode);
    void ShowTaskList();
    // Starts the exit fade with the action; the same action again changes nothing.
    void StartExit(int action);
    void GoToLevel(const nstd::string& levelName);
    void FinishDialogs(bool all) override;
    // A press and a release of the play that nothing else took: the release passes the
    // dialog's text only when that text was already shown at the press.
    void NoteDialogPress() override;
    void FinishDialogsOnRelease() override;
    bool IsDialogActive() override;
    BlackBarManager* GetDialogs() const { return mImpl ? mImpl->dialogs.get() : nullptr; }
    // DialogHost: dialogs start while play is active; answers are chosen at the mouse.
    bool IsPlayActive() override { return static_cast<const Game_Board*>(this)->IsPlayActive(); }
    Fendle::TPoint<int> GetCursorPos() override
    {
        return Fendle::TPoint<int>(static_cast<int>(mMousePos.x), static_cast<int>(mMousePos.y));
    }
    // The object under the mouse as the level cursor's holder finds it.
    Selectable* GetHoveredObject() override;
    // A tooltip in "FONT_TOOLTIP", kept inside the screen.
    void DrawTooltip(Fendle::Graphics& graphics, const nstd::string& text,
                     const Fendle::TPoint<int>& position) override;
    // The same in the given font: lines one line spacing apart, the first at the position
    // plus "GUI_TooltipPos", kept between x 0 and the screen's right edge.
    static void DrawTooltipIn(Fendle::Graphics& graphics, Fendle::Font* font, const nstd::string& text,
                              const Fendle::TPoint<int>& position);

    // Developer hooks; each does nothing while its panel is missing.
    void FillHintButton();
    void FillSkipButton();
    void AddAllDiaryPages();
    void ToggleBeltPackDeveloperWidget();
    void SetDevelopObjectControl(Fendle::Widget* control) override;
    void RemoveDevelopObjectControl() override;

    // The console's switch of every object's tooltip ("cm:level.showTooltips").
    static bool& ShowTooltipsSwitch();
    // The console's sound statistics: the next page, or the next kind past the last page
    // ("cm:level.soundInfo"); the music information ("cm:app.MusicManagerInfo").
    void RequestSoundStatsPage() { ++mPageRequests; }
    void RequestMusicInfo() { ++mMusicInfo; }
    int SoundStatsMode() const { return mSoundStatsMode; }
    int SoundStatsPage() const { return mSoundStatsPage; }

    void OnEvent(GameEvent_LocationChageState& payload) override { OnLocationChageState(payload); }
    // Keeps the latest state change per location.
    void OnLocationChageState(const GameEvent_LocationChageState& payload);

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void DrawAll(Fendle::ModalFlags& flags, Fendle::Graphics& graphics) override;
    void Resize(int x, int y, int width, int height) override;
    using Fendle::Widget::Resize;

    // ---- Read by the other panels ----
    TVector2<float> GetMousePos() const override { return mMousePos; }
    float LastMouseX() const { return mMousePos.x; }
    float LastMouseY() const { return mMousePos.y; }
    // An exit action is under way.
    bool IsExiting() const { return mExitAction != kExitNone; }
    bool IsFadeInFinished() const override { return mFadeInTimer >= mFadeInLength; }
    bool IsSetUpComplete() const { return mSetUpComplete; }
    int GetExitAction() const { return mExitAction; }
    float GetExitTimer() const { return mExitTimer; }
    float GetFadeInTimer() const { return mFadeInTimer; }
    bool IsLocationFinished() const { return mLocationFinished; }
    const nstd::string& GetLocationName() const { return mLocationName; }
    // The folder of the location's files, with a trailing separator.
    nstd::string LocationFolder() const;
    // The location's own string table (its "<name>.str.xml"); null when it has none.
    StringTable* LocationStrings() const;
    Gui_Board* GetHud() const { return mGui.get(); }
    Zadvizhka* GetZadvizhka() const { return mZadvizhka.get(); }
    Level_Cursor* GetLevelCursor() const override { return mLevelCursor.get(); }
    LocationBoard* GetLocationBoard() const { return mLocationBoard.get(); }
    // The look of the photo and the player's photo folders (the location's photo and the
    // diary's album use them); the location's tasks.
    PhotoSettings* GetPhotoSettings() { return &mPhotoSettings; }
    NewTaskList* GetTaskList() const { return mTaskList.get(); }
    NewBeltPackWidget* GetBelt() const { return mBelt.get(); }
    Diary* GetDiary() const { return mDiary.get(); }
    CompleteLocationWidget& GetCompleteOverlay() { return mCompleteOverlay; }
    PauseAndFade& GetPauseOverlay() { return mPauseOverlay; }
    const tesk::vector<GameEvent_LocationChageState>& GetStateChanges() const { return mStateChanges; }

    // ---- What the heads-up display asks of the location's panels ----
    bool HasCurrentLevel() const;
    nstd::string CurrentLevelName() const;
    bool IsCurrentLevelPuzzle() const;
    bool IsCurrentLevelIspy() const;
    float CurrentLevelPuzzleFill() const;
    nstd::string CurrentLevelHelpObject() const;
    // The puzzle level of that name (ordinary levels first, then popups) keeps the charge.
    void StorePuzzleFill(const nstd::string& levelName, float percent);
    void UseHint();
    // True when there was a current level to skip.
    bool SkipPuzzle();
    void TakePhoto();
    void FinishPhoto();
    void SwitchFlashLight();
    void SetTipTimes(float first, float period);
    // Pauses or resumes the location, the sliding panel's mouse and the belt for the menu.
    void PausePlay(bool paused);
    bool IsLocationPaused() const;
    void OpenGameMenu(Gui_MenuParent* owner);
    void CloseGameMenu();
    bool IsGameMenuOpen() const;
    void FreezeBelt(bool frozen);
    // The neighbours of the display follow its slide: the belt down, the task list's offset.
    void MoveHudNeighbours(int step);
    void DrawFindList(Fendle::Graphics& graphics);
    void AddHintScenes(Ovek::SGxVecGroup& group, bool allowed, bool hudShown);
    void AddBeltOverlayScenes(Ovek::SGxVecGroup& group);

    // ---- What the location board asks of the screen's panels (LocationBoardOwner) ----
    std::unique_ptr<LocationPhoto> MakePhoto(const nstd::string& locationName) override;
    bool HasHud() const override { return mGui != nullptr; }
    bool IsPointOnHudNotBelt(int x, int y) const override;
    void UpdateHudForLevel() override;
    void SetPhotoNeeded(bool needed) override;
    void SetHudISpyLevel(bool ispy) override;
    bool GetHudState(bool& shown, float& hiddenSeconds) const override;
    void SetHudHiddenTime(float seconds) override;
    void SetSlidingPanelDisabled(bool disabled) override;
    void SetSlidingPanelContent(bool extended, const nstd::string& targetLevel) override;
    bool HasBelt() const override { return mBelt != nullptr; }
    bool IsBeltBusy() const override;
    void HurryBelt() override;
    void SetBeltActiveLevel(const nstd::string& levelName, bool leaving) override;
    tesk::vector<HintSearchHost::BeltItem> GetBeltItems() const override;
    void DefineGameNames(tesk::NameResolver& names) const override;
    void ResolveGameNames(const std::function<void(tesk::NameResolver&)>& location) override;
    int GetBeltSlotWidth() const override;
    bool IsBeltItemInView(const nstd::string& id) const override;
    float ScrollBeltToItem(const nstd::string& id) override;

private:
    void ChooseCursor();
    // The location board's photo (the one MakePhoto made for it); null without a board.
    Photo* LocationPhotoOf() const;
    // The location's current level: its open popup, else its shown ordinary level.
    Level_Board* CurrentLevel() const;
    // The mouse lies on the fully slid-out panel where it takes clicks.
    bool MouseOverFullPanel() const;
    void FinishLocation();
    void PerformExit();
    void DrawFades(Fendle::Graphics& graphics);
    void DrawTooltips(Fendle::Graphics& graphics);
    void AddPanel(Fendle::Widget* panel);
    void DrawDeveloperOverlay(Fendle::Graphics& graphics);
    void DrawDeveloperInfo(Fendle::Graphics& graphics);
    void DrawSoundStatistics(Fendle::Graphics& graphics);
    void DrawHoveredDebugText(Fendle::Graphics& graphics);
    // The mouse in the current level's coordinates, then in the first open close-up's that
    // holds it: the developer information bar shows them after the screen position.
    tesk::vector<TVector2<float>> DeveloperMousePoints() const;
    void ChooseStateChangeToReplay();
    void ReplayStateChange();

    PauseAndFade mPauseOverlay;
    tesk::vector<GameEvent_LocationChageState> mStateChanges;
    boost::intrusive_ptr<BeltPackDeveloperWidget> mBeltDeveloper;
    boost::intrusive_ptr<Zadvizhka> mZadvizhka;
    boost::intrusive_ptr<NewBeltPackWidget> mBelt;
    boost::intrusive_ptr<Level_Cursor> mLevelCursor;
    boost::intrusive_ptr<LocationBoard> mLocationBoard;
    PhotoSettings mPhotoSettings;
    NewTaskListPtr mTaskList;
    boost::intrusive_ptr<Diary> mDiary;
    // Developer sound statistics: 0 off, 1 ambient tracks, 2 channels, 3 loaded sounds.
    int mSoundStatsMode = 0;
    int mSoundStatsPage = 0;
    int mPageRequests = 0;
    int mMusicInfo = 0;
    boost::intrusive_ptr<Gui_Board> mGui;
    int mExitAction = kExitNone;
    float mExitTimer = -1.0f;
    float mExitFadeLength = kExitFadeSeconds;
    bool mExitPerformed = false;
    TVector2<float> mMousePos;
    float mFadeInTimer = 0.0f;
    float mFadeInLength = kFadeInSeconds;
    bool mLocationFinished = false;
    CompleteLocationWidget mCompleteOverlay;
    bool mSetUpComplete = false;
    // The saved state change for this location, chosen when the board is set up, waits for
    // the hand-over to the main thread (a change asked for after the set-up, by the first
    // level's "Enter" say, is for the next set-up, not this one).
    bool mReplayPending = false;
    GameEvent_ChangeState mReplay;
    boost::intrusive_ptr<Impl> mImpl;
    nstd::string mLocationName;
};
