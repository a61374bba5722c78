// The game flow: which screen follows which, and the walk through the story and extra lists.
#include "GameApp.h"

#include "Events/GameEventRecords.h"
#include "Events/Screen.h"
#include "Gui/MainScreen.h"
#include "InGame/Game_Board.h"
#include "Location/LocationBoard.h"
#include "LocationLoadingScreen.h"
#include "LocationLoadingThread.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameStructure.h"
#include "Settings/LocationDesc.h"
#include "sqwrap/VM.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Debug.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/Device.h"
#include "tesk/sound/SoundSystem.h"

namespace {

// A cut-scene entry of a list shows its skip object after this many seconds.
constexpr float kListParallaxTimeToSkip = 10.0f;
// A location's own cut-scene may be skipped as soon as the location has loaded.
constexpr float kLocationParallaxTimeToSkip = -1.0f;

bool PropertyIsTrue(const char* key)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    return props != nullptr && props->GetBool(key, false);
}

} // namespace

Fendle::WidgetManager* GameApp::Widgets() const
{
    return dynamic_cast<Fendle::WidgetManager*>(WidgetManager());
}

void GameApp::PlayParallax(const nstd::string& name, bool autoNext, float timeToSkip)
{
    if (!mParallax) {
        mParallax = new ParallaxBoard(name, autoNext, timeToSkip);
        mParallax->Resize(0, 0, kScreenWidth, kScreenHeight);
    }
    TESK_LOG << "Flow: cut-scene " << mParallax->Name() << '\n';
    // With no location loading behind it, it may end from its first frame: a click on its skip
    // object before the next update counts.
    if (!mLocationLoadingScreen)
        mParallax->AllowEnd();
    if (Fendle::WidgetManager* manager = Widgets())
        manager->AddWidget(mParallax.get());
}

void GameApp::RemoveParallax()
{
    if (mParallax) {
        if (Fendle::WidgetManager* manager = Widgets())
            manager->RemoveWidget(mParallax.get());
        mParallax = nullptr;
    }
    if (IsVideoGalleryOpen())
        PlayMenuMusic(true);
}

bool GameApp::IsVideoGalleryOpen() const
{
    // The main menu's video gallery is the only place that opens one.
    return mMainScreen && mMainScreen->VideoGallery() != nullptr;
}

void GameApp::StartLocation(const nstd::string& location, const nstd::string& level)
{
    const LocationDesc* desc = mGameStructure->FindLocation(location);
    mLevelName = level;
    // A location without a cut-scene of its own loads behind the loading screen alone.
    if (!PropertyIsTrue("NoParallaxNeeded") && desc != nullptr && !desc->parallax.empty()) {
        if (mParallax) {
            if (Fendle::WidgetManager* manager = Widgets())
                manager->RemoveWidget(mParallax.get());
        }
        mParallax = new ParallaxBoard(desc->parallax, false, kLocationParallaxTimeToSkip);
    }
    if (mParallax)
        mParallax->Resize(0, 0, kScreenWidth, kScreenHeight);
    mLocationLoadingThread = new LocationLoadingThread(
        location, [this](const nstd::string& name, LocationLoadProgress& progress) { CreateGameBoard(name, progress); });
    Fendle::WidgetManager* manager = Widgets();
    if (mParallax && manager != nullptr)
        manager->AddWidget(mParallax.get());
    if (mLocationLoadingScreen && manager != nullptr)
        manager->RemoveWidget(mLocationLoadingScreen.get());
    mLocationLoadingScreen = new LocationLoadingScreen(mLocationLoadingThread.get());
    TESK_LOG << "Flow: loading location " << location << '\n';
    if (manager != nullptr)
        manager->AddWidget(mLocationLoadingScreen.get());
}

void GameApp::StartEntry(const StructureEntry& entry)
{
    if (entry.kind == StructureEntry::kParallax)
        PlayParallax(entry.name, true, kListParallaxTimeToSkip);
    else if (entry.kind == StructureEntry::kLocation)
        StartLocation(entry.name, nstd::string());
}

