// The game's application object: start-up, loading, the frame, focus, errors and quit.
#include "GameApp.h"

#include <algorithm>

#include "AppGlobals.h"
#include "Events/GameEventRecords.h"
#include "Events/Screen.h"
#include "Gui/MainScreen.h"
#include "Gui/SG_Widget.h"
#include "InGame/Game_Board.h"
#include "InGame/Gui_Board.h"
#include "Location/LocationBoard.h"
#include "LocationLoadingScreen.h"
#include "LocationLoadingThread.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameStructure.h"
#include "Settings/Settings.h"
#include "gamelib/GameUpdate.h"
#include "gamelib/TitleScreen.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_fendle/WidgetManager.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/VM.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileOpenMe.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/AmbientTrackList.h"
#include "tesk/sound/Music.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/TeskThread.h"

namespace {

// The screen every game layout is made for.
// The exit code of a start that failed after the framework came up.
constexpr int kFailedStartCode = 3;
// The renderer's answer when the desktop's colour depth cannot be used.
constexpr int kRenderInvalidColorDepth = 5;
// A frame that took longer than this draws the scene as if it had taken this long.
constexpr float kMaxDrawSeconds = 1.0f;
// The menu music cross-fades over this many seconds.
constexpr float kMenuMusicFadeSeconds = 1.7f;
// The content error box: OK and Cancel, task-modal, in the foreground.
constexpr unsigned kErrorBoxFlags = tesk::kMbOkCancel | tesk::kMbTaskModal | tesk::kMbSetForeground;
constexpr const char* kErrorBoxQuestion = "\n\n\n     Continue showing errors?";
// The publisher's page, opened when the program ends.
constexpr const char* kPublisherLink = "publisher/website.url";
constexpr const char* kCommonStrings = "STR_COMMON";
constexpr const char* kMenuMusic = "music/menu";
constexpr const char* kInstalledCursors = "Cursors";
constexpr const char* kStdCursors = "Cursors-Std";
constexpr const char* kBigCursors = "Cursors-Big";
// The cut-scene that follows the title screen; it leads to the main menu.
constexpr const char* kIntroParallax = "PX_intro";

bool PropertyIsTrue(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && props->GetBool(key, false);
}

bool PropertyIsFalse(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && !props->GetBool(key, true);
}

// The application's title, which names its data folder; captions of its boxes.
const char* AppTitle()
{
    const tesk::AppPaths* paths = tesk::AppPaths::Instance();
    return paths != nullptr ? paths->Title().c_str() : "";
}

StringTable* CommonStrings()
{
    Fendle::ResourceManager* manager = Fendle::ResourceManager::Get();
    return manager != nullptr ? manager->GetStringTable(kCommonStrings) : nullptr;
}

nstd::string CommonString(const char* key)
{
    StringTable* table = CommonStrings();
    return table != nullptr ? table->Require(key) : nstd::string(key);
}

} // namespace

GameApp::GameApp() : mGlobals(std::make_unique<AppGlobals>()), mGameStructure(std::make_unique<GameStructure>())
{
    Attach();
    LogicalScreen() = Fendle::TRect<int>(0, 0, kScreenWidth, kScreenHeight);
    Ovek::Generator<GameEvent_MM>::Instance().Subscribe(this, 0);
}

GameApp::~GameApp()
{
    static_cast<Ovek::Subscriber<GameEvent_MM>*>(this)->UnsubscribeAll();
    // A location still loading, and the application's loading thread, are stopped and waited
    // for before anything they use goes.
    StopLocationLoading();
    EndLoadingThread();
    mGameBoard = nullptr;
    mBuiltBoard = nullptr;
    if (auto* manager = dynamic_cast<Fendle::WidgetManager*>(WidgetManager()))
        manager->RemoveAllWidgets(false, false);
    mTitleScreen = nullptr;
    mParallax = nullptr;
    mLocationLoadingScreen = nullptr;
    mLocationLoadingThread = nullptr;
    mMainScreen = nullptr;
    mStrategyGuide = nullptr;
    if (Fendle::ResourceManager* manager = Fendle::ResourceManager::Get())
        manager->ReleaseGroup("");
    mGameStructure.reset();
    mSceneGroup = nullptr;
    mMenuMusic = nullptr;
    mGlobals.reset();
    Detach();
}

