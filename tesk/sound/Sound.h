// tesk::sound::Sound: a named sound of the global registry, an effect or music.
#pragma once

#include <atomic>
#include <string_view>

#include <boost/intrusive_ptr.hpp>

#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"

namespace tesk::sound {

class SoundInstance;

// Sound kinds: effects follow the effects master volume, every other kind the music one.
enum SoundKind : int { kEffect = 0, kMusic = 1 };

class Sound : public Ovek::GCRefable {
public:
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void Visit(Sound* sound) = 0;
    };

    Sound(const nstd::string& name, int kind);
    ~Sound() override;

    // Sounds live until the sound system shuts down, whatever their reference count.
    void Destroy() override {}
    // Called by the sound thread once per pass.
    virtual void PassHook() {}
    // A new instance in a record of the device's pool, or none.
    virtual SoundInstance* CreateInstance() = 0;
    // Frees loaded data; it is loaded again when needed.
    virtual void Unload() {}

    // The registered sound of that name; made by the device on the first request, whose
    // kind it keeps. None when the device could not make it, then and later.
    static boost::intrusive_ptr<Sound> Get(const nstd::string& name, int kind);
    // Every registered sound, under the registry lock.
    static void VisitAll(Visitor& visitor);

    // Whether a sound of that name has a file to be read from: the name with ".ogg" or ".wav"
    // (music: ".ogg").
    static bool HasFile(const nstd::string& name, int kind = kEffect);
    // Whether a sound that a content file names has a file (HasFile); one that has none is
    // remembered as told, so that the device does not tell it again when it is loaded. Any
    // thread.
    static bool FindNamed(const nstd::string& name, int kind = kEffect);
    // A sound that a content file names (as written there, sought as name) and that has no
    // file is told where it is named, once per file and name, as a name that names nothing;
    // the device does not tell it again when the sound is loaded. line: 0 when the reader does
    // not know it. True when the sound has a file. Any thread.
    static bool CheckNamed(std::string_view file, int line, std::string_view written, const nstd::string& name,
                           int kind = kEffect);
    // The lookup of a name resolver (tesk/core/ContentNames.h) for a sound a content file
    // names, sought as name: true when it has a file; otherwise where says which file it lacks
    // and the device does not tell it again when the sound is loaded (the resolver tells it).
    static bool LookUpNamed(const nstd::string& name, int kind, std::string& where);
    // Whether a content file has told that the sound of that name has no file.
    static bool ToldMissing(const nstd::string& name);

    // A queued, unstarted instance with one strong reference for the caller, or none.
    SoundInstance* NewInstance();
    // A started instance at the sound's default volume and pan (one strong reference for
    // the caller), or none.
    SoundInstance* Play(bool loop);

    const nstd::string& GetName() const { return mName; }
    int GetKind() const { return mKind; }
    int InstanceCount() const { return mInstanceCount.load(); }

    // Set by resource loading (on a loading thread too), read by Play.
    std::atomic<float> mDefaultVolume{1.0f};
    std::atomic<float> mDefaultPan{0.0f};

private:
    friend class SoundInstance;
    nstd::string mName;
    int mKind;
    std::atomic<int> mInstanceCount{0};
};

using SoundRef = boost::intrusive_ptr<Sound>;

} // namespace tesk::sound
