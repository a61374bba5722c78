// The game's application object.
#include "GameApp.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/core/Debug.h"
#include "tesk/misc/AppPaths.h"

namespace {

GameApp* gGameApp = nullptr;

constexpr const char* kManifest = "properties/resources.xml";
// Loaded before the window opens, and on the loading thread while the title shows.
constexpr const char* kInitGroup = "Init";
constexpr const char* kGameGroup = "Game";

} // namespace

GameApp* GetGameApp()
{
    return gGameApp;
}

GameApp::GameApp()
{
    gGameApp = this;
    LogicalScreen() = Fendle::TRect<int>(0, 0, 1024, 768);
    if (const tesk::AppPaths* paths = tesk::AppPaths::Instance())
        SetTitle(paths->Title().c_str());
}

GameApp::~GameApp()
{
    if (gGameApp == this)
        gGameApp = nullptr;
}

void GameApp::Shutdown()
{
    FendleAppBase::Shutdown();
}

void GameApp::LoadingFinished() {}

void GameApp::ReportError(const char* text)
{
    TESK_LOG << "content error: " << text << '\n';
}

void GameApp::RequestQuit()
{
    Shutdown();
}

// One progress step per resource of "Game"; a failed resource is shown and ends the program.
void GameApp::LoadingThreadProc()
{
    Fendle::ResourceManager& manager = *Fendle::ResourceManager::Get();
    Fendle::ResourceManager::LoadContext context;
    manager.BeginGroupLoad(kGameGroup, context);
    while (manager.LoadNextResource(context)) {
        ++Fendle::gLoadingDone;
        if (IsQuitting())
            return;
    }
    if (context.failed) {
        Popup(context.error.c_str(), "Popup");
        Fendle::gShutdownRequested = true;
    }
}

// The manifest and the group "Init"; a failure is shown and the start fails.
bool GameApp::PreInit()
{
    Fendle::ResourceManager& manager = *Fendle::ResourceManager::Get();
    Fendle::ResourceManager::ParseContext parse;
    if (!manager.LoadManifest(tesk::vfs::Path(kManifest), parse)) {
        Popup(parse.error.c_str(), "Popup");
        return false;
    }
    Fendle::ResourceManager::LoadContext load;
    if (!manager.LoadGroup(kInitGroup, load)) {
        Popup(load.error.c_str(), "Popup");
        return false;
    }
    return true;
}

bool GameApp::InitGame(int /*argc*/, char** /*argv*/)
{
    Fendle::gLoadingTotal = 0;
    Fendle::gLoadingTotal += static_cast<unsigned>(Fendle::ResourceManager::Get()->GetGroupSize(kGameGroup));
    return true;
}

bool GameApp::StartLoading()
{
    StartLoadingThread();
    return true;
}