// The manifest and the group "Init" (a failure is shown once and the start fails), the
// window title, then the cursors.
bool GameApp::PreInit()
{
    Fendle::ResourceManager& manager = *Fendle::ResourceManager::Get();
    Fendle::ResourceManager::ParseContext parse;
    if (!manager.LoadManifest(tesk::vfs::Path(kManifest), parse)) {
        TESK_LOG << "Start-up: resource manifest " << kManifest << " failed: " << parse.error << '\n';
        ShowStartFailure(parse.error, parse.told);
        FailStart();
        return false;
    }
    Fendle::ResourceManager::LoadContext load;
    if (!manager.LoadGroup(kInitGroup, load)) {
        TESK_LOG << "Start-up: resource group " << kInitGroup << " failed: " << load.error << '\n';
        Fendle::gShutdownRequested = true;
        ShowStartFailure(load.error, load.told);
        FailStart();
        return false;
    }
    TESK_LOG << "Start-up: resource group " << kInitGroup << " loaded\n";
    SetWindowTitle();
    // The players' list and every profile are read and checked; a player chosen later
    // brings its settings along.
    ProfileManagerHolder::Create(ProfileManager::kListFileName);
    GetProfileManager()->SetApplySettings([this](const UserProfile&) { ApplyProfileSettings(); });
    TESK_LOG << "Start-up: " << GetProfileManager()->GetProfileCount() << " player profile(s), current \""
             << GetCurrentProfileName() << "\"\n";
    ApplyProfileSettings();
    SetCursorSet(GetCustomCursors());
    return true;
}

void GameApp::ApplyProfileSettings()
{
    if (GetProfileManager() == nullptr)
        return;
    tesk::sound::MusicMasterVolume = GetMusicVolume();
    tesk::sound::EffectsMasterVolume = GetSoundVolume();
    const bool aspectCorrected = GetProfileManager()->GetCurrentProfile().options.AspectCorrected;
    if (Windowed() == -1)
        SetStartMode(!GetFullScreen(), aspectCorrected);
    else
        SwitchScreenMode(GetFullScreen() ? 0 : 1, aspectCorrected, -1);
    SetCursorSet(GetCustomCursors());
}

// The player's screen mode follows what the window did.
void GameApp::DisplayModeChanged(int windowed, bool aspectCorrection, int /*maximized*/)
{
    if (windowed != -1)
        SetFullScreen(windowed == 0);
    SetAspectCorrected(aspectCorrection);
}

void GameApp::SetWindowTitle()
{
    nstd::string title;
    if (StringTable* table = CommonStrings()) {
        if (table->FindIndex("WIN_TITLE") >= 0)
            title = table->GetString("WIN_TITLE");
        if (gCollectorsEdition && table->FindIndex("WIN_TITLE_CE") >= 0)
            title = table->GetString("WIN_TITLE_CE");
    }
    SetTitle(title.c_str());
}

// Console commands, the no-sound notice, a fresh ambient-track list, the loading total and
// the scene group drawn under the widgets.
bool GameApp::InitGame(int /*argc*/, char** /*argv*/)
{
    RegisterConsoleCommands();
    Fendle::gLoadingTotal = 0;
    if (tesk::sound::GetDevice() == nullptr)
        ShowNoSoundNotice();
    Ovek::AmbientTrackList::Destroy();
    // The total is known before the title screen starts the loading thread.
    Fendle::gLoadingTotal +=
        static_cast<unsigned>(Fendle::ResourceManager::Get()->GetGroupSize(kGameGroup)) + kExtraLoadingSteps;
    ShowTitleScreen();
    mSceneGroup = new Ovek::SGxVecGroup;
    return true;
}

// The title screen fills the logical screen and starts the loading thread as it joins the
// widget manager.
void GameApp::ShowTitleScreen()
{
    auto* manager = dynamic_cast<Fendle::WidgetManager*>(WidgetManager());
    if (manager == nullptr)
        return;
    boost::intrusive_ptr<gamelib::TitleScreen> title(new gamelib::TitleScreen);
    title->Resize(0, 0, kScreenWidth, kScreenHeight);
    mTitleScreen = title.get();
    manager->AddWidget(title.get());
    TESK_LOG << "Start-up: the game is set up; the title screen takes over from here\n";
}