void GameApp::GoToNextLocation()
{
    ProfileManager* profiles = GetProfileManager();
    if (!mFirstNext && profiles != nullptr) {
        const int mode = profiles->GetCurrentProfile().gameState.GameMode;
        if (mode == ProfileGameState::kModeNone)
            return;
        const tesk::vector<StructureEntry>& list =
            mode == ProfileGameState::kModeStory ? mGameStructure->StoryList() : mGameStructure->ExtraList();
        const int index = profiles->GetCurrentLocationIndex();
        if (index >= 0 && index < static_cast<int>(list.size())) {
            if (mLocationLoadingThread || mLocationLoadingScreen)
                return;
            RemoveParallax();
            RemoveGameBoard();
            mListIndex = index;
            profiles->SetCurrentLocationIndex(index);
            TESK_LOG << "Flow: " << (mode == ProfileGameState::kModeStory ? "story" : "extra") << " entry " << index
                     << '\n';
            StartEntry(list[index]);
            return;
        }
    }
    mFirstNext = false;
    RemoveParallax();
    RemoveGameBoard();
    if (mListIndex >= 0 && PropertyIsTrue("CloseGameAfterEnd")) {
        TESK_LOG << "Flow: the list has ended; the game closes\n";
        RequestQuit();
        return;
    }
    ShowMainScreen();
}

void GameApp::JumpToLevel(int n)
{
    LocationBoard* location = mGameBoard ? mGameBoard->GetLocationBoard() : nullptr;
    if (!location || n < 0)
        return;
    const auto& levels = location->Levels();
    const auto& popups = location->Popups();
    const size_t index = size_t(n);
    const bool popup = index >= levels.size();
    if (popup && index - levels.size() >= popups.size())
        return;
    const Level_BoardPtr& level = popup ? popups[index - levels.size()] : levels[index];
    if (!level)
        return;
    // Handed straight to the location board, not raised on the bus.
    location->OnJumpLevel(GameEvent_JumpLevel(level->GetLevelName(), popup, false, -1.0f, 0.0f));
}

void GameApp::StartListEntry(int n)
{
    if (mLocationLoadingThread || mLocationLoadingScreen)
        return;
    RemoveParallax();
    RemoveGameBoard();
    ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr)
        return;
    const tesk::vector<StructureEntry>& story = mGameStructure->StoryList();
    const tesk::vector<StructureEntry>& extra = mGameStructure->ExtraList();
    const int storySize = static_cast<int>(story.size());
    const bool inStory = n < storySize;
    profiles->GetCurrentProfileForWrite().gameState.GameMode =
        inStory ? ProfileGameState::kModeStory : ProfileGameState::kModeExtra;
    mListIndex = inStory ? n : n - storySize;
    profiles->SetCurrentLocationIndex(mListIndex);
    const tesk::vector<StructureEntry>& list = inStory ? story : extra;
    if (mListIndex >= 0 && mListIndex < static_cast<int>(list.size()))
        StartEntry(list[mListIndex]);
}

bool GameApp::IsGameListFinished(bool story)
{
    ProfileManager* profiles = GetProfileManager();
    if (profiles == nullptr)
        return true;
    // Only looked at: the mode is put back, so the profile does not count as changed.
    int& mode = profiles->GetCurrentProfileForWrite(false).gameState.GameMode;
    const int kept = mode;
    mode = story ? ProfileGameState::kModeStory : ProfileGameState::kModeExtra;
    const int index = profiles->GetCurrentLocationIndex();
    mode = kept;
    const size_t size = story ? mGameStructure->StoryList().size() : mGameStructure->ExtraList().size();
    return index >= static_cast<int>(size);
}

