// Object sounds: preloading, delays, remembered looped sounds and the level hand-over.
#include "GameObjects/ObjectSoundPlayer.h"

#include "Events/GameHost.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/Sound.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace {

// Semitones to a frequency factor: 44100 x 1.0594631^pitch Hz, clamped to 100..100000 Hz.
float ClampPitch(float pitch)
{
    constexpr float kBase = 44100.0f;
    const float hz = std::clamp(kBase * std::pow(1.0594631f, pitch), 100.0f, 100000.0f);
    return std::log(hz / kBase) / std::log(1.0594631f);
}

// Whether the sound is the one a command's path names (the registry keeps names
// normalised and compares them without regard to case).
bool IsSoundOf(const tesk::sound::Sound* sound, const nstd::string& path)
{
    if (sound == nullptr)
        return false;
    const nstd::string normalised = VFS::Normalize(path, nstd::string());
    return strcasecmp(sound->GetName().c_str(), normalised.c_str()) == 0;
}

} // namespace

ObjectSoundPlayer::~ObjectSoundPlayer()
{
    StopAll();
}

void ObjectSoundPlayer::Register(const SoundAction& sound)
{
    if (sound.mPath.empty() || mSounds.count(sound.mPath.c_str()) != 0)
        return;
    // A default that the content does not provide stays silent without a report; a sound the
    // content names and lacks is a content error (told when it is loaded).
    constexpr uint32_t kContentOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;
    if (sound.optional && !tesk::vfs::Resolve((sound.mPath + ".ogg").c_str(), kContentOpenFlags) &&
        !tesk::vfs::Resolve((sound.mPath + ".wav").c_str(), kContentOpenFlags))
        return;
    if (tesk::sound::SoundRef found = tesk::sound::Sound::Get(sound.mPath, tesk::sound::kEffect))
        mSounds[sound.mPath.c_str()] = found;
}

void ObjectSoundPlayer::Play(const SoundAction& sound, bool audible)
{
    if (audible) {
        mPending.push_back(sound);
        return;
    }
    if (sound.mState == 0) {
        RemoveRemembered(sound.mPath);
        return;
    }
    if (sound.mLooped)
        mRemembered.push_back(sound);
    else
        mPending.push_back(sound);
}

void ObjectSoundPlayer::Update(float dt)
{
    mPlaying.erase(std::remove_if(mPlaying.begin(), mPlaying.end(),
                                  [](const auto& container) { return !container->IsAlive(); }),
                   mPlaying.end());
    tesk::vector<SoundAction> due;
    tesk::vector<SoundAction> waiting;
    for (SoundAction& command : mPending) {
        command.mDelay -= dt;
        (command.mDelay <= 0.0f ? due : waiting).push_back(command);
    }
    mPending.swap(waiting);
    for (SoundAction& command : due)
        Fire(command);
}

void ObjectSoundPlayer::Fire(SoundAction& command)
{
    if (command.mState != 0) {
        Start(command);
        if (command.mLooped)
            mRemembered.push_back(command);
        return;
    }
    for (const auto& container : mPlaying) {
        if (IsSoundOf(container->GetSound(), command.mPath))
            container->Stop(command);
    }
    RemoveRemembered(command.mPath);
}

void ObjectSoundPlayer::Start(SoundAction& command)
{
    if (command.taken)
        return;
    auto found = mSounds.find(command.mPath.c_str());
    if (found == mSounds.end())
        return;
    for (const auto& container : mPlaying) {
        if (!container->IsAlive())
            container->ResetFades();
    }
    boost::intrusive_ptr<gamelib::SoundContainer> container(new gamelib::SoundContainer);
    container->SetSound(found->second);
    // A command that follows the cursor plays where the mouse is over the location.
    const GameHost* host = command.mUseCursorPan ? GetGameHost() : nullptr;
    if (container->Play(command, host != nullptr ? host->GetMousePan() : 0.0f))
        mPlaying.push_back(container);
}

void ObjectSoundPlayer::RemoveRemembered(const nstd::string& path)
{
    mRemembered.remove_if([&path](const SoundAction& command) { return command.mPath == path; });
}

bool ObjectSoundPlayer::Remembers(const SoundAction* command) const
{
    return std::any_of(mRemembered.begin(), mRemembered.end(),
                       [command](const SoundAction& held) { return &held == command; });
}

void ObjectSoundPlayer::StartLevelSounds()
{
    for (SoundAction& command : mRemembered)
        Start(command);
}

