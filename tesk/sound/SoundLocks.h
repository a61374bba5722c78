// The locks of the sound registry and the live-instance list, and what runs under them.
#pragma once

#include "tesk/thread/Semaphore.h"

namespace tesk::sound {

class SoundInstance;

// Both are semaphores of count 1 used as plain (non-recursive) mutexes.
tesk::thread::Semaphore& RegistryLock();
tesk::thread::Semaphore& InstanceListLock();

class LockGuard {
public:
    explicit LockGuard(tesk::thread::Semaphore& lock) : mLock(lock) { mLock.Wait(); }
    ~LockGuard() { mLock.Post(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    tesk::thread::Semaphore& mLock;
};

// Deletes every registered sound; each takes itself out of the registry.
void DestroyAllSounds();

} // namespace tesk::sound
