// A short run through SDL's disk audio driver: the recording holds what was played, at its
// level and for its length.
#include "SoundTestSupport.h"

#include <thread>

namespace {

using namespace soundtest;
using tesk::sound::AudioMixer;

TEST(DiskOutputTest, RecordingMatchesWhatWasPlayed)
{
    const fs::path file = fs::temp_directory_path() / ("sound-disk-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // write as fast as mixed, no waiting on a clock
    AudioMixer::SetOutput(AudioMixer::Output::kDevice);
    AudioMixer& mixer = AudioMixer::Instance();
    ASSERT_TRUE(mixer.Init());

    const std::string wav = Wav(Level(0.5, 0.3));
    const uint32_t channel = mixer.SampleGetChannel(mixer.SampleLoad(wav.data(), wav.size(), 10));
    mixer.ChannelSetPan(channel, 0.5f);
    mixer.ChannelPlay(channel, true);
    mixer.Start();
    // The device thread mixes; the play ends once 0.3 s of frames went out.
    for (int spins = 0; mixer.ChannelIsActive(channel) != AudioMixer::kStopped && spins < 100000000; ++spins)
        std::this_thread::yield();
    mixer.Free();
    AudioMixer::SetOutput(AudioMixer::Output::kMemory);
    unsetenv("SDL_AUDIODRIVER");

    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::vector<int16_t> frames(bytes.size() / 2);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
    fs::remove(file);

    EXPECT_NEAR(double(AudibleFrames(frames)), 0.3 * 44100, 1);
    EXPECT_NEAR(Peak(frames, 0, frames.size() / 2, 0), 0.25, 0.001);
    EXPECT_NEAR(Peak(frames, 0, frames.size() / 2, 1), 0.5, 0.001);
}

} // namespace
