// Start and shutdown of the sound system, its update thread, master volumes and muting.
#include "tesk/sound/SoundSystem.h"

#include <atomic>

#include "tesk/misc/AppProps.h"
#include "tesk/sound/DeviceBass.h"
#include "tesk/sound/DeviceNull.h"
#include "tesk/sound/Music.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundLocks.h"
#include "tesk/thread/TeskThread.h"

namespace tesk::sound {

// Runs sound instances from a thread that makes one pass, then sleeps. New instances arrive
// through a lock-free queue; each pass moves them to the live list, which InstanceListLock guards,
// and keeps those whose Update returns true. Start needs a device and creates a silent one if none
// is set. Shutdown undoes this in a fixed order.
std::atomic<float> EffectsMasterVolume{1.0f};
std::atomic<float> MusicMasterVolume{1.0f};

namespace {

// Pause between two passes of the update thread; the pass time is not subtracted.
constexpr uint32_t kPassPauseMs = 50;

std::atomic<Device*> gDevice{nullptr};
std::atomic<uint32_t> gMuteCount{0};
std::atomic<bool> gPumped{false};

SoundInstance* gLiveList = nullptr;
// Pop allows one reader at a time; UpdateInstances holds InstanceListLock while popping, so the
// update thread and Shutdown can both drain the queue.
tesk::collections::MTSingleReaderQueue<SoundInstance> gNewInstances;

class UpdateThread final : public tesk::thread::Thread {
public:
    std::atomic<bool> running{false};

protected:
    void Run() override
    {
        while (running.load()) {
            RunPass();
            tesk::thread::Sleep(kPassPauseMs);
        }
    }
};

UpdateThread* gThread = nullptr;

void UpdateOne(SoundInstance* instance)
{
    if (instance->Update()) {
        instance->mNext = gLiveList;
        gLiveList = instance;
    }
}

void StopThread()
{
    if (!gThread)
        return;
    gThread->running.store(false);
    gThread->Join();
    delete gThread;
    gThread = nullptr;
}

void StopAllInstances()
{
    UpdateInstances();
    {
        // The inner scope frees this non-recursive lock before UpdateInstances takes it again;
        // without it the call would block forever.
        LockGuard guard(InstanceListLock());
        for (SoundInstance* it = gLiveList; it; it = static_cast<SoundInstance*>(it->mNext))
            it->Stop(0.0f);
    }
    UpdateInstances();
}

} // namespace

void StartWithBass(const SoundList& effects, const SoundList& music)
{
    if (!GetDevice())
        SetDevice(DeviceBass::Create());
    Start();
}

void StartSilent(const SoundList& effects, const SoundList& music)
{
    Start();
}

void Start()
{
    if (!GetDevice())
        SetDevice(new DeviceNull());
    if (gThread || gPumped.load())
        return;
    gThread = new UpdateThread();
    // Set before the thread starts, or Run could see false and end at once.
    gThread->running.store(true);
    gThread->Start();
}

void StartForApp()
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    const bool silent = props && (!props->GetString("NoSoundNeeded", nstd::string()).empty() ||
                                  props->GetBool("NoSoundNeeded", false));
    if (!silent)
        StartWithBass({}, {});
    else
        StartSilent({}, {});
}

// The thread stops first so that no pass runs during teardown; instances are stopped before the
// sounds are destroyed, and the device goes last.
void Shutdown()
{
    StopThread();
    Music::StopAll(0.0f);
    StopAllInstances();
    DestroyAllSounds();
    delete gDevice.exchange(nullptr);
}

Device* GetDevice()
{
    return gDevice.load();
}

void SetDevice(Device* device)
{
    gDevice.store(device);
}

void UpdateInstances()
{
    LockGuard guard(InstanceListLock());
    SoundInstance* list = gLiveList;
    // The list is rebuilt from empty, and next is read first because UpdateOne overwrites mNext.
    // Survivors are pushed at the front, so A, B, C becomes C, B, A.
    gLiveList = nullptr;
    while (list) {
        SoundInstance* next = static_cast<SoundInstance*>(list->mNext);
        UpdateOne(list);
        list = next;
    }
    while (SoundInstance* fresh = gNewInstances.Pop())
        UpdateOne(fresh);
}

void RunPass()
{
    UpdateInstances();
    struct Hook : Sound::Visitor {
        void Visit(Sound* sound) override { sound->PassHook(); }
    } hook;
    Sound::VisitAll(hook);
}

void SetPumpedPasses(bool pumped)
{
    gPumped.store(pumped);
}

void RaiseMute()
{
    gMuteCount.fetch_add(1);
}

// Stops at 0, where a plain decrement would wrap the unsigned count and leave everything muted. A
// failed exchange reloads count, so the test is repeated on the fresh value.
void LowerMute()
{
    uint32_t count = gMuteCount.load();
    while (count > 0 && !gMuteCount.compare_exchange_weak(count, count - 1)) {
    }
}

uint32_t MuteCount()
{
    return gMuteCount.load();
}

void QueueNewInstance(SoundInstance* instance)
{
    gNewInstances.Push(instance);
}

// The visitor runs under the lock, so it must not call UpdateInstances or VisitAll. Instances
// still queued are not visited.
void SoundInstance::VisitAll(Visitor& visitor)
{
    LockGuard guard(InstanceListLock());
    for (SoundInstance* it = gLiveList; it; it = static_cast<SoundInstance*>(it->mNext))
        visitor.Visit(it);
}

} // namespace tesk::sound
