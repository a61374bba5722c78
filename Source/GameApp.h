// The game's application object: the framework's hooks (start-up, loading, frame, focus,
// errors, quit), the game structure and the scene group drawn under every widget.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <memory>

#include "Events/GameHost.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

struct AppGlobals;
class GameStructure;
class Game_Board;
struct GameEvent_MM;
struct LocationLoadProgress;
class LocationLoadingScreen;
class LocationLoadingThread;
class MainScreen;
class ParallaxBoard;
class SG_Widget;
namespace gamelib {
class TitleScreen;
}

namespace Fendle {
class WidgetManager;
}
namespace Ovek {
class SGxVecGroup;
}
namespace tesk::sound {
class Music;
class Sound;
}

class GameApp : public GameHost, public Ovek::Subscriber<GameEvent_MM> {
public:
    // The resource manifest, read before the window opens.
    static constexpr const char* kManifest = "properties/resources.xml";
    // Loaded before the window opens, and on the loading thread while the title shows.
    static constexpr const char* kInitGroup = "Init";
    static constexpr const char* kGameGroup = "Game";
    // Loading steps besides the resources of "Game".
    static constexpr unsigned kExtraLoadingSteps = 6;

    GameApp();
    ~GameApp() override;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Framework hooks.
    void Shutdown() override;
    void LoadingFinished() override;
    void ReportError(const char* text) override;
    // Hands the queued script errors to ReportError.
    void ReportScriptErrors();
    void RequestQuit() override;
    void LoadingThreadProc() override;
    void CancelLoadingWork() override;
    void DrawUnderWidgets(Fendle::Graphics& graphics) override;
    void DrawOverWidgets(Fendle::Graphics& graphics) override;
    void LoadingThreadCompleted() override;
    void GotFocus() override;
    void LostFocus() override;
    void BeforeExit() override;
    void OnRenderInitFailed(int code) override;
    void UpdateF(float hundredths) override;
    void DisplayModeChanged(int windowed, bool aspectCorrection, int maximized) override;
    bool InitGame(int argc, char** argv) override;
    bool PreInit() override;
    bool StartLoading() override;

    // The "cm:" commands registered with the command processor: the commands a key binding
    // of the properties may give (tesk::SetBindingCommands).
    static constexpr tesk::Words kConsoleCommands{"command",
        "cm:level.next, cm:level.prev, cm:level.jump, cm:level.showTooltips, "
        "cm:level.showBeltPackItems, cm:level.complete, cm:level.soundInfo, "
        "cm:level.openAllContainers, cm:location.start, cm:location.levels_list, "
        "cm:location.hideObjects, cm:location.developerInfo, cm:location.fillHint, "
        "cm:location.autoHint, cm:location.reload, cm:location.reset, cm:app.quit, cm:app.assert, "
        "cm:app.ferr, cm:app.console, cm:app.locations_list, cm:app.diaryAddAllPages, "
        "cm:app.MusicManagerInfo, cm:app.fullscreen, cm:app.devmode, cm:app.switchPSysDraw, "
        "cm:app.switchPSysUpdate",
        tesk::Words::kAnyCase};
    // Registers the "cm:" commands with the command processor.
    void RegisterConsoleCommands();
    // Reads settings, boxes and the location lists again; true when a list has entries.
    bool LoadGameStructure();
    // The current profile's volumes, screen mode and cursors applied to the program.
    void ApplyProfileSettings();
    // Pauses or resumes the game; while paused the ambient tracks stand still.
    void SetPaused(bool paused);
    // The standard or the big cursors: swaps the cursor groups and installs the cursors
    // again. Choosing the current set does nothing.
    void SetCursorSet(bool big) override;
    // Plays the menu music with a cross-fade unless it plays already.
    void PlayMenuMusic(bool loop) override;
    // Starts a new channel of the loaded sound of that id (of that sound) with the pan; with
    // panFromMouse the pan follows the mouse's x instead. False when no channel could be
    // made (an unknown id, no sound device).
    bool PlaySound(const nstd::string& id, float pan = 0.0f, bool loop = false, bool panFromMouse = false) override;
    bool PlaySoundInstance(tesk::sound::Sound* sound, float pan, bool loop, bool panFromMouse);
    // The stereo pan of the in-game board's last mouse x: the setting "PanaramaCoefficient"
    // times -1 at the left edge, 0 in the middle, nearly 1 at the right (clamped to -1..1).
    float GetMousePan() const override;
    static float MousePanAt(float mouseX);
    // Remembers a cut-scene the current player has seen, in the profile too.
    void NoteParallaxPlayed(const nstd::string& name) override;

    // The flow between the screens (GameFlow.cpp).
    // Shows a cut-scene; one that is already shown is kept and shown again.
    void PlayParallax(const nstd::string& name, bool autoNext, float timeToSkip) override;
    void RemoveParallax();
    // The main menu: created and added to the widget manager unless it exists, with the
    // default cursor.
    void ShowMainScreen() override;
    // Starts loading a location behind its cut-scene and the loading screen; the board is
    // shown once built and the cut-scene has ended. An empty level lets the location choose.
    void StartLocation(const nstd::string& location, const nstd::string& level);
    // Continues the current list of the player's game mode, or ends it: the first call
    // shows the main menu, the end of a list quits with "CloseGameAfterEnd" or shows the menu.
    void GoToNextLocation() override;
    // On the location loading thread: builds the in-game board of the location; the main
    // thread takes it once the thread has ended.
    void CreateGameBoard(const nstd::string& location, LocationLoadProgress& progress);
    // Saves the location and takes the in-game board away.
    void RemoveGameBoard() override;
    // Loads the running location again, from a fresh saved state when reset.
    void RestartLocation(bool reset) override;
    // A cut-scene a level asks for ("Parallax"): played over a picture of the frame, the
    // board kept aside and sent to the event's level; it comes back as the cut-scene fades.
    void OnMM(const GameEvent_MM& event);
    void OnEvent(GameEvent_MM& event) override { OnMM(event); }
    // Starts entry n of the story list, or of the extra list counted after it.
    void StartListEntry(int n) override;
    // Developer jump to level n of the running location: its ordinary levels, then its popups.
    void JumpToLevel(int n) override;
    // Whether the player's index of that list is past its end; the game mode stays.
    bool IsGameListFinished(bool story) override;

