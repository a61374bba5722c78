// Tests of the mixer on its memory sink: overlapping plays, the play limit, volume, pan and
// rate measured on the mixed frames, looping streams, and damaged files.
#include "SoundTestSupport.h"

#include "tesk/sound/WavReader.h"

namespace {

using namespace soundtest;
using tesk::sound::AudioMixer;

// Drives the shared mixer on a virtual clock and measures the frames it writes to memory, so no
// test waits or opens a sound card. A test loads file bytes built in memory, takes a channel or
// stream, sets its values, plays it and then calls Mix to let a chosen time pass. The mixer is a
// single instance that outlives each test, so SetUp brings it up and TearDown frees it. The test
// of the WAV reader at the end needs neither mixer nor clock.
class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here time moves only when Mix advances it, so the number of mixed frames does not
        // depend on the machine's speed.
        tesk::MsTimer::UseVirtualClock(5000);
        AudioMixer::SetOutput(AudioMixer::Output::kMemory);
        ASSERT_TRUE(mixer.Init());
        mixer.Start();
        mixer.SetCapture(true);
    }
    void TearDown() override
    {
        mixer.Free();
        tesk::MsTimer::UseRealClock();
    }
    uint32_t Load(const std::string& file, uint32_t maxPlays = 10)
    {
        return mixer.SampleLoad(file.data(), file.size(), maxPlays);
    }
    std::vector<int16_t> Mix(uint32_t ms)
    {
        // Drops what was captured earlier, so the result holds only the frames of this step. They
        // are interleaved stereo at 44100 Hz: Mix(100) gives 4410 frames, which are 8820 values.
        mixer.TakeCaptured();
        tesk::MsTimer::AdvanceVirtualClock(ms);
        return mixer.TakeCaptured();
    }
    AudioMixer& mixer = AudioMixer::Instance();
};

TEST_F(AudioMixerTest, PlaysOverlapAndTheEleventhIsRefused)
{
    const uint32_t sample = Load(Wav(Level(0.25, 0.5)));
    ASSERT_NE(sample, 0u);
    std::vector<uint32_t> channels;
    // Taking a channel already uses up one of the 10 plays that Load allows by default, before
    // anything is played; the next request gets 0.
    for (int i = 0; i < 10; ++i)
        channels.push_back(mixer.SampleGetChannel(sample));
    EXPECT_EQ(mixer.SampleGetChannel(sample), 0u);
    mixer.ChannelPlay(channels[0], true);
    EXPECT_NEAR(Peak(Mix(100), 0, 4410, 0), 0.25, 0.001);
    // The first channel is only 100 ms into its 500 ms, so both sound together and their levels
    // add up: 0.25 + 0.25 = 0.5.
    mixer.ChannelPlay(channels[1], true);
    EXPECT_NEAR(Peak(Mix(100), 0, 4410, 0), 0.5, 0.001);

    // A stopped play frees its place; a finished one too.
    mixer.ChannelStop(channels[2]);
    EXPECT_NE(mixer.SampleGetChannel(sample), 0u);
    // The line above took the place freed by the stop, so all ten are in use again. The first
    // channel has had 200 ms and reaches its end at 500 ms, so the next request can succeed only
    // through finished plays.
    Mix(400);
    EXPECT_EQ(mixer.ChannelIsActive(channels[0]), AudioMixer::kStopped);
    EXPECT_NE(mixer.SampleGetChannel(sample), 0u);
}

