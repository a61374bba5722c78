// LocationMusicPlayer: the music of a location while it is played: the shown level's
// ambient playlist in order with a silence between tracks, or the location's own music,
// interrupted by award jingles.
#pragma once

#include "Settings/LocationDesc.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"
#include "tesk/sound/Music.h"

class LocationMusicPlayer {
public:
    // Every change of track fades the old music out and the new one in over this time.
    static constexpr float kCrossFadeSeconds = 2.7f;
    // The playing track fades out over this time when the location is left.
    static constexpr float kLeaveFadeSeconds = 0.5f;

    LocationMusicPlayer() = default;
    LocationMusicPlayer(const LocationMusicPlayer&) = delete;
    LocationMusicPlayer& operator=(const LocationMusicPlayer&) = delete;
    ~LocationMusicPlayer();

    void Setup(const nstd::string& amb_music, const nstd::string& awardt_music, float amb_start_delay,
               float amb_pause, const tesk::vector<AmbientList>& ambientLists);
    // Every frame, in seconds: the next track starts once nothing plays and the silence ran out.
    void Update(float dt);
    // The playlist of the level shown; a list that does not hold the track playing
    // cross-fades to its next track at once. An unknown id leaves the music running.
    void SelectList(const nstd::string& id);
    // An award jingle (only once enabled): fades the music out and plays the jingle once.
    void PlayAward(const nstd::string& name);
    // The in-game board enables the player when it enters the widget tree.
    void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }

    tesk::sound::Music* GetPlaying() const { return playing.get(); }
    tesk::sound::Music* GetAwardMusic() const { return awardMusic.get(); }
    // The id of the selected playlist, empty when none.
    nstd::string GetSelectedList() const;
    float GetCountdown() const { return countdown; }

private:
    void PlayNext();
    static bool IsPlaying(const tesk::sound::MusicRef& music) { return music && music->IsPlaying(); }
    static tesk::sound::MusicRef Find(const nstd::string& name);

    tesk::vector<AmbientList> lists;
    int selectedList = -1;  // index into lists, so each list keeps its position across levels
    float countdown = 0.0f;
    float pause = 0.0f;
    tesk::sound::MusicRef playing;
    tesk::sound::MusicRef ambientMusic;
    tesk::sound::MusicRef awardMusic;
    bool enabled = false;
};
