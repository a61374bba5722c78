// GameHost: the one application object the game's folders reach.
#include "Events/GameHost.h"

bool gCollectorsEdition = false;

namespace {

GameHost* gGameHost = nullptr;

} // namespace

GameHost* GetGameHost()
{
    return gGameHost;
}

GameHost::~GameHost()
{
    Detach();
}

void GameHost::Attach()
{
    gGameHost = this;
}

void GameHost::Detach()
{
    if (gGameHost == this)
        gGameHost = nullptr;
}
