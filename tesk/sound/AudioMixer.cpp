// The software mixer behind the audio function table: samples, streams and channels mixed
// to 44100 Hz stereo, heard through SDL2 or kept in memory.
#include "tesk/sound/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tesk/core/Debug.h"
#include "tesk/thread/MsTimer.h"

namespace tesk::sound {
namespace {

// Frames a channel decodes ahead in one step: small enough to keep mixing blocks short.
constexpr size_t kDecodeChunk = 1024;
// Frames per output block of the audio device (about 23 ms).
constexpr uint16_t kDeviceBlockFrames = 1024;
// The memory sink mixes at most this many frames in one pump (10 s): a clock jump of
// hours does not turn into hours of mixing.
constexpr uint64_t kMaxPumpFrames = uint64_t(AudioMixer::kOutputRate) * 10;
// The memory sink keeps at most this many frames of capture (5 minutes).
constexpr size_t kMaxCapturedFrames = size_t(AudioMixer::kOutputRate) * 300;
// Longest stream file read whole into memory (64 MiB).
constexpr size_t kMaxStreamBytes = size_t(64) << 20;

// Holds an Output as an int, or -1 while none is chosen and the environment decides. It is atomic
// because SetOutput and GetOutput take no lock.
std::atomic<int> gOutputChoice{-1};

bool HeadlessByEnvironment()
{
    const char* value = std::getenv("TESK_HEADLESS");
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

// The decoded frames are held through a shared_ptr that SampleGetChannel passes to each playback's
// source, so a playback needs no decoding of the file.
struct AudioMixer::Sample {
    std::shared_ptr<const PcmData> data;
    uint32_t maxPlays = 1;
};

// One playback. pos counts source frames, not output frames, and its fraction drives the
// interpolation; buffer is a window of interleaved stereo floats that moves forward with pos.
struct AudioMixer::Channel {
    std::unique_ptr<PcmSource> source;
    uint32_t sample = 0;  // 0 for a stream
    uint32_t state = kStopped;
    bool loop = false;
    float volume = 1.0f;
    float pan = 0.0f;
    float frequency = 0.0f;
    double pos = 0.0;
    // Decoded frames [bufferStart, bufferStart + buffer.size() / 2) of the source.
    std::vector<float> buffer;
    uint64_t bufferStart = 0;
    // Set by a short read; from then on bufferStart plus the buffered frames is the length of the
    // source.
    bool sourceEnded = false;
};

AudioMixer& AudioMixer::Instance()
{
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::SetOutput(Output output)
{
    gOutputChoice.store(int(output));
}

AudioMixer::Output AudioMixer::GetOutput()
{
    const int choice = gOutputChoice.load();
    if (choice >= 0)
        return Output(choice);
    return HeadlessByEnvironment() ? Output::kMemory : Output::kDevice;
}

bool AudioMixer::Init()
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mInitialised)
        return false;
    // The device is opened under the lock, which works because SDL opens it paused, so no callback
    // is waiting yet. A failure leaves the mixer uninitialised, and Init can be tried again.
    if (GetOutput() == Output::kDevice && !OpenDevice())
        return false;
    mInitialised = true;
    mRunning = false;
    // Makes the next pump set a new time origin, so time before Init is not mixed.
    mPumpStarted = false;
    mCaptured.clear();
    return true;
}

void AudioMixer::Free()
{
    // The device callback takes the lock, so the device is closed outside it.
    CloseDevice();
    std::lock_guard<std::mutex> guard(mLock);
    // Ids handed out earlier are unknown from here on; mNextId is not reset, so numbering goes on
    // after another Init.
    mChannels.clear();
    mSamples.clear();
    mInitialised = false;
    mRunning = false;
}

bool AudioMixer::IsInitialised() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mInitialised;
}

// The device's callback runs under the device's own lock and takes ours, so the device is
// paused and resumed outside ours.
void AudioMixer::Start()
{
    uint32_t device;
    bool running;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Time up to now is accounted for under the old running state before that state changes.
        PumpLocked();
        // Before Init this leaves the output held.
        mRunning = mInitialised;
        device = mDevice;
        running = mRunning;
    }
    if (device)
        SDL_PauseAudioDevice(device, running ? 0 : 1);
}

