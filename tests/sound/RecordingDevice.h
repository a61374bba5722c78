// A device whose channels play until stopped and remember every value the sound thread sets.
#pragma once

#include <vector>

#include "tesk/sound/Device.h"
#include "tesk/sound/InstancePool.h"
#include "tesk/sound/MakeMusic.h"
#include "tesk/sound/Music.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

namespace soundtest {

// Stands in for an audio backend without making any sound, so a test can read back what the sound
// code asked for. The device creates sounds, a sound makes its instances in the device's pool, and
// an instance appends each volume, pan and frequency it is given to a list. Instances and sounds
// refer back to the device or its pool, so the device must outlive them.
class RecordingInstance : public tesk::sound::SoundInstance {
public:
    RecordingInstance(tesk::sound::Sound* sound, tesk::sound::InstancePool& pool)
        : SoundInstance(sound), mPool(pool)
    {
    }
    void ChannelPause() override { paused = true; }
    void ChannelResume() override { paused = false; }
    // A pause leaves playing set, so a resume goes on without counting as another play.
    bool IsChannelPlaying() override { return playing && !paused; }
    void ChannelPlay() override { playing = true, ++plays; }
    void ChannelStop() override { playing = false; }
    void ChannelSetPan(float pan) override { pans.push_back(pan); }
    void ChannelSetFrequency(int hz) override { frequencies.push_back(hz); }
    void ChannelSetVolume(float volume) override { volumes.push_back(volume); }
    bool ReturnToPool() override
    {
        // Destroys this very object along with its recorded values, so nothing may touch a member
        // after this line.
        mPool.Destroy(this);
        return true;
    }

    bool playing = false;
    bool paused = false;
    int plays = 0;
    std::vector<float> volumes;
    std::vector<float> pans;
    std::vector<int> frequencies;

private:
    tesk::sound::InstancePool& mPool;
};

class RecordingDevice : public tesk::sound::Device {
public:
    class RecordingSound : public tesk::sound::Sound {
    public:
        RecordingSound(RecordingDevice& device, const nstd::string& name, int kind)
            : Sound(name, kind), mDevice(device)
        {
        }
        tesk::sound::SoundInstance* CreateInstance() override
        {
            return mDevice.pool.Make<RecordingInstance>(this, mDevice.pool);
        }

    private:
        RecordingDevice& mDevice;
    };

    tesk::sound::Sound* CreateSound(const nstd::string& name, int kind) override
    {
        // Counts each request, including those refused below.
        ++created;
        // A name with "missing" anywhere in it plays the part of a sound that cannot be created.
        if (name.view().find("missing") != std::string_view::npos)
            return nullptr;
        return new RecordingSound(*this, name, kind);
    }
    tesk::sound::Music* CreateMusic(tesk::sound::Sound* sound) override
    {
        return tesk::sound::MakeMusic<tesk::sound::Music>(sound);
    }
    void LoadSounds() override {}

    int created = 0;
    // The block size is that of RecordingInstance, so a larger instance type would need its own
    // pool.
    tesk::sound::InstancePool pool{sizeof(RecordingInstance)};
};

// The cast is unchecked and holds only for instances made by RecordingSound.
inline RecordingInstance* AsRecording(tesk::sound::SoundInstance* instance)
{
    return static_cast<RecordingInstance*>(instance);
}

} // namespace soundtest