// Once the loading screen reports the location built and the cut-scene, if any, has ended,
// the in-game board takes over; a cut-scene alone hands over when it ends, and gives the
// board back as it begins to fade out.
void GameApp::UpdateScreens()
{
    Fendle::WidgetManager* manager = Widgets();
    if (mLocationLoadingScreen) {
        if (!mLocationLoadingScreen->IsThreadDone())
            return;
        // The thread has ended: what it built is the main thread's now.
        if (mBuiltBoard) {
            mGameBoard = mBuiltBoard;
            mBuiltBoard = nullptr;
        }
        if (mParallax) {
            mParallax->AllowEnd();
            if (mParallax->IsPlaying())
                return;
        }
        if (manager != nullptr && manager->HasWidget(mLocationLoadingScreen.get()))
            manager->RemoveWidget(mLocationLoadingScreen.get());
        mLocationLoadingScreen = nullptr;
        ShowGameBoard();
        RemoveParallax();
        return;
    }
    if (!mParallax)
        return;
    mParallax->AllowEnd();
    if (mParallax->IsFadingOut() && mGameBoard && mGameBoard->mParent == nullptr) {
        ShowGameBoard();
        if (manager != nullptr)
            manager->BringToFront(mParallax.get());
    }
    if (!mParallax->IsPlaying()) {
        RemoveParallax();
        ShowGameBoard();
    }
}

void GameApp::ShowGameBoard()
{
    Fendle::WidgetManager* manager = Widgets();
    if (!mGameBoard || manager == nullptr || mGameBoard->mParent != nullptr)
        return;
    mGameBoard->Resize(0, 0, kScreenWidth, kScreenHeight);
    manager->AddWidget(mGameBoard.get());
    TESK_LOG << "Flow: in-game board of " << mGameBoard->GetLocationName() << '\n';
}

// On the location loading thread. A set-up stopped by a quit leaves no board.
void GameApp::CreateGameBoard(const nstd::string& location, LocationLoadProgress& progress)
{
    boost::intrusive_ptr<Game_Board> board(new Game_Board);
    if (board->SetUpLocation(location, progress))
        mBuiltBoard = board;
    if (tesk::sound::Device* device = tesk::sound::GetDevice())
        device->LoadSounds();
}

void GameApp::RemoveGameBoard()
{
    if (!mGameBoard)
        return;
    {
        const boost::intrusive_ptr<Game_Board> board = mGameBoard;
        mGameBoard = nullptr;
        board->SaveState(true);
        if (Fendle::WidgetManager* manager = Widgets(); manager != nullptr && board->mParent != nullptr)
            manager->RemoveWidget(board.get());
    }
    // The location's scripts are done with: what their objects left in reference cycles goes
    // now rather than piling up over a session.
    const SQInteger freed = Sqwrap::GetScriptVM()->CollectCycles();
    TESK_LOG << "Flow: location left, " << freed << " script objects in cycles freed\n";
}

void GameApp::RestartLocation(bool reset)
{
    if (!mGameBoard || mGameBoard->GetLocationName().empty())
        return;
    const nstd::string location = mGameBoard->GetLocationName();
    RemoveGameBoard();
    if (reset)
        RestartLocationState(location);
    LoadGameStructure();
    StartLocation(location, nstd::string());
}

void GameApp::OnMM(const GameEvent_MM& event)
{
    if (!mParallax)
        mParallax = new ParallaxBoard(event.path, false, 0.0f);
    mParallax->Resize(0, 0, kScreenWidth, kScreenHeight);
    if (Render() != nullptr) {
        boost::intrusive_ptr<Fendle::MemoryImage> picture =
            Fendle::MemoryImage::Create(kScreenWidth, kScreenHeight, Fendle::Image::PFxRGBA);
        if (picture && RenderFrame(picture.get()))
            mParallax->SetBackground(picture.get());
    }
    Fendle::WidgetManager* manager = Widgets();
    if (manager != nullptr)
        manager->AddWidget(mParallax.get());
    TESK_LOG << "Flow: cut-scene " << event.path << " during play\n";
    if (mGameBoard) {
        if (manager != nullptr && mGameBoard->mParent != nullptr)
            manager->RemoveWidget(mGameBoard.get());
        mGameBoard->GoToLevel(event.level_name);
    }
}