void AudioMixer::Stop()
{
    uint32_t device;
    {
        std::lock_guard<std::mutex> guard(mLock);
        PumpLocked();
        mRunning = false;
        device = mDevice;
    }
    if (device)
        SDL_PauseAudioDevice(device, 1);
}

bool AudioMixer::OpenDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        TESK_LOG << "audio output unavailable: " << SDL_GetError() << '\n';
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = int(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceBlockFrames;
    want.callback = &AudioMixer::DeviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (mDevice == 0) {
        TESK_LOG << "audio output unavailable: " << SDL_GetError() << '\n';
        // Gives back the subsystem reference taken above, as CloseDevice does after a successful
        // open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void AudioMixer::CloseDevice()
{
    uint32_t device;
    {
        std::lock_guard<std::mutex> guard(mLock);
        device = mDevice;
        // Clearing the id under the lock lets only one caller close the device; a second one reads
        // 0 and does nothing.
        mDevice = 0;
    }
    if (device) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioMixer::DeviceCallback(void* self, uint8_t* stream, int bytes)
{
    // A frame is two 16-bit values, 4 bytes, so a block of 4096 bytes asks for 1024 frames.
    static_cast<AudioMixer*>(self)->Mix(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 4);
}

uint32_t AudioMixer::SampleLoad(const void* data, size_t length, uint32_t maxPlays)
{
    if (!data || length == 0 || maxPlays == 0)
        return 0;
    auto decoded = std::make_shared<PcmData>();
    std::string error;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Decoding runs before the lock is taken, so a long file does not hold up the output callback.
    if (!DecodeWhole(std::vector<uint8_t>(bytes, bytes + length), *decoded, error)) {
        TESK_LOG << "sound data rejected: " << error << '\n';
        return 0;
    }
    std::lock_guard<std::mutex> guard(mLock);
    if (!mInitialised)
        return 0;
    auto sample = std::make_unique<Sample>();
    sample->data = std::move(decoded);
    sample->maxPlays = maxPlays;
    // Samples and channels draw from one counter starting at 1, which leaves 0 for failure and for
    // a channel without a sample.
    const uint32_t id = mNextId++;
    mSamples[id] = std::move(sample);
    return id;
}

uint32_t AudioMixer::SampleGetChannel(uint32_t sample)
{
    std::lock_guard<std::mutex> guard(mLock);
    // With the memory sink, playbacks that ended since the last pump are removed here and free
    // their places before the count.
    PumpLocked();
    auto found = mSamples.find(sample);
    if (found == mSamples.end())
        return 0;
    // Paused playbacks and ones not yet started count too: with maxPlays 2 and two of them paused,
    // the result is 0.
    const auto plays = std::count_if(mChannels.begin(), mChannels.end(),
                                     [&](const auto& entry) { return entry.second->sample == sample; });
    if (uint32_t(plays) >= found->second->maxPlays)
        return 0;
    return AddChannel(std::make_unique<MemoryPcmSource>(found->second->data), sample);
}

bool AudioMixer::SampleFree(uint32_t sample)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mSamples.erase(sample) == 0)
        return false;
    // Streams carry sample 0, which is no sample's id, so they stay.
    std::erase_if(mChannels, [&](const auto& entry) { return entry.second->sample == sample; });
    return true;
}

uint32_t AudioMixer::StreamCreateFile(const std::string& path)
{
    std::string error;
    std::unique_ptr<PcmSource> source = OpenPcmFile(path, error);
    if (!source) {
        TESK_LOG << "sound stream rejected: " << error << '\n';
        return 0;
    }
    // The file was opened without the lock; if the mixer is not initialised, the new source is
    // simply destroyed.
    std::lock_guard<std::mutex> guard(mLock);
    return mInitialised ? AddChannel(std::move(source), 0) : 0;
}

uint32_t AudioMixer::StreamCreateMemory(const void* data, size_t length)
{
    if (!data || length == 0 || length > kMaxStreamBytes)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string error;
    std::unique_ptr<PcmSource> source = OpenPcmMemory(std::vector<uint8_t>(bytes, bytes + length), error);
    if (!source) {
        TESK_LOG << "sound stream rejected: " << error << '\n';
        return 0;
    }
    std::lock_guard<std::mutex> guard(mLock);
    return mInitialised ? AddChannel(std::move(source), 0) : 0;
}

bool AudioMixer::StreamFree(uint32_t stream)
{
    std::lock_guard<std::mutex> guard(mLock);
    Channel* channel = FindChannel(stream);
    // A playback of a sample is refused here, as its lifetime belongs to ChannelStop and
    // SampleFree.
    if (!channel || channel->sample != 0)
        return false;
    RemoveChannel(stream);
    return true;
}

// The caller holds the lock. The channel begins stopped, so nothing is heard until ChannelPlay.
uint32_t AudioMixer::AddChannel(std::unique_ptr<PcmSource> source, uint32_t sample)
{
    auto channel = std::make_unique<Channel>();
    channel->source = std::move(source);
    channel->sample = sample;
    const uint32_t id = mNextId++;
    mChannels[id] = std::move(channel);
    return id;
}

void AudioMixer::RemoveChannel(uint32_t channel)
{
    mChannels.erase(channel);
}

// The pointer is good only under the lock and until the channel is erased. Callers that pump do so
// before the lookup, because pumping can erase a finished playback and would leave the pointer
// dangling.
AudioMixer::Channel* AudioMixer::FindChannel(uint32_t channel)
{
    auto found = mChannels.find(channel);
    return found == mChannels.end() ? nullptr : found->second.get();
}

bool AudioMixer::ChannelPlay(uint32_t id, bool restart)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    if (!channel)
        return false;
    // A paused channel without restart skips this and goes on from pos. When the rewind fails,
    // state and pos keep their values.
    if (restart || channel->state == kStopped) {
        if (!channel->source->Rewind())
            return false;
        channel->pos = 0.0;
        channel->buffer.clear();
        channel->bufferStart = 0;
        channel->sourceEnded = false;
    }
    channel->state = kPlaying;
    return true;
}

