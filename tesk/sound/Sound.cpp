// tesk::sound::Sound: a named sound of the global registry, an effect or music.
#include "tesk/sound/Sound.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/Device.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundLocks.h"
#include "tesk/sound/SoundSystem.h"

namespace tesk::sound {
namespace {

// Key: the normalised name in lower case. A failed creation stays recorded as null.
std::map<nstd::string, Sound*>& Registry()
{
    // Raw pointers that hold no reference. Each access in this file is made under RegistryLock.
    static std::map<nstd::string, Sound*> registry;
    return registry;
}

// Expects a name that has been through VFS::Normalize. Names that differ only in case share one
// key and so one sound.
nstd::string KeyOf(const nstd::string& normalised)
{
    return ::ToLower(normalised);
}

// The keys of the sounds told missing by the content files that name them; bounded (past the
// bound the device tells the rest as it loads them).
constexpr size_t kMostToldKept = 4096;
// Guards the told set alone, apart from RegistryLock, and is not held during the file lookup.
std::mutex gToldLock;
std::set<nstd::string>& ToldMissingKeys()
{
    static std::set<nstd::string> told;
    return told;
}

} // namespace

bool Sound::HasFile(const nstd::string& name, int kind)
{
    constexpr uint32_t kFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;
    return tesk::vfs::Resolve((name + ".ogg").c_str(), kFlags) ||
           (kind == kEffect && tesk::vfs::Resolve((name + ".wav").c_str(), kFlags));
}

bool Sound::LookUpNamed(const nstd::string& name, int kind, std::string& where)
{
    // An empty name counts as found, so a content file that names no sound causes no report.
    if (name.empty() || HasFile(name, kind))
        return true;
    {
        std::lock_guard<std::mutex> lock(gToldLock);
        if (ToldMissingKeys().size() < kMostToldKept)
            ToldMissingKeys().insert(KeyOf(VFS::Normalize(name, nstd::string())));
    }
    where = std::string("(no file ") + name.c_str() + (kind == kEffect ? ".ogg or .wav)" : ".ogg)");
    return false;
}

bool Sound::FindNamed(const nstd::string& name, int kind)
{
    std::string where;
    return LookUpNamed(name, kind, where);
}

bool Sound::CheckNamed(std::string_view file, int line, std::string_view written, const nstd::string& name,
                       int kind)
{
    std::string where;
    if (LookUpNamed(name, kind, where))
        return true;
    tesk::ReportNamesNothing(file, line, kind == kEffect ? "sound" : "music", written, where);
    return false;
}

bool Sound::ToldMissing(const nstd::string& name)
{
    const nstd::string key = KeyOf(VFS::Normalize(name, nstd::string()));
    std::lock_guard<std::mutex> lock(gToldLock);
    return ToldMissingKeys().count(key) != 0;
}

// A semaphore with a single slot has no owner, so a thread that holds it must not take it again: a
// visitor in VisitAll that called Sound::Get would wait for itself.
tesk::thread::Semaphore& RegistryLock()
{
    static tesk::thread::Semaphore lock(1, 1);
    return lock;
}

tesk::thread::Semaphore& InstanceListLock()
{
    static tesk::thread::Semaphore lock(1, 1);
    return lock;
}

Sound::Sound(const nstd::string& name, int kind) : mName(name), mKind(kind) {}

// Removes the entry only while it still points here. After DestroyAllSounds has emptied the
// registry there is nothing to find.
Sound::~Sound()
{
    LockGuard guard(RegistryLock());
    auto found = Registry().find(KeyOf(mName));
    if (found != Registry().end() && found->second == this)
        Registry().erase(found);
}

SoundRef Sound::Get(const nstd::string& name, int kind)
{
    // Held across lookup and creation, so two threads asking for the same new name cannot make it
    // twice. It follows that CreateSound must not call back into the registry.
    LockGuard guard(RegistryLock());
    const nstd::string normalised = VFS::Normalize(name, nstd::string());
    const nstd::string key = KeyOf(normalised);
    auto found = Registry().find(key);
    if (found != Registry().end())
        return SoundRef(found->second);
    Device* device = GetDevice();
    Sound* sound = device ? device->CreateSound(normalised, kind) : nullptr;
    // A null is stored too, also when there is no device, and later requests for the key then
    // return none without another try.
    Registry()[key] = sound;
    return SoundRef(sound);
}

void Sound::VisitAll(Visitor& visitor)
{
    LockGuard guard(RegistryLock());
    for (auto& entry : Registry())
        if (entry.second)
            visitor.Visit(entry.second);
}

// Deletes the sounds whatever their reference counts, since Destroy does nothing for them. No
// SoundRef may be used or released afterwards.
void DestroyAllSounds()
{
    std::vector<Sound*> sounds;
    {
        LockGuard guard(RegistryLock());
        for (auto& entry : Registry())
            if (entry.second)
                sounds.push_back(entry.second);
        // The pointers are copied out and deleted after the lock is gone, because each destructor
        // takes RegistryLock itself.
        Registry().clear();
    }
    for (Sound* sound : sounds)
        delete sound;
}

// The instance is queued before it plays. While it is idle, the caller's strong reference keeps
// Update from returning it to the pool.
SoundInstance* Sound::NewInstance()
{
    SoundInstance* instance = CreateInstance();
    if (instance)
        QueueNewInstance(instance);
    return instance;
}

SoundInstance* Sound::Play(bool loop)
{
    SoundInstance* instance = NewInstance();
    if (!instance)
        return nullptr;
    // Set before Play, which sends the volume to the channel ahead of starting it. The pan follows
    // at the next Update, if it differs from the last one applied.
    instance->mVolume = mDefaultVolume.load();
    instance->mPan = mDefaultPan.load();
    instance->Play(0.0f, loop);
    return instance;
}

} // namespace tesk::sound
