// The flow entries of the menus and the console.
#include "Gui/MenuFlow.h"

#include "GameApp.h"

namespace menuflow {

void GoToNextLocation()
{
    if (GameApp* app = GetGameApp())
        app->GoToNextLocation();
}

// Without an application no list is known to be finished.
bool IsGameListFinished(bool story)
{
    GameApp* app = GetGameApp();
    return app != nullptr && app->IsGameListFinished(story);
}

void PlayParallax(const nstd::string& name, bool autoNext, float timeToSkip)
{
    if (GameApp* app = GetGameApp())
        app->PlayParallax(name, autoNext, timeToSkip);
}

void StartListEntry(int index)
{
    if (GameApp* app = GetGameApp())
        app->StartListEntry(index);
}

void RestartLocation(bool reset)
{
    if (GameApp* app = GetGameApp())
        app->RestartLocation(reset);
}

void JumpToLevel(int index)
{
    if (GetGameApp() != nullptr)
        GetGameApp()->JumpToLevel(index);
}

} // namespace menuflow