bool AudioMixer::ChannelPause(uint32_t id)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    // A stopped or already paused channel gives false.
    if (!channel || channel->state != kPlaying)
        return false;
    channel->state = kPaused;
    return true;
}

bool AudioMixer::ChannelStop(uint32_t id)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    if (!channel)
        return false;
    if (channel->sample != 0)
        RemoveChannel(id);
    else
        channel->state = kStopped;
    return true;
}

uint32_t AudioMixer::ChannelIsActive(uint32_t id)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    // A finished sample playback is gone from the map, so its id reads as stopped, just like an
    // unknown one.
    return channel ? channel->state : kStopped;
}

bool AudioMixer::ChannelSetLoop(uint32_t id, bool loop)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    if (!channel)
        return false;
    channel->loop = loop;
    return true;
}

bool AudioMixer::ChannelGetLoop(uint32_t id, bool& loop)
{
    std::lock_guard<std::mutex> guard(mLock);
    Channel* channel = FindChannel(id);
    if (!channel)
        return false;
    loop = channel->loop;
    return true;
}

bool AudioMixer::ChannelSetVolume(uint32_t id, float volume)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    // Testing for not >= 0 refuses NaN as well as negative values; volumes above 1 are lowered to
    // 1 instead.
    if (!channel || !(volume >= 0.0f))
        return false;
    channel->volume = std::min(volume, 1.0f);
    return true;
}

bool AudioMixer::ChannelSetPan(uint32_t id, float pan)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    // Unlike volume, a pan out of range is refused, not clamped; NaN fails the test too.
    if (!channel || !(pan >= -1.0f && pan <= 1.0f))
        return false;
    channel->pan = pan;
    return true;
}

