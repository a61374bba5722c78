// Ovek::AmbientTrack: a set of short sounds played at random intervals, faded as a whole.
#pragma once

#include <cstdint>

#include "tesk/core/GCRefable.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"
#include "tesk/sound/Sound.h"

namespace tesk::mem {
struct SharedHandle;
}

namespace Ovek {

class AmbientTrack : public GCRefable {
public:
    // One sound of the track; each range gives values uniformly between min and max.
    struct Entry {
        nstd::string path;  // relative to the track's folder, without extension
        tesk::sound::SoundRef sound;
        float volumeMin = 1, volumeMax = 1;
        float panMin = 0, panMax = 0;
        float intervalMin = 0, intervalMax = 0;  // seconds
        float pitchMin = 0, pitchMax = 0;       // semitones
        int line = 0;                           // of its element in the track's file; 0 unknown
    };

    struct PlayingItem {
        tesk::mem::SharedHandle* handle = nullptr;  // weak
        float factor = 1.0f;
        int entry = 0;
    };

    // Statistics: the header, each playing item, then each schedule item from last to first.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void VisitTrack(AmbientTrack& track) = 0;
        virtual void VisitPlaying(AmbientTrack& track, const Entry& entry, const PlayingItem& item) = 0;
        virtual void VisitScheduled(AmbientTrack& track, const Entry& entry, float remainingSeconds) = 0;
    };

    enum StateFlags : uint32_t { kPaused = 1, kStopped = 2, kFading = 4 };

    // Default of the "maxSounds" attribute.
    static constexpr int kDefaultMaxSounds = 30;

    AmbientTrack() = default;

    virtual void Reset();
    virtual void Update(float elapsedSeconds, float masterLevel);
    virtual bool StopOneSound() { return false; }
    virtual void Accept(Visitor& visitor) {}

    // Fades of more than 0.1 s ramp the level at 1/seconds per second.
    void Start(float fadeSeconds);
    void Stop(float fadeSeconds);

    bool IsStopped() const { return (mState & kStopped) != 0; }
    bool IsFading() const { return (mState & kFading) != 0; }
    float Level() const { return mLevel; }
    float TargetLevel() const { return mTargetLevel; }
    const nstd::string& Name() const { return mName; }
    const tesk::vfs::Path& Folder() const { return mFolder; }
    const tesk::vector<Entry>& Entries() const { return mEntries; }

protected:
    // The first step of every update; true while the update goes on.
    void UpdateLevel(float elapsedSeconds);

    int mMaxSounds = kDefaultMaxSounds;
    uint32_t mState = kStopped;
    float mLevel = 0.0f;
    float mTargetLevel = 1.0f;
    float mFadeSpeed = 0.0f;
    tesk::vector<Entry> mEntries;
    tesk::vfs::Path mFolder;
    nstd::string mName;
};

} // namespace Ovek
