// The developer's view switches, read from the game application.
#include "Gui/DeveloperView.h"

#include "Events/GameHost.h"

int GetHideObjectsMode()
{
    const GameHost* app = GetGameHost();
    return app ? app->HideObjectsMode() : 0;
}