void GameApp::ShowNoSoundNotice()
{
    const nstd::string text = CommonString("NO_SOUND_MSG") + "\n" + CommonString("NO_MUSIC_MSG");
    MsgBox(text.c_str(), AppTitle(), tesk::kMbOk);
}

// The title screen starts the loading thread while its logos play; without one (no widget
// manager), loading starts as soon as the window is up.
bool GameApp::StartLoading()
{
    tesk::MoveDebugOverlay();
    if (mTitleScreen == nullptr)
        StartLoadingThread();
    return true;
}

// On the loading thread: the group "Game" one resource a step, then the game structure.
// The steps add up to the total InitGame set.
void GameApp::LoadingThreadProc()
{
    auto step = [] { ++Fendle::gLoadingDone; };
    step();
    Fendle::ResourceManager& manager = *Fendle::ResourceManager::Get();
    Fendle::ResourceManager::LoadContext context;
    manager.BeginGroupLoad(kGameGroup, context);
    while (manager.LoadNextResource(context)) {
        step();
        if (IsQuitting())
            return;
    }
    if (context.failed) {
        TESK_LOG << "Start-up: resource group " << kGameGroup << " failed: " << context.error << '\n';
        ShowStartFailure(context.error, context.told);
        // The boxes of the fault come before the end; no lock is held here.
        AwaitHandedOver();
        FailStart();
        Fendle::gShutdownRequested = true;
        return;
    }
    step();
    if (!LoadGameStructure()) {
        TESK_LOG << "Start-up: the game structure lists no location, or names one twice; the game ends\n";
        AwaitHandedOver();
        FailStart();
        Fendle::gAppClosing = true;
        Fendle::gShutdownRequested = true;
        return;
    }
    for (unsigned i = 2; i < kExtraLoadingSteps; ++i)
        step();
}

bool GameApp::LoadGameStructure()
{
    const bool any = mGameStructure->Load(tesk::vfs::Path(GameStructure::kRoot));
    TESK_LOG << "Game structure: " << mGameStructure->StoryList().size() << " story entries, "
             << mGameStructure->ExtraList().size() << " extra entries\n";
    return any;
}

void GameApp::LoadingThreadCompleted()
{
    FendleAppBase::LoadingThreadCompleted();
    if (Fendle::gShutdownRequested.load())
        return;
    TESK_LOG << "Start-up: group " << kGameGroup << " loaded\n";
    if (mTitleScreen != nullptr)
        mTitleScreen->SetLoadingDone();
    if (gCollectorsEdition)
        mStrategyGuide = new SG_Widget(tesk::vfs::Path(mGameStructure->GuidePath()));
}

// Called by the title screen once its sequence has ended and loading is done.
void GameApp::LoadingFinished()
{
    if (mTitleScreen != nullptr) {
        if (auto* manager = dynamic_cast<Fendle::WidgetManager*>(WidgetManager()))
            manager->RemoveWidget(mTitleScreen);
        mTitleScreen = nullptr;
    }
    TESK_LOG << "Start-up: the title screen has ended; the intro follows\n";
    if (!PropertyIsTrue("DontLoadMusics"))
        mMenuMusic = FindMusic(kMenuMusic);
    if (const ProfileManager* profiles = GetProfileManager())
        mPlayedParallaxes = profiles->GetCurrentProfile().gameState.PlayedParallaxes;
    PlayParallax(kIntroParallax, true, 0.0f);
}

void GameApp::NoteParallaxPlayed(const nstd::string& name)
{
    if (std::find(mPlayedParallaxes.begin(), mPlayedParallaxes.end(), name) != mPlayedParallaxes.end())
        return;
    mPlayedParallaxes.push_back(name);
    if (ProfileManager* profiles = GetProfileManager())
        profiles->GetCurrentProfileForWrite().gameState.PlayedParallaxes = mPlayedParallaxes;
}

