// tesk::sound::SoundInstance: one playing channel of a sound, driven by the sound thread.
#include "tesk/sound/SoundInstance.h"

#include <cmath>
#include <cstring>

#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

namespace tesk::sound {
namespace {

// One semitone as a frequency ratio (the twelfth root of 2, single precision).
constexpr float kSemitone = 1.0594631f;
constexpr float kBaseFrequency = 44100.0f;
// Playback rates outside this range are clamped.
constexpr float kMinFrequency = 100.0f;
constexpr float kMaxFrequency = 99999.0f;
constexpr int kMaxFrequencyValue = 100000;
// Fades shorter than this, or levels this close to an end, are no fade at all.
constexpr float kShortestFade = 0.01f;
constexpr float kFullLevel = 0.99f;
// Level change per ms for a fade of one second.
constexpr float kPerSecond = 0.001f;

// Moves a start time into the past: now 5000 and 500 ms give 4500. Where that would fall below
// zero, as with now 300, the start is 0.
uint32_t FadeStartBefore(uint32_t now, float ms)
{
    const float start = float(now) - ms;
    return start > 0.0f ? uint32_t(start) : 0;
}

} // namespace

SoundInstance::SoundInstance(Sound* sound) : mSound(sound)
{
    // Matches mHeld, which starts true: it keeps a started sound alive after its users let go,
    // until Update drops it.
    tesk::mem::SharedHandle::Lock(Handle());  // the instance's own reference (held)
    ++sound->mInstanceCount;
}

SoundInstance::~SoundInstance()
{
    --mSound->mInstanceCount;
}

// The start takes the low 32 bits and the rate's exact bit pattern the high 32. A word of 0
// unpacks to rate 0, meaning no fade.
uint64_t SoundInstance::Pack(Fade fade)
{
    uint32_t rateBits = 0;
    std::memcpy(&rateBits, &fade.rate, sizeof rateBits);
    return uint64_t(fade.start) | uint64_t(rateBits) << 32;
}

SoundInstance::Fade SoundInstance::Unpack(uint64_t word)
{
    Fade fade;
    fade.start = uint32_t(word);
    const uint32_t rateBits = uint32_t(word >> 32);
    std::memcpy(&fade.rate, &rateBits, sizeof rateBits);
    return fade;
}

float SoundInstance::FadeLevel()
{
    uint64_t word = mFade.load();
    const Fade fade = Unpack(word);
    if (fade.rate == 0.0f)
        return 1.0f;
    // Unsigned subtraction gives the right elapsed time even across a wrap of the timer. Over 2 s
    // the rate is 0.0005, so 500 ms into a fade-in t is 0.25, and into a fade-out -0.25, which
    // gives level 0.75.
    const float t = fade.rate * float(uint32_t(tesk::TimeMs() - fade.start));
    if (fade.rate > 0.0f) {
        if (t < 1.0f)
            return t;
        // The fade-in is over, unless another thread has set a new fade meanwhile.
        mFade.compare_exchange_strong(word, Pack({fade.start, 0.0f}));
        return 1.0f;
    }
    // A finished fade-out keeps its rate and goes on giving exactly 0, which is what Update tests
    // to stop the channel.
    return t > -1.0f ? t + 1.0f : 0.0f;
}

void SoundInstance::ApplyVolume(float level)
{
    const float master = mSound->GetKind() != kEffect ? MusicMasterVolume.load() : EffectsMasterVolume.load();
    const float target = MuteCount() > 0 ? 0.0f : mVolume.load() * level * master;
    // Only changes reach the channel. The applied value starts at -1, so the first volume is sent
    // even if it is 0.
    if (target != mAppliedVolume.load()) {
        mAppliedVolume = target;
        ChannelSetVolume(target);
    }
}

void SoundInstance::Play(float fadeInSeconds, bool loop)
{
    mLoop = loop;
    // Withdraws a stop that the sound thread has not taken yet; otherwise its next pass would end
    // what is started here.
    mStopRequested = false;
    const bool playing = IsChannelPlaying();
    float level = playing ? FadeLevel() : kShortestFade;
    const uint32_t now = tesk::TimeMs();
    if (level > kFullLevel || fadeInSeconds < kShortestFade) {
        SetFade(now, 0.0f);
        level = 1.0f;
    } else {
        const float rate = kPerSecond / fadeInSeconds;
        // Dates the fade back so that it continues from the present level. At level 0.4 with a 2 s
        // fade-in the start lies 800 ms ago, and 1200 ms remain.
        SetFade(FadeStartBefore(now, level / rate), rate);
    }
    if (!playing) {
        // The volume goes first, so the channel does not start at the level of an earlier use.
        ApplyVolume(level);
        ChannelPlay();
    }
}

// Never touches the channel itself: it leaves a flag or a fade for Update to act on.
void SoundInstance::Stop(float fadeOutSeconds)
{
    const float level = FadeLevel();
    const uint32_t now = tesk::TimeMs();
    if (level < kShortestFade || fadeOutSeconds < kShortestFade) {
        SetFade(now, 0.0f);
        mStopRequested = true;
        return;
    }
    const float rate = -kPerSecond / fadeOutSeconds;
    // At level 0.6 with a 2 s fade-out the rate is -0.0005 and the start 800 ms ago, so FadeLevel
    // still gives 0.6 and reaches 0 after 1200 ms more.
    SetFade(FadeStartBefore(now, (level - 1.0f) / rate), rate);
}

void SoundInstance::SetPitch(float semitones)
{
    // 0 semitones give 44100, 12 about 88200 and -12 about 22050; 24 would be about 176400 and
    // becomes 100000.
    const float f = std::pow(kSemitone, semitones) * kBaseFrequency;
    if (f <= kMinFrequency)
        mFrequency = int(kMinFrequency);
    else if (f > kMaxFrequency)
        mFrequency = kMaxFrequencyValue;
    else
        mFrequency = int(uint32_t(f));
}

bool SoundInstance::Update()
{
    const float level = FadeLevel();
    // The exchange stands first so that the request is used up even when the level is 0 as well;
    // left set, it would stop a later start.
    if (mStopRequested.exchange(false) || level == 0.0f) {
        ChannelStop();
    } else if (IsChannelPlaying()) {
        ApplyVolume(level);
        const int frequency = mFrequency.load();
        if (frequency != mAppliedFrequency) {
            mAppliedFrequency = frequency;
            ChannelSetFrequency(frequency);
        }
        const float pan = mPan.load();
        if (pan != mAppliedPan) {
            mAppliedPan = pan;
            ChannelSetPan(pan);
        }
        ChannelUnused();
        // A channel that plays without the instance's own reference gets it back, so the record is
        // not reclaimed while it sounds.
        if (!mHeld) {
            mHeld = true;
            tesk::mem::SharedHandle::Lock(Handle());
        }
        return true;
    }
    tesk::mem::SharedHandle* handle = Handle();
    // If the reference cannot be dropped yet, mHeld stays true and the next pass tries again.
    if (mHeld && tesk::mem::SharedHandle::TryDropLast(handle))
        mHeld = false;
    // With no strong reference left the record can go back. Once ReturnToPool has returned true
    // the instance is destroyed, and the caller must not touch it after a false result.
    if (!handle || handle->strong.load() == 0)
        return !ReturnToPool();
    return true;
}

void SoundInstance::ReleaseRef(tesk::mem::SharedHandle* handle)
{
    if (handle)
        tesk::mem::SharedHandle::ReleaseWeak(handle);
}

bool IsHandlePlaying(tesk::mem::SharedHandle* handle)
{
    // The temporary strong reference keeps the instance from being reclaimed during the query.
    auto* instance = tesk::mem::SharedHandle::LockAs<SoundInstance>(handle);
    if (!instance)
        return false;
    const bool playing = instance->IsChannelPlaying();
    tesk::mem::SharedHandle::Release(handle);
    return playing;
}

void StopAndReleaseHandle(tesk::mem::SharedHandle*& handle)
{
    if (!handle)
        return;
    if (auto* instance = tesk::mem::SharedHandle::LockAs<SoundInstance>(handle)) {
        instance->Stop(0.0f);
        tesk::mem::SharedHandle::Release(handle);
    }
    // The weak reference goes last, since it keeps the handle valid for the lock and release
    // above. Clearing the variable makes a second call harmless.
    tesk::mem::SharedHandle::ReleaseWeak(handle);
    handle = nullptr;
}

void ReleaseInstanceRef(SoundInstance* instance)
{
    if (instance)
        tesk::mem::SharedHandle::Release(instance->Handle());
}

} // namespace tesk::sound
