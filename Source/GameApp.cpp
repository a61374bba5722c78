// The game's application object.
#include "GameApp.h"

#include "tesk/core/Debug.h"
#include "tesk/misc/AppPaths.h"

namespace {

GameApp* gGameApp = nullptr;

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

// The resource groups are loaded here once the resource manager exists.
void GameApp::LoadingThreadProc() {}

bool GameApp::InitGame(int /*argc*/, char** /*argv*/)
{
    return true;
}

bool GameApp::StartLoading()
{
    StartLoadingThread();
    return true;
}
