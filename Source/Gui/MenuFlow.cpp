// The flow entries of the menus and the console.
#include "Gui/MenuFlow.h"

#include "Events/GameHost.h"

namespace menuflow {

void GoToNextLocation()
{
    if (GameHost* app = GetGameHost())
        app->GoToNextLocation();
}

// Without an application no list is known to be finished.
bool IsGameListFinished(bool story)
{
    GameHost* app = GetGameHost();
    return app != nullptr && app->IsGameListFinished(story);
}

void PlayParallax(const nstd::string& name, bool autoNext, float timeToSkip)
{
    if (GameHost* app = GetGameHost())
        app->PlayParallax(name, autoNext, timeToSkip);
}

void StartListEntry(int index)
{
    if (GameHost* app = GetGameHost())
        app->StartListEntry(index);
}

void RestartLocation(bool reset)
{
    if (GameHost* app = GetGameHost())
        app->RestartLocation(reset);
}

void JumpToLevel(int index)
{
    if (GetGameHost() != nullptr)
        GetGameHost()->JumpToLevel(index);
}

} // namespace menuflow
