// The one application object the folders of the game reach, and the edition flag.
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