    ParallaxBoard* Parallax() const { return mParallax.get(); }
    // The in-game board of the running location, or null.
    Game_Board* GetGameBoard() const { return mGameBoard.get(); }
    LocationLoadingThread* LocationThread() const { return mLocationLoadingThread.get(); }
    LocationLoadingScreen* LocationScreen() const { return mLocationLoadingScreen.get(); }
    // The index of the running entry in the current list, -1 none.
    int ListIndex() const override { return mListIndex; }
    bool IsQuittingAfterLoading() const { return mQuitting.load(); }
    // The main menu shows its video gallery.
    bool IsVideoGalleryOpen() const override;
    // Takes the main menu out of the widget manager and releases it.
    void RemoveMainScreen() override;
    // Shows or hides the developer's list of locations; hiding only hides a shown list.
    void ToggleLocationList(bool show);

    // Ends the process's run as a failed start: the program exits non-zero.
    void FailStart();
    // The box of a start failure, unless its fault was told already.
    void ShowStartFailure(const nstd::string& error, bool told);
    // 0 unless the start failed.
    int ExitCode() const { return mExitCode.load(); }

    AppGlobals& Globals() { return *mGlobals; }
    GameStructure& Structure() override { return *mGameStructure; }
    Ovek::SGxVecGroup* SceneGroup() const { return mSceneGroup.get(); }
    bool IsPaused() const { return mPaused; }
    // 0 standard, 1 big, -1 not chosen yet.
    int CursorSet() const override { return mCursorSet; }
    // Developer overlays: hide-objects mode 0, 1 or 2 and the information switch.
    int HideObjectsMode() const override { return mHideObjectsMode; }
    // The developer information mode: 0 off, 1 the mouse bar and frames, 2 the hint states.
    int DeveloperInfoMode() const override { return mDeveloperInfoMode; }
    // The level the next location board opens first; empty lets the location choose.
    const nstd::string& LevelName() const override { return mLevelName; }
    const tesk::vector<nstd::string>& PlayedParallaxes() const { return mPlayedParallaxes; }
    // A newly chosen player brings its own list of cut-scenes seen.
    void SetPlayedParallaxes(const tesk::vector<nstd::string>& played) override { mPlayedParallaxes = played; }
    MainScreen* GetMainScreen() const { return mMainScreen.get(); }
    // The strategy guide's host (collector's edition only, once loading is done).
    SG_Widget* StrategyGuide() const override { return mStrategyGuide.get(); }

private:
    // Stops the location loading thread, its script cancelled, and waits for it unless called
    // on it.
    void StopLocationLoading();
    // True when a location is being played: the game tick is raised only then.
    bool IsLocationRunning() const;
    void ShowNoSoundNotice();
    void SetWindowTitle();
    void ShowTitleScreen();
    // The per-frame hand-over from the loading screen and the cut-scene to what follows.
    void UpdateScreens();
    // Starts an entry of a list: a cut-scene with auto-next and a skip after 10 s, or a
    // location.
    void StartEntry(const struct StructureEntry& entry);
    Fendle::WidgetManager* Widgets() const;
    // Sizes the in-game board and adds it to the widget manager unless it is there.
    void ShowGameBoard();

    std::unique_ptr<AppGlobals> mGlobals;
    boost::intrusive_ptr<LocationLoadingThread> mLocationLoadingThread;
    boost::intrusive_ptr<LocationLoadingScreen> mLocationLoadingScreen;
    boost::intrusive_ptr<Ovek::SGxVecGroup> mSceneGroup;
    boost::intrusive_ptr<tesk::sound::Music> mMenuMusic;
    boost::intrusive_ptr<SG_Widget> mStrategyGuide;
    // Owned by the widget manager while the logos show; forgotten when the screen ends.
    boost::intrusive_ptr<Game_Board> mGameBoard;
    // Written by the location loading thread only; taken by the main thread once that
    // thread has ended, so the two never touch it at once.
    boost::intrusive_ptr<Game_Board> mBuiltBoard;
    boost::intrusive_ptr<ParallaxBoard> mParallax;
    gamelib::TitleScreen* mTitleScreen = nullptr;
    boost::intrusive_ptr<MainScreen> mMainScreen;
    std::unique_ptr<GameStructure> mGameStructure;
    nstd::string mLevelName;
    int mHideObjectsMode = 0;
    int mDeveloperInfoMode = 0;
    tesk::vector<nstd::string> mPlayedParallaxes;
    bool mPaused = false;
    int mCursorSet = -1;
    // The next GoToNextLocation shows the main menu.
    bool mFirstNext = true;
    int mListIndex = -1;
    // A quit waits for the location loading thread to end; set on any thread.
    std::atomic<bool> mQuitting{false};
    std::atomic<int> mExitCode{0};
};
