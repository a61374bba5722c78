// The game flow: which screen follows which, and the walk through the story and extra lists.
#include "GameApp.h"

#include "LocationLoadingScreen.h"
#include "LocationLoadingThread.h"
#include "Location/LocationDesc.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Debug.h"
#include "tesk/misc/AppProps.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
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
    return false;
}

void GameApp::ShowMainScreen()
{
    TESK_LOG << "Flow: main menu\n";
}

void GameApp::StartLocation(const nstd::string& location, const nstd::string& level)
{
    const LocationDesc* desc = mGameStructure->FindLocation(location);
    mLevelName = level;
    if (!PropertyIsTrue("NoParallaxNeeded") && desc != nullptr) {
        if (mParallax) {
            if (Fendle::WidgetManager* manager = Widgets())
                manager->RemoveWidget(mParallax.get());
        }
        mParallax = new ParallaxBoard(desc->parallax, false, kLocationParallaxTimeToSkip);
    }
    if (mParallax)
        mParallax->Resize(0, 0, kScreenWidth, kScreenHeight);
    mLocationLoadingThread = new LocationLoadingThread(location, nullptr);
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
    if (mListIndex >= 0 && PropertyIsTrue("CloseGameAfterEnd")) {
        TESK_LOG << "Flow: the list has ended; the game closes\n";
        RequestQuit();
        return;
    }
    ShowMainScreen();
}

void GameApp::AdvanceList()
{
    if (mListIndex >= 0) {
        if (ProfileManager* profiles = GetProfileManager())
            profiles->SetCurrentLocationIndex(mListIndex + 1);
    }
    SaveProfiles();
    GoToNextLocation();
}

void GameApp::StartListEntry(int n)
{
    if (mLocationLoadingThread || mLocationLoadingScreen)
        return;
    RemoveParallax();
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
    int& mode = profiles->GetCurrentProfileForWrite().gameState.GameMode;
    const int kept = mode;
    mode = story ? ProfileGameState::kModeStory : ProfileGameState::kModeExtra;
    const int index = profiles->GetCurrentLocationIndex();
    mode = kept;
    const size_t size = story ? mGameStructure->StoryList().size() : mGameStructure->ExtraList().size();
    return index >= static_cast<int>(size);
}

// Once the loading screen reports the location built and the cut-scene, if any, has ended,
// the in-game board takes over; a cut-scene alone hands over when it ends.
void GameApp::UpdateScreens()
{
    Fendle::WidgetManager* manager = Widgets();
    if (mLocationLoadingScreen) {
        if (!mLocationLoadingScreen->IsThreadDone())
            return;
        if (mParallax) {
            mParallax->AllowEnd();
            if (mParallax->IsPlaying())
                return;
        }
        if (manager != nullptr && manager->HasWidget(mLocationLoadingScreen.get()))
            manager->RemoveWidget(mLocationLoadingScreen.get());
        mLocationLoadingScreen = nullptr;
        RemoveParallax();
        return;
    }
    if (mParallax) {
        mParallax->AllowEnd();
        if (!mParallax->IsPlaying())
            RemoveParallax();
    }
}
