// The location's playlist: tracks in order with pauses, cross-fades between lists, awards.
#include "Location/LocationMusicPlayer.h"

#include <algorithm>

// Runs the location's music on a per-frame clock: while a track or jingle plays the clock stands
// still, afterwards countdown runs down to zero and PlayNext chooses a track. The selected list is
// tried first, with the location's own music as the fallback. SelectList and PlayAward can cut in
// between updates. Setup has to come first, since it fills the lists and clears the selection.
LocationMusicPlayer::~LocationMusicPlayer()
{
    if (IsPlaying(playing))
        playing->Stop(kLeaveFadeSeconds);
}

tesk::sound::MusicRef LocationMusicPlayer::Find(const nstd::string& name)
{
    // No music has an empty name.
    return name.empty() ? tesk::sound::MusicRef() : tesk::sound::Music::Get(name);
}

void LocationMusicPlayer::Setup(const nstd::string& amb_music, const nstd::string& awardt_music,
                                float amb_start_delay, float amb_pause, const tesk::vector<AmbientList>& ambientLists)
{
    countdown = amb_start_delay;
    pause = amb_pause;
    ambientMusic = Find(amb_music);
    awardMusic = Find(awardt_music);
    lists = ambientLists;
    selectedList = -1;
}

void LocationMusicPlayer::Update(float dt)
{
    if (IsPlaying(playing) || IsPlaying(awardMusic))
        return;
    // The clamp to 0.0f makes this exact comparison work: with 0.01 left and a dt of 0.02 this
    // update stores 0, and the next one starts the track.
    if (countdown != 0.0f)
        countdown = std::max(0.0f, countdown - dt);
    else
        PlayNext();
}

void LocationMusicPlayer::PlayNext()
{
    tesk::sound::MusicRef candidate = ambientMusic;
    if (selectedList >= 0) {
        AmbientList& list = lists[size_t(selectedList)];
        if (list.next >= 0 && list.next < int(list.tracks.size()))
            if (tesk::sound::MusicRef track = Find(list.tracks[size_t(list.next)])) {
                candidate = track;
                list.NextIndex();
            }
    }
    if (candidate) {
        countdown = pause;
        // StopAll must precede Play, or the new track would be faded out along with the old.
        tesk::sound::Music::StopAll(kCrossFadeSeconds);
        candidate->Play(kCrossFadeSeconds, false);
    }
    playing = candidate;
}

void LocationMusicPlayer::SelectList(const nstd::string& id)
{
    selectedList = -1;
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i].id == id) {
            selectedList = int(i);
            break;
        }
    // A track that the new list also holds plays on, so levels with shared music do not restart
    // it.
    if (selectedList >= 0 && IsPlaying(playing) && !lists[size_t(selectedList)].Contains(playing->GetName()))
        PlayNext();
}

void LocationMusicPlayer::PlayAward(const nstd::string& name)
{
    if (!enabled)
        return;
    tesk::sound::MusicRef award = Find(name);
    if (!award)
        return;
    awardMusic = award;
    if (awardMusic->IsPlaying())
        return;
    countdown = pause;
    tesk::sound::Music::StopAll(kCrossFadeSeconds);
    awardMusic->Play(kCrossFadeSeconds, false);
}

nstd::string LocationMusicPlayer::GetSelectedList() const
{
    return selectedList < 0 ? nstd::string() : lists[size_t(selectedList)].id;
}
