// The one application object the folders of the game reach, and the edition flag.
#include "Events/GameHost.h"

#include "Events/ContentError.h"
#include "tesk/sound/Music.h"
#include "tesk/sound/SoundSystem.h"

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

boost::intrusive_ptr<tesk::sound::Music> GameHost::FindMusic(const nstd::string& name)
{
    tesk::sound::MusicRef music = tesk::sound::Music::Get(name);
    // Without a sound device no music is made; with one, a missing file is the content's fault.
    if (!music && tesk::sound::GetDevice() != nullptr)
        ReportContentError("Music not found: " + name);
    return music;
}
