// What the application object and the window layer ask of the sound layer.
#pragma once

namespace Fendle {

// The sound layer installs its functions at start-up. Until it does, the mute count is
// kept here and the other calls have nothing to act on.
struct AppSound {
    void (*stopAllMusic)() = nullptr;
    // Both master volumes (music and effects) to 0.
    void (*silence)() = nullptr;
    void (*raiseMute)() = nullptr;
    void (*lowerMute)() = nullptr;
    unsigned (*muteCount)() = nullptr;

    static AppSound& Get();
};

void StopAllMusic();
void SilenceSound();
void RaiseMute();
// Lowers the mute count when it is above 0.
void LowerMute();
unsigned MuteCount();

} // namespace Fendle
