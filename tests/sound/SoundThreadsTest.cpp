// The sound system under several threads: the music registry while holders come and go,
// and instance values written by game threads while the sound thread applies them.
#include "RecordingDevice.h"
#include "SoundTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace soundtest;
using tesk::sound::Music;
using tesk::sound::MusicRef;

class SoundThreadsTest : public SoundSystemTest {
protected:
    // Runs sound passes on a thread of its own, advancing the clock, until the workers end.
    template <class Work>
    void WithSoundThread(int workers, Work work)
    {
        std::atomic<bool> done{false};
        std::thread sound([&done] {
            while (!done.load()) {
                tesk::MsTimer::AdvanceVirtualClock(10);
                tesk::sound::RunPass();
            }
        });
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&work, w] { work(w); });
        for (std::thread& thread : threads)
            thread.join();
        done = true;
        sound.join();
    }
};

// A holder that drops the last reference destroys the Music while another thread looks the
// track up: the lookup makes a fresh Music instead of handing out the dying one.
TEST_F(SoundThreadsTest, MusicGetNeverHandsOutADyingMusic)
{
    tesk::sound::StartSilent({}, {});
    constexpr int kRounds = 3000;
    std::atomic<int> wrong{0};
    WithSoundThread(3, [&wrong](int) {
        for (int i = 0; i < kRounds; ++i) {
            MusicRef music = Music::Get("music/Theme");
            if (!music)
                continue;  // every instance record was in use for a moment
            if (music->RefCount() < 1 || music->GetName() != "music\\Theme")
                ++wrong;
            if (i % 3 == 0)
                music->Play(0.0f, true);
        }
    });
    EXPECT_EQ(wrong, 0);
}

// Game threads change what the sound thread applies: volume, pan, pitch, fades and stops.
// ThreadSanitizer sees every value cross between the threads; here the instance also ends
// as the last call left it.
TEST_F(SoundThreadsTest, InstanceValuesCrossToTheSoundThread)
{
    tesk::sound::StartSilent({}, {});
    tesk::sound::SoundRef sound = tesk::sound::Sound::Get("voices/hum", tesk::sound::kEffect);
    tesk::sound::SoundInstance* instance = sound->NewInstance();
    WithSoundThread(2, [instance](int worker) {
        for (int i = 0; i < 2000; ++i) {
            if (worker == 0) {
                instance->mVolume = float(i % 10) / 10.0f;
                instance->mPan = float(i % 3) - 1.0f;
                instance->SetPitch(float(i % 5));
            } else if (i % 2 == 0) {
                instance->Play(i % 4 == 0 ? 0.5f : 0.0f, true);
            } else {
                instance->Stop(i % 3 == 0 ? 0.5f : 0.0f);
            }
        }
    });
    instance->Stop(0.0f);
    tesk::sound::RunPass();
    EXPECT_FALSE(instance->IsChannelPlaying());
    EXPECT_FLOAT_EQ(instance->FadeRate(), 0.0f);
    tesk::sound::ReleaseInstanceRef(instance);
}

} // namespace