bool AudioMixer::ChannelSetFrequency(uint32_t id, float hz)
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    Channel* channel = FindChannel(id);
    if (!channel || !(hz >= 0.0f && hz <= 1000000.0f))
        return false;
    channel->frequency = hz;
    return true;
}

size_t AudioMixer::ChannelCount() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mChannels.size();
}

void AudioMixer::Mix(int16_t* out, size_t frames)
{
    std::lock_guard<std::mutex> guard(mLock);
    // The buffer starts as silence, so a held mixer still fills the whole of out.
    mMixBuffer.assign(frames * 2, 0.0f);
    if (mRunning)
        MixLocked(mMixBuffer.data(), frames);
    for (size_t i = 0; i < frames * 2; ++i) {
        // Channels are summed without a bound and clipped only here: 0.7 + 0.6 = 1.3 becomes 1.0
        // and then 32767.
        const float value = std::clamp(mMixBuffer[i], -1.0f, 1.0f);
        out[i] = int16_t(std::lrint(value * 32767.0f));
    }
}

void AudioMixer::MixLocked(float* out, size_t frames)
{
    for (auto it = mChannels.begin(); it != mChannels.end();) {
        Channel& channel = *it->second;
        // A channel that ends within the block has already added its last frames to out.
        const bool ended = channel.state == kPlaying && !MixChannel(channel, out, frames);
        if (ended && channel.sample != 0) {
            it = mChannels.erase(it);  // a finished sample playback frees its slot
            continue;
        }
        if (ended)
            channel.state = kStopped;
        ++it;
    }
}

// Decodes chunks until the window covers the index; null when the source ends before it. The
// pointer holds only until a later call decodes, since that can move the buffer.
const float* AudioMixer::FrameAt(Channel& channel, uint64_t index)
{
    while (index >= channel.bufferStart + channel.buffer.size() / 2) {
        if (channel.sourceEnded)
            return nullptr;
        // Frames before the current position are no longer needed.
        const uint64_t bufferEnd = channel.bufferStart + channel.buffer.size() / 2;
        // The bound matters at high rates: with pos 5000 and frames decoded only up to 3072, the
        // window empties and moves to 3072, so bufferStart stays in step with what the source has
        // delivered.
        const uint64_t keepFrom = std::min<uint64_t>(uint64_t(channel.pos), bufferEnd);
        channel.buffer.erase(channel.buffer.begin(),
                             channel.buffer.begin() + ptrdiff_t((keepFrom - channel.bufferStart) * 2));
        channel.bufferStart = keepFrom;
        const size_t kept = channel.buffer.size();
        channel.buffer.resize(kept + kDecodeChunk * 2);
        const size_t got = channel.source->Read(channel.buffer.data() + kept, kDecodeChunk);
        channel.buffer.resize(kept + got * 2);
        // A short read counts as the end: a source of 2500 frames gives 1024, 1024 and then 452.
        if (got < kDecodeChunk)
            channel.sourceEnded = true;
    }
    if (index < channel.bufferStart)
        return nullptr;
    return channel.buffer.data() + (index - channel.bufferStart) * 2;
}

