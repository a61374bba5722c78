// The software mixer behind the audio function table: samples, streams and channels mixed
// to 44100 Hz stereo, heard through SDL2 or kept in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tesk/sound/PcmSource.h"

namespace tesk::sound {

// One process-wide mixer. Every call is safe from any thread: one lock guards the whole
// state, and the output callback takes it for each block it mixes.
class AudioMixer {
public:
    static constexpr uint32_t kOutputRate = 44100;

    // Channel states as ChannelIsActive reports them.
    enum ActiveState : uint32_t { kStopped = 0, kPlaying = 1, kStalled = 2, kPaused = 3 };

    // Where the mixed sound goes. The memory sink mixes as the millisecond clock moves
    // (virtual in tests) and can keep what it mixed.
    enum class Output { kDevice, kMemory };

    static AudioMixer& Instance();

    // The output a later Init opens; by default the memory sink when TESK_HEADLESS is "1".
    static void SetOutput(Output output);
    static Output GetOutput();

    bool Init();
    void Free();
    bool IsInitialised() const;
    // Output runs or is held; a held memory sink mixes nothing while the clock moves.
    void Start();
    void Stop();

    // Decodes a whole Ogg Vorbis or WAV file held in memory; 0 when it cannot.
    uint32_t SampleLoad(const void* data, size_t length, uint32_t maxPlays);
    // A new playback of the sample; 0 when maxPlays of them exist already.
    uint32_t SampleGetChannel(uint32_t sample);
    bool SampleFree(uint32_t sample);

    // A stream decoded as it plays, from a file or from a copy of the given bytes.
    uint32_t StreamCreateFile(const std::string& path);
    uint32_t StreamCreateMemory(const void* data, size_t length);
    bool StreamFree(uint32_t stream);

    bool ChannelPlay(uint32_t channel, bool restart);
    bool ChannelPause(uint32_t channel);
    // A sample playback ends for good when stopped; a stream can be played again.
    bool ChannelStop(uint32_t channel);
    uint32_t ChannelIsActive(uint32_t channel);
    bool ChannelSetLoop(uint32_t channel, bool loop);
    bool ChannelGetLoop(uint32_t channel, bool& loop);
    bool ChannelSetVolume(uint32_t channel, float volume);
    // -1 left .. 1 right; the far side is lowered, the near side stays at full.
    bool ChannelSetPan(uint32_t channel, float pan);
    // Playback rate in Hz; 0 plays at the source's own rate.
    bool ChannelSetFrequency(uint32_t channel, float hz);

    // Mixes the next frames into out (interleaved stereo 16-bit).
    void Mix(int16_t* out, size_t frames);
    // Memory sink: mixes up to the present of the millisecond clock.
    void Pump();
    // Memory sink: keep what is mixed (up to a bound), to be taken by the caller.
    void SetCapture(bool capture);
    std::vector<int16_t> TakeCaptured();

    // Live channels, for tests and statistics.
    size_t ChannelCount() const;

private:
    struct Sample;
    struct Channel;

    AudioMixer() = default;
    void PumpLocked();
    void MixLocked(float* out, size_t frames);
    bool MixChannel(Channel& channel, float* out, size_t frames);
    const float* FrameAt(Channel& channel, uint64_t index);
    Channel* FindChannel(uint32_t channel);
    uint32_t AddChannel(std::unique_ptr<PcmSource> source, uint32_t sample);
    void RemoveChannel(uint32_t channel);
    bool OpenDevice();
    void CloseDevice();
    static void DeviceCallback(void* self, uint8_t* stream, int bytes);

    mutable std::mutex mLock;
    bool mInitialised = false;
    bool mRunning = false;
    uint32_t mDevice = 0;
    uint32_t mNextId = 1;
    std::map<uint32_t, std::unique_ptr<Sample>> mSamples;
    std::map<uint32_t, std::unique_ptr<Channel>> mChannels;
    std::vector<float> mMixBuffer;
    // Memory sink state.
    bool mPumpStarted = false;
    uint32_t mPumpStartMs = 0;
    uint64_t mPumpedFrames = 0;
    bool mCapture = false;
    std::vector<int16_t> mCaptured;
};

} // namespace tesk::sound