void ObjectSoundPlayer::StopLooped()
{
    for (const auto& container : mPlaying)
        container->Release(true);
}

void ObjectSoundPlayer::StopAll()
{
    for (const auto& container : mPlaying)
        container->Release(false);
    mPlaying.clear();
    mSounds.clear();
    mRemembered.clear();
    mPending.clear();
}

void ObjectSoundPlayer::CollectLooped(tesk::vector<SoundAction*>& candidates)
{
    for (SoundAction& command : mRemembered) {
        command.owner = this;
        candidates.push_back(&command);
    }
}

namespace {

// A playing looped sound about to be carried over a level change, starting from the values
// it plays with now, so that neither its volume nor its pan nor its pitch jumps.
ObjectSound Carried(const gamelib::SoundContainer& container)
{
    ObjectSound sound;
    sound.from.mPath = container.GetSound()->GetName();
    sound.from.mLooped = true;
    sound.from.mVolume = container.CurrentVolume();
    sound.from.mPan = container.PlayingPan();
    sound.from.mPitch = container.PlayingPitch();
    return sound;
}

} // namespace

void ObjectSoundPlayer::TakeOverLooped(tesk::vector<ObjectSound>& out, tesk::vector<SoundAction*>& candidates)
{
    auto carried = [](const gamelib::SoundContainer& container) {
        return container.IsLooped() && container.IsAlive() && container.GetSound() != nullptr;
    };
    for (auto it = mPlaying.begin(); it != mPlaying.end();) {
        if (!carried(**it)) {
            ++it;
            continue;
        }
        const tesk::sound::Sound* playing = (*it)->GetSound();
        auto partner = std::find_if(candidates.begin(), candidates.end(), [playing](const SoundAction* candidate) {
            return IsSoundOf(playing, candidate->mPath);
        });
        if (partner == candidates.end()) {
            ++it;
            continue;
        }
        // The destination's command has only been remembered so far: its played values are
        // drawn now, as its own start would draw them, and the sound goes over to them.
        (*partner)->Randomize(!(*partner)->mUseCursorPan);
        ObjectSound sound = Carried(**it);
        sound.to = **partner;
        sound.target = *partner;
        sound.owner = (*partner)->owner;
        sound.playing = *it;
        (*partner)->taken = true;
        candidates.erase(partner);
        out.push_back(sound);
        it = mPlaying.erase(it);
    }
    for (auto it = mPlaying.begin(); it != mPlaying.end();) {
        if (!carried(**it)) {
            ++it;
            continue;
        }
        ObjectSound sound = Carried(**it);
        sound.playing = *it;
        out.push_back(sound);
        it = mPlaying.erase(it);
    }
}

void ObjectSound::SetCrossfade(float t)
{
    if (!playing || !playing->IsAlive())
        return;
    t = std::clamp(t, 0.0f, 1.0f);
    if (target == nullptr) {
        playing->SetPlayingValues(from.mVolume * (1.0f - t), from.mPan, from.mPitch);
        return;
    }
    const float volume = from.mVolume + t * (to.mVolume - from.mVolume);
    const float pan = from.mPan + t * (to.mPan - from.mPan);
    const float pitch = ClampPitch(from.mPitch + t * (to.mPitch - from.mPitch));
    playing->SetPlayingValues(volume, pan, pitch);
}

bool ObjectSound::Release()
{
    if (!playing)
        return false;
    if (target == nullptr) {
        playing->Release(false);
        playing.reset();
        return false;
    }
    // The destination may have forgotten the command meanwhile (a "stop" of its path).
    bool adopted = false;
    if (owner != nullptr && owner->Remembers(target)) {
        target->taken = false;
        playing->SetLooped(true);
        playing->SetPlayingValues(target->mVolume, target->mPan, target->mPitch);
        owner->Adopt(playing);
        adopted = true;
    } else {
        playing->Release(false);
    }
    playing.reset();
    target = nullptr;
    return adopted;
}

void ObjectSoundPlayer::SaveSounds(tesk::vector<SoundAction>& delayed, tesk::vector<SoundAction>& looped) const
{
    delayed = mPending;
    looped.clear();
    for (const SoundAction& command : mRemembered)
        looped.push_back(command);
}

void ObjectSoundPlayer::RestoreSounds(const tesk::vector<SoundAction>& delayed, const tesk::vector<SoundAction>& looped)
{
    for (const SoundAction& command : delayed)
        mPending.push_back(command);
    for (const SoundAction& command : looped)
        mRemembered.push_back(command);
}