TEST_F(AudioMixerTest, VolumePanAndRateShapeTheMix)
{
    const uint32_t sample = Load(Wav(Level(0.8, 1.0)));
    // Pan lowers only the side it moves away from and leaves the other at full volume. With volume
    // 0.5 and pan -0.25, left is 0.8 * 0.5 = 0.4 and right is 0.4 * (1 - 0.25) = 0.3.
    struct Case {
        float volume, pan;
        double left, right;
    } cases[] = {{1, 0, 0.8, 0.8}, {0.5, 0, 0.4, 0.4}, {1, -1, 0.8, 0}, {1, 0.5, 0.4, 0.8}, {0.5, -0.25, 0.4, 0.3}};
    for (const Case& c : cases) {
        const uint32_t channel = mixer.SampleGetChannel(sample);
        mixer.ChannelSetVolume(channel, c.volume);
        mixer.ChannelSetPan(channel, c.pan);
        mixer.ChannelPlay(channel, true);
        const auto mix = Mix(50);
        EXPECT_NEAR(Peak(mix, 0, 2205, 0), c.left, 0.001) << c.volume << " " << c.pan;
        EXPECT_NEAR(Peak(mix, 0, 2205, 1), c.right, 0.001) << c.volume << " " << c.pan;
        // The sound lasts a full second and each case hears only 50 ms, so without the stop it
        // would add to the next case.
        mixer.ChannelStop(channel);
    }

    // At twice the rate a 1 s sound lasts half a second.
    const uint32_t fast = mixer.SampleGetChannel(sample);
    mixer.ChannelSetFrequency(fast, 88200);
    mixer.ChannelPlay(fast, true);
    EXPECT_NEAR(double(AudibleFrames(Mix(1000))), 22050, 2);
}

TEST_F(AudioMixerTest, PitchRaisesTheHeardFrequency)
{
    // Counts sign changes on the left side. The step of 2 skips the right values, and the start at
    // 2 gives the first comparison a frame before it. Each period of a sine gives two changes.
    auto crossings = [](const std::vector<int16_t>& mix) {
        int count = 0;
        for (size_t i = 2; i + 1 < mix.size(); i += 2)
            count += (mix[i - 2] < 0) != (mix[i] < 0);
        return count;
    };
    const uint32_t sample = Load(Wav(Sine(441, 2.0, 0.5)));
    const uint32_t channel = mixer.SampleGetChannel(sample);
    mixer.ChannelPlay(channel, true);
    EXPECT_NEAR(crossings(Mix(100)), 88, 2);  // 44.1 periods in 100 ms
    // The rate changes while the channel plays. The next 100 ms use up 200 ms of the source, which
    // is 88.2 periods or about 176 crossings.
    mixer.ChannelSetFrequency(channel, 88200);
    EXPECT_NEAR(crossings(Mix(100)), 176, 2);
}

TEST_F(AudioMixerTest, LoopingStreamWrapsAndRestarts)
{
    // 100 ms of level 0.5 then 100 ms of silence, over and over.
    std::vector<float> pattern = Level(0.5, 0.1);
    pattern.resize(8820, 0.0f);
    // The braced list keeps both strings alive for the whole loop, so the bytes given to the
    // stream stay valid until it is freed.
    for (const std::string& file : {Wav(pattern), Ogg(pattern)}) {
        const uint32_t stream = mixer.StreamCreateMemory(file.data(), file.size());
        ASSERT_NE(stream, 0u);
        mixer.ChannelSetLoop(stream, true);
        mixer.ChannelPlay(stream, true);
        const auto mix = Mix(1000);
        // Five rounds of 200 ms fit into the second, each with 4410 frames of tone. The slack of
        // 100 frames allows for edges that the lossy Ogg coding blurs.
        EXPECT_NEAR(double(AudibleFrames(mix, 0.1)), 5 * 4410, 100);
        EXPECT_GT(Peak(mix, 8820 * 4 + 100, 8820 * 4 + 4000, 0), 0.4);  // the fifth round plays
        EXPECT_EQ(mixer.ChannelIsActive(stream), AudioMixer::kPlaying);

        // Turning the loop off lets the current round finish. A round is 200 ms, so 400 ms surely
        // reach its end.
        mixer.ChannelSetLoop(stream, false);
        Mix(400);
        EXPECT_EQ(mixer.ChannelIsActive(stream), AudioMixer::kStopped);
        mixer.ChannelPlay(stream, true);  // a stream plays again from its start
        EXPECT_GT(Peak(Mix(50), 0, 2205, 0), 0.4);
        // Only 50 ms of the 100 ms tone have played, so the silence measured next comes from the
        // pause and not from the pattern.
        mixer.ChannelPause(stream);
        EXPECT_EQ(mixer.ChannelIsActive(stream), AudioMixer::kPaused);
        EXPECT_EQ(AudibleFrames(Mix(50)), 0u);
        EXPECT_TRUE(mixer.StreamFree(stream));
    }
}