// The flow asks for the menu; one that is shown already stays as it is.
void GameApp::ShowMainScreen()
{
    TESK_LOG << "Flow: main menu\n";
    auto* manager = dynamic_cast<Fendle::WidgetManager*>(WidgetManager());
    if (mMainScreen || manager == nullptr)
        return;
    boost::intrusive_ptr<MainScreen> screen(new MainScreen);
    // A menu that cannot start the game would wait for good: the game ends in order, the
    // fault told in its box.
    if (!screen->IsUsable()) {
        TESK_LOG << "Flow: the main menu cannot be used; the game ends\n";
        FailStart();
        RequestQuit();
        return;
    }
    mMainScreen = screen;
    manager->AddWidget(mMainScreen.get());
    SetCursorIndex(0);
    UpdateCursor();
}

void GameApp::RemoveMainScreen()
{
    boost::intrusive_ptr<MainScreen> screen = std::move(mMainScreen);
    if (!screen)
        return;
    if (auto* manager = dynamic_cast<Fendle::WidgetManager*>(WidgetManager()); manager != nullptr && screen->mManager)
        manager->RemoveWidget(screen.get());
}

void GameApp::PlayMenuMusic(bool loop)
{
    // Music that fades out (a film skipped early stopped it a moment ago) comes back.
    if (!mMenuMusic || (mMenuMusic->IsPlaying() && !mMenuMusic->IsFadingOut()))
        return;
    tesk::sound::Music::StopAll(kMenuMusicFadeSeconds);
    mMenuMusic->Play(kMenuMusicFadeSeconds, loop);
    TESK_LOG << "Music: the menu music plays\n";
}

bool GameApp::PlaySound(const nstd::string& id, float pan, bool loop, bool panFromMouse)
{
    Fendle::ResourceManager* resources = Fendle::ResourceManager::Get();
    if (!resources)
        return false;
    // A sound the content names but does not provide is a content error, not a stop.
    const boost::intrusive_ptr<tesk::sound::Sound> sound = resources->GetSoundIfLoaded(id);
    if (!sound) {
        TESK_LOG << "Content error: the sound " << id << " is missing or not loaded\n";
        return false;
    }
    return PlaySoundInstance(sound.get(), pan, loop, panFromMouse);
}

bool GameApp::PlaySoundInstance(tesk::sound::Sound* sound, float pan, bool loop, bool panFromMouse)
{
    if (!sound)
        return false;
    tesk::sound::SoundInstance* instance = sound->NewInstance();
    if (!instance)
        return false;
    instance->mPan = panFromMouse && mGameBoard ? GetMousePan() : pan;
    instance->Play(0.0f, loop);
    tesk::sound::ReleaseInstanceRef(instance);
    return true;
}

float GameApp::MousePanAt(float mouseX)
{
    return std::clamp(gSettings.PanaramaCoefficient * (mouseX / 512.0f - 1.0f), -1.0f, 1.0f);
}

float GameApp::GetMousePan() const
{
    return MousePanAt(mGameBoard ? mGameBoard->LastMouseX() : 512.0f);
}

// The board is the main thread's only once the loading thread and its screen are gone.
bool GameApp::IsLocationRunning() const
{
    return !mLocationLoadingThread && !mLocationLoadingScreen && mGameBoard && mGameBoard->mParent != nullptr &&
           mGameBoard->IsSetUpComplete() && mGameBoard->IsPlayActive() && mGameBoard->GetLocationBoard() &&
           mGameBoard->GetLocationBoard()->NoLevelPending();
}

void GameApp::UpdateF(float hundredths)
{
    // A quit waits for the location loading thread; nothing else runs meanwhile.
    if (mQuitting) {
        if (mLocationLoadingThread && mLocationLoadingThread->GetState() != tesk::thread::Thread::kFinished)
            return;
        mLocationLoadingThread = nullptr;
        mQuitting = false;
        FendleAppBase::Shutdown();
        return;
    }
    const float dt = hundredths * 0.01f;
    if (mLocationLoadingThread && mLocationLoadingThread->GetState() == tesk::thread::Thread::kFinished)
        mLocationLoadingThread = nullptr;
    ReportScriptErrors();
    UpdateScreens();
    if (!mPaused)
        Ovek::AmbientTrackList::Update(dt);
    if (IsLocationRunning())
        Ovek::Generator<gamelib::event::GameUpdate>::Raise(gamelib::event::GameUpdate{dt});
    mGlobals->drawTime += dt;
    FendleAppBase::UpdateF(hundredths);
}

