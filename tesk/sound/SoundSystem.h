// Start and shutdown of the sound system, its update thread, master volumes and muting.
#pragma once

#include <atomic>
#include <cstdint>

#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

namespace tesk::sound {

class Device;
class SoundInstance;

// Master volumes: effects for sounds of kind 0, music for every other kind.
extern std::atomic<float> EffectsMasterVolume;
extern std::atomic<float> MusicMasterVolume;

using SoundList = tesk::vector<nstd::string>;

// The audible device (the silent one when the audio library cannot start), then Start.
void StartWithBass(const SoundList& effects, const SoundList& music);
void StartSilent(const SoundList& effects, const SoundList& music);
// Makes the silent device when there is none and starts the update thread.
void Start();
// Start-up's choice: silent when the application property "NoSoundNeeded" holds any
// text, or is true as the "-nosound" switch leaves it; else the audible device.
void StartForApp();
void Shutdown();

// The current device; null before Start and after Shutdown.
Device* GetDevice();
void SetDevice(Device* device);

// One pass over the live list and the new-instance queue.
void UpdateInstances();
// One pass of the update thread: instances, then each sound's per-pass hook.
void RunPass();
// Tests and reproducible runs drive the passes themselves: Start then starts no thread,
// and each RunPass is one 50 ms step of the thread.
void SetPumpedPasses(bool pumped);

// While the mute count is above 0 every instance is driven at volume 0.
void RaiseMute();
void LowerMute();
uint32_t MuteCount();

// Queues a new instance for the sound thread.
void QueueNewInstance(SoundInstance* instance);

} // namespace tesk::sound