TEST_F(AudioMixerTest, DamagedFilesAreRefused)
{
    const std::string good = Wav(Level(0.5, 0.1));
    std::string badSize = good;
    badSize[40] = '\x7f';  // data chunk claims more than the file has
    std::string badFormat = good;
    // Byte 20 is the low byte of the format tag, where plain PCM has 1.
    badFormat[20] = 2;  // ADPCM
    std::string noChannels = good;
    // Clears the channel count, which would otherwise lead to frames of zero bytes.
    noChannels[22] = 0;
    const std::string ogg = Ogg(Level(0.5, 0.1));
    const std::string cases[] = {"", "RIFF", good.substr(0, 30), badSize, badFormat, noChannels,
                                 ogg.substr(0, 60), "OggS" + std::string(200, '\x01'), std::string(500, '\0')};
    // Both ways in must answer 0 for each case, the sample load as well as the stream.
    for (const std::string& file : cases) {
        EXPECT_EQ(Load(file), 0u) << file.size();
        EXPECT_EQ(mixer.StreamCreateMemory(file.data(), file.size()), 0u) << file.size();
    }
    // A stream cut short plays what it has and ends.
    const std::string cut = ogg.substr(0, ogg.size() * 2 / 3);
    const uint32_t stream = mixer.StreamCreateMemory(cut.data(), cut.size());
    mixer.ChannelPlay(stream, true);
    // The whole sound is only 100 ms long, so 500 ms pass its end wherever the cut fell.
    Mix(500);
    EXPECT_EQ(mixer.ChannelIsActive(stream), AudioMixer::kStopped);
}

TEST(WavReaderTest, ReadsTheSampleFormats)
{
    // One frame per case: left 0.5, right -0.5, in each encoding.
    auto wav = [](uint16_t tag, uint16_t bits, const std::string& frame) {
        std::string out = "RIFF";
        // The 36 bytes are what follows this size field apart from the samples: 4 for "WAVE", 8 +
        // 16 for the format chunk and 8 for the data chunk's header.
        Put32(out, uint32_t(36 + frame.size()));
        out += "WAVEfmt ";
        Put32(out, 16);
        Put16(out, tag);
        Put16(out, 2);
        Put32(out, 22050);
        // Bytes per second are rate * 2 channels * bits / 8, hence bits / 4. With 16 bits a frame
        // takes 4 bytes and a second 88200.
        Put32(out, 22050 * bits / 4);
        Put16(out, uint16_t(bits / 4));
        Put16(out, bits);
        out += "data";
        Put32(out, uint32_t(frame.size()));
        return out + frame;
    };
    float half = 0.5f, minusHalf = -0.5f;
    std::string floats(8, '\0');
    std::memcpy(floats.data(), &half, 4);
    std::memcpy(floats.data() + 4, &minusHalf, 4);
    // Eight-bit samples are unsigned around 128: 0xC0 is 192, and (192 - 128) / 128 = 0.5. The
    // wider ones are signed and little-endian, as 0x4000 / 32768 = 0.5. Frames with zero bytes
    // need their length given, or the string would end at the first zero.
    const std::string files[] = {wav(1, 8, "\xC0\x40"), wav(1, 16, std::string("\x00\x40\x00\xC0", 4)),
                                 wav(1, 24, std::string("\x00\x00\x40\x00\x00\xC0", 6)),
                                 wav(1, 32, std::string("\x00\x00\x00\x40\x00\x00\x00\xC0", 8)), wav(3, 32, floats)};
    for (const std::string& file : files) {
        tesk::sound::PcmData data;
        std::string error;
        ASSERT_TRUE(tesk::sound::ReadWav(reinterpret_cast<const uint8_t*>(file.data()), file.size(), data, error))
            << error;
        EXPECT_EQ(data.rate, 22050u);
        // Has to stop the test on failure, as the lines below index the first frame directly.
        ASSERT_EQ(data.FrameCount(), 1u);
        EXPECT_FLOAT_EQ(data.frames[0], 0.5f);
        EXPECT_FLOAT_EQ(data.frames[1], -0.5f);
    }
}

} // namespace