// Mixes one channel with linear interpolation; false when it played to its end.
bool AudioMixer::MixChannel(Channel& channel, float* out, size_t frames)
{
    const uint32_t sourceRate = channel.source->Rate();
    const double rate = channel.frequency > 0.0f ? channel.frequency : double(sourceRate);
    // Source frames per output frame: a 22050 Hz source gives 0.5, so each of its frames spans two
    // output frames.
    const double step = rate / kOutputRate;
    // Volume 0.8 and pan 0.5 give left 0.4 and right 0.8.
    const float left = channel.volume * (channel.pan > 0.0f ? 1.0f - channel.pan : 1.0f);
    const float right = channel.volume * (channel.pan < 0.0f ? 1.0f + channel.pan : 1.0f);
    for (size_t n = 0; n < frames;) {
        const uint64_t index = uint64_t(channel.pos);
        // The later frame is fetched first because that may decode and move the buffer, which
        // would invalidate a pointer already taken to the earlier one.
        const float* next = FrameAt(channel, index + 1);
        float nextFrame[2];
        if (next) {
            nextFrame[0] = next[0];
            nextFrame[1] = next[1];
        }
        const float* frame = FrameAt(channel, index);
        if (!frame) {
            // The source has ended, so this is its length in frames. Length 0 must stop here, as
            // looping an empty source would never advance n.
            const uint64_t length = channel.bufferStart + channel.buffer.size() / 2;
            if (!channel.loop || length == 0 || !channel.source->Rewind())
                return false;
            // Wrap: the position continues from the start by what it ran past the end.
            channel.pos = std::max(0.0, channel.pos - double(length));
            channel.buffer.clear();
            channel.bufferStart = 0;
            channel.sourceEnded = false;
            // The same output frame is tried again from the new position: pos 1000.5 with length
            // 1000 goes on at 0.5.
            continue;
        }
        // The last frame has no successor and is held, in a loop too, rather than blended towards
        // the first.
        if (!next) {
            nextFrame[0] = frame[0];
            nextFrame[1] = frame[1];
        }
        const float frac = float(channel.pos - double(index));
        // With frac 0.25, values 0.2 and 0.6 give 0.3 before the gain.
        out[n * 2] += left * (frame[0] + (nextFrame[0] - frame[0]) * frac);
        out[n * 2 + 1] += right * (frame[1] + (nextFrame[1] - frame[1]) * frac);
        channel.pos += step;
        ++n;
    }
    return true;
}

void AudioMixer::Pump()
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
}

void AudioMixer::PumpLocked()
{
    // An open device drives the mixing through its callback, so the clock must not do it as well.
    if (!mInitialised || mDevice)
        return;
    const uint32_t now = tesk::TimeMs();
    // The first call only sets the time origin and mixes nothing.
    if (!mPumpStarted) {
        mPumpStarted = true;
        mPumpStartMs = now;
        mPumpedFrames = 0;
        return;
    }
    // Counted from the origin, not step by step, so rounding does not add up: 10 ms gives 441
    // frames, 15 ms gives 661.
    const uint64_t target = uint64_t(uint32_t(now - mPumpStartMs)) * kOutputRate / 1000;
    if (target <= mPumpedFrames)
        return;
    uint64_t frames = target - mPumpedFrames;
    // Moved on before the checks below, so time spent held and frames beyond the bound are
    // dropped, not mixed later: a jump of 60 s while running mixes 441000 of 2646000 frames.
    mPumpedFrames = target;
    if (!mRunning)
        return;
    frames = std::min(frames, kMaxPumpFrames);
    mMixBuffer.assign(size_t(frames) * 2, 0.0f);
    MixLocked(mMixBuffer.data(), size_t(frames));
    if (!mCapture)
        return;
    // Counts single values, two per frame; the inner min keeps the unsigned subtraction from
    // wrapping. Once the capture is full, later sound is mixed but not kept.
    const size_t room = kMaxCapturedFrames * 2 - std::min(mCaptured.size(), kMaxCapturedFrames * 2);
    const size_t keep = std::min(room, mMixBuffer.size());
    for (size_t i = 0; i < keep; ++i)
        mCaptured.push_back(int16_t(std::lrint(std::clamp(mMixBuffer[i], -1.0f, 1.0f) * 32767.0f)));
}

void AudioMixer::SetCapture(bool capture)
{
    std::lock_guard<std::mutex> guard(mLock);
    // What is due so far is still mixed under the old setting.
    PumpLocked();
    mCapture = capture;
}

std::vector<int16_t> AudioMixer::TakeCaptured()
{
    std::lock_guard<std::mutex> guard(mLock);
    PumpLocked();
    std::vector<int16_t> taken;
    // The swap leaves the capture empty, so there is room again for what follows.
    taken.swap(mCaptured);
    return taken;
}

} // namespace tesk::sound