// Before the widgets: the animation clock, then the scene group at the time the frame
// updates added up (at most a second).
void GameApp::DrawUnderWidgets(Fendle::Graphics& graphics)
{
    Ovek::UpdateAnimaClock();
    mGlobals->drawTime = std::min(mGlobals->drawTime, kMaxDrawSeconds);
    if (!mSceneGroup || graphics.GetRender() == nullptr)
        return;
    Ovek::DrawSortVisitor& visitor = mGlobals->drawSortVisitor;
    visitor.begin(mGlobals->drawTime, Ovek::SGxContext(LogicalScreen(), graphics.GetFont(), Vector3(), Ovek::kOpaqueWhite));
    mSceneGroup->accept(visitor);
    visitor.sort();
    graphics.ApplyClip();
    visitor.draw(*graphics.GetRender());
    visitor.reset();
}

void GameApp::DrawOverWidgets(Fendle::Graphics& /*graphics*/)
{
    mGlobals->drawTime = 0.0f;
}

void GameApp::GotFocus()
{
    FendleAppBase::GotFocus();
    TESK_LOG << "Focus: back\n";
    SetPaused(false);
}

void GameApp::LostFocus()
{
    FendleAppBase::LostFocus();
    TESK_LOG << "Focus: lost, the game pauses\n";
    SetPaused(true);
}

void GameApp::SetPaused(bool paused)
{
    mPaused = paused;
    if (tesk::gDeveloperMode != 0 && PropertyIsTrue("DontUsePause"))
        return;
    if (mParallax) {
        mParallax->SetPaused(paused);
        return;
    }
    // Losing the focus in play opens the game menu, unless the board is on its way out.
    if (!paused || !mGameBoard || mGameBoard->IsExiting() || mGameBoard->GetHud() == nullptr)
        return;
    mGameBoard->GetHud()->ShowGameMenu(true);
    const int pointer = FindCursor("CURSOR_POINTER");
    if (pointer >= 0 && pointer < kCursorSlots)
        SetCursorIndex(pointer);
    UpdateCursor();
}

void GameApp::SetCursorSet(bool big)
{
    const int set = big ? 1 : 0;
    if (set == mCursorSet)
        return;
    mCursorSet = set;
    Fendle::ResourceManager& manager = *Fendle::ResourceManager::Get();
    Fendle::ResourceManager::Group* std = manager.FindGroup(kStdCursors);
    Fendle::ResourceManager::Group* large = manager.FindGroup(kBigCursors);
    Fendle::ResourceManager::Group* newCursors = big ? large : std;
    Fendle::ResourceManager::Group* oldCursors = big ? std : large;
    if ((oldCursors == nullptr) != (newCursors == nullptr)) {
        ReportError("Cursor groups: ( oldCursors && newCursors ) || ( !oldCursors && !newCursors )");
    } else if (oldCursors != nullptr) {
        // Both sets use the same ids: the chosen set's entries answer them from now on.
        oldCursors->Unload();
        oldCursors->UnlinkIds();
        newCursors->LinkIds();
        newCursors->LoadAll();
        // The installed cursors refer to the set's entries: they are found again.
        if (Fendle::ResourceManager::Group* installed = manager.FindGroup(kInstalledCursors))
            installed->Unload();
    }
    LoadCustomCursors();
    TESK_LOG << "Cursor set: " << (big ? "big" : "standard") << '\n';
}

void GameApp::Shutdown()
{
    if (mGameBoard && !mLocationLoadingThread)
        mGameBoard->SaveState(true);
    RequestQuit();
}

