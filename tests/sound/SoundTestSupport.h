// Test helpers: synthesised WAV and Ogg files, a recording device, and a fixture that runs
// the sound system on the virtual clock with passes driven by the test.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SampleGame.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/AudioMixer.h"
#include "tesk/sound/Device.h"
#include "tesk/sound/InstancePool.h"
#include "tesk/sound/MakeMusic.h"
#include "tesk/sound/Music.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

namespace soundtest {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// Mono sine frames in -1..1.
inline std::vector<float> Sine(double hz, double seconds, double amplitude, int rate = 44100)
{
    std::vector<float> out(size_t(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(amplitude * std::sin(2 * kPi * hz * double(i) / rate));
    return out;
}

// A constant level: makes volume and pan plain to read off the mix.
inline std::vector<float> Level(double value, double seconds, int rate = 44100)
{
    return std::vector<float>(size_t(seconds * rate), float(value));
}

inline void Put16(std::string& out, uint32_t v) { out += char(v & 0xFF); out += char((v >> 8) & 0xFF); }
inline void Put32(std::string& out, uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }

// 16-bit PCM WAV, mono or with the same frames on both sides.
inline std::string Wav(const std::vector<float>& mono, int rate = 44100, int channels = 1)
{
    std::string data;
    for (float v : mono)
        for (int c = 0; c < channels; ++c)
            Put16(data, uint16_t(int16_t(std::lrint(v * 32767))));
    std::string out = "RIFF";
    Put32(out, uint32_t(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, uint32_t(data.size()));
    return out + data;
}

// Mono Ogg Vorbis at a high quality, made with the reference encoder.
inline std::string Ogg(const std::vector<float>& mono, int rate = 44100)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, rate, 0.9f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    std::string out;
    ogg_page page;
    auto flush = [&](bool all) {
        while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<char*>(page.header), size_t(page.header_len));
            out.append(reinterpret_cast<char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    flush(true);
    size_t done = 0;
    for (;;) {
        const size_t n = std::min<size_t>(1024, mono.size() - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            std::memcpy(buffer[0], mono.data() + done, n * sizeof(float));
        }
        vorbis_analysis_wrote(&dsp, int(n));
        done += n;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush(false);
            }
        }
        if (n == 0)
            break;
    }
    flush(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Peak of one side (0 left, 1 right) of interleaved 16-bit frames in [from, to), as 0..1.
inline double Peak(const std::vector<int16_t>& mix, size_t from, size_t to, int side)
{
    double peak = 0;
    for (size_t i = from; i < to && i * 2 + side < mix.size(); ++i)
        peak = std::max(peak, std::abs(mix[i * 2 + side]) / 32767.0);
    return peak;
}

// Frames of the mix in which either side is louder than the threshold.
inline size_t AudibleFrames(const std::vector<int16_t>& mix, double threshold = 0.01)
{
    size_t count = 0;
    for (size_t i = 0; i + 1 < mix.size(); i += 2)
        if (std::abs(mix[i]) / 32767.0 > threshold || std::abs(mix[i + 1]) / 32767.0 > threshold)
            ++count;
    return count;
}

inline size_t MsToFrames(uint32_t ms) { return size_t(ms) * 44100 / 1000; }

// The sound system on the virtual clock; the test drives the 50 ms passes.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::MsTimer::UseVirtualClock(100000);
        tesk::sound::SetPumpedPasses(true);
        tesk::sound::EffectsMasterVolume = 1.0f;
        tesk::sound::MusicMasterVolume = 1.0f;
    }
    void TearDown() override
    {
        tesk::sound::Shutdown();
        while (tesk::sound::MuteCount() > 0)
            tesk::sound::LowerMute();
        tesk::MsTimer::UseRealClock();
    }
    // Advances the clock by ms in passes of 50 ms, running a pass after each step.
    void Run(uint32_t ms)
    {
        for (uint32_t done = 0; done < ms;) {
            const uint32_t step = std::min<uint32_t>(50, ms - done);
            tesk::MsTimer::AdvanceVirtualClock(step);
            tesk::sound::RunPass();
            done += step;
        }
    }
};

// A fresh resource folder with the file system over it, for sounds read by name.
class SoundFilesTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "sound-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    // Mounts what the test wrote under _datapaks and _datadirs.
    void Mount()
    {
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
        tesk::vfs::Init();
        tesk::vfs::MountDataPaks("_datapaks", "");
        tesk::vfs::MountDataDirs("_datadirs");
    }
    void TearDown() override
    {
        SoundSystemTest::TearDown();
        tesk::vfs::Shutdown();
        fs::remove_all(root);
    }
    fs::path Dirs() const { return root / "_datadirs"; }
    fs::path Paks() const { return root / "_datapaks"; }

    fs::path root;
};

// Mounts the built sample game (packages and loose folder) and starts the audible device
// on the memory output; false when the sample content is not built (the package is missing).
inline bool MountSampleGame(const char* requiredPak)
{
    if (!sampletest::SampleGameBuilt(requiredPak))
        return false;
    sampletest::MountSampleGame();
    tesk::sound::AudioMixer::SetOutput(tesk::sound::AudioMixer::Output::kMemory);
    tesk::sound::StartWithBass({}, {});
    return true;
}

} // namespace soundtest
