// The developer's view switches, read from the game application.
#include "Gui/DeveloperView.h"

#include "GameApp.h"

int GetHideObjectsMode()
{
    const GameApp* app = GetGameApp();
    return app ? app->HideObjectsMode() : 0;
}