// Script errors wait for a frame without a mouse button held: the box they open must not
// take the release of a click that a script handler failed on.
void GameApp::ReportScriptErrors()
{
    Fendle::WidgetManagerBase* widgets = WidgetManager();
    if (widgets != nullptr && widgets->DownButtons() != 0)
        return;
    for (const nstd::string& text : Sqwrap::TakeScriptErrors())
        ReportError(text.c_str());
    for (const Sqwrap::ScriptErrorCount& recurred : Sqwrap::TakeScriptErrorCounts())
        mGlobals->CountErrorRecurrence(recurred.report.c_str(), recurred.count);
}

// With a location loading, the builder is stopped first; only another thread waits for
// it (the builder itself asks to quit when it meets content it cannot use), and the next
// frame shuts down once it has ended.
void GameApp::RequestQuit()
{
    if (!mLocationLoadingThread) {
        FendleAppBase::Shutdown();
        return;
    }
    StopLocationLoading();
    mQuitting = true;
}

// Asks the location loading thread to stop and, from any other thread, waits for it: a script
// it runs (a level's constructor without end) is cancelled first, so the wait is short.
void GameApp::StopLocationLoading()
{
    if (!mLocationLoadingThread)
        return;
    if (mLocationLoadingThread->GetState() != tesk::thread::Thread::kFinished)
        Sqwrap::CancelScripts();
    mLocationLoadingThread->RequestStop();
    if (mLocationLoadingThread->GetId() != std::this_thread::get_id())
        mLocationLoadingThread->Join();
}

// The application's loading thread, waited for as the program quits, runs no script of its
// own, but the script machine it may reach is the program's one.
void GameApp::CancelLoadingWork()
{
    Sqwrap::CancelScripts();
}

// The last step of the framework's shutdown: the publisher's page, unless a developer
// switched it off.
void GameApp::BeforeExit()
{
    if (tesk::gDeveloperMode != 0 && PropertyIsFalse("AfterExitOpenURL"))
        return;
    tesk::FileOpenMe(kPublisherLink, tesk::kOpenMeResolve | tesk::kOpenMeQuiet);
}

void GameApp::OnRenderInitFailed(int code)
{
    if (code != kRenderInvalidColorDepth) {
        FendleAppBase::OnRenderInitFailed(code);
        return;
    }
    Popup(CommonString("INVALID_COLORDEPTH").c_str(), "Popup");
    Terminate(1);
}

// Every report goes to the error list and the log at once, on any thread; a box shows it
// until the player declines to see more. A text told before is only counted in the list.
// The box is the main thread's: a loading thread tells a fault from inside a resource load,
// holding the resource manager's lock that the main thread may wait for, so it hands the box
// over without waiting for it. The boxes come in the order told, and an answer that silences
// them holds for the boxes still to come.
void GameApp::ReportError(const char* text)
{
    // Cut where it is kept, shown and written alike.
    const std::string cut = tesk::CutErrorText(text != nullptr ? text : "");
    const AppGlobals::Listed listed = mGlobals->WriteErrorList(cut.c_str());
    if (listed == AppGlobals::Listed::kAgain)
        return;
    TESK_LOG << "Content error: " << cut << '\n';
    if (listed == AppGlobals::Listed::kFull || !mGlobals->errorPopups.load())
        return;
    const nstd::string message = nstd::string(cut.c_str()) + kErrorBoxQuestion;
    PostToMainThread([this, message] {
        if (!mGlobals->errorPopups.load())
            return;
        // Once quitting, the box without a window answers.
        const int answer = IsQuitting() ? tesk::ShowMessageBox(message.c_str(), AppTitle(), kErrorBoxFlags, nullptr)
                                        : MsgBox(message.c_str(), AppTitle(), kErrorBoxFlags);
        if (answer != tesk::kIdOk)
            mGlobals->errorPopups = false;
    });
}

// A fault its reader has told already (its box named the file, line and column, and the error
// list holds it) gets no second box; one told here goes into the error list as every content
// error does, and its box shows at once, since the start ends; the log keeps it either way.
void GameApp::ShowStartFailure(const nstd::string& error, bool told)
{
    if (told)
        return;
    const std::string cut = tesk::CutErrorText(error.c_str());
    mGlobals->WriteErrorList(cut.c_str());
    Popup(cut.c_str(), "Popup");
}

void GameApp::FailStart()
{
    mExitCode = kFailedStartCode;
}
