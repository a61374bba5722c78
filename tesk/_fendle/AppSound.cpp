// The sound calls of the application object and the window layer.
#include "tesk/_fendle/AppSound.h"

#include <atomic>

namespace Fendle {
namespace {

// Forwards each sound call to the function installed in the shared AppSound and does nothing when
// that function is missing, except for muting, where a local counter then keeps the count.
std::atomic<unsigned> gLocalMuteCount{0};

} // namespace

AppSound& AppSound::Get()
{
    static AppSound sound;
    return sound;
}

void StopAllMusic()
{
    if (AppSound::Get().stopAllMusic)
        AppSound::Get().stopAllMusic();
}

void SilenceSound()
{
    if (AppSound::Get().silence)
        AppSound::Get().silence();
}

void RaiseMute()
{
    if (AppSound::Get().raiseMute)
        AppSound::Get().raiseMute();
    else
        gLocalMuteCount.fetch_add(1);
}

void LowerMute()
{
    // The count is unsigned, so lowering it at 0 would wrap it round to a huge value.
    if (MuteCount() == 0)
        return;
    if (AppSound::Get().lowerMute)
        AppSound::Get().lowerMute();
    else
        gLocalMuteCount.fetch_sub(1);
}

unsigned MuteCount()
{
    if (AppSound::Get().muteCount)
        return AppSound::Get().muteCount();
    return gLocalMuteCount.load();
}

} // namespace Fendle
