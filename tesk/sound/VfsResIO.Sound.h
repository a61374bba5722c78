// VFS::SoundRes: a sound named in a content file, with its volume and pan.
#pragma once

#include "tesk/_fendle/VfsResIO.h"
#include "tesk/sound/Sound.h"

namespace VFS {

class SoundRes : public BaseRes {
public:
    // Not given: the sound keeps its own default volume.
    static constexpr float kNoVolume = -1.0f;

    bool Read(IOArchive& ar) override;
    bool Load(const ResScope& scope) override;
    void Value(boost::any& out) override
    {
        if (mSound)
            out = mSound;
    }
    // The sound held in a value, or none.
    static tesk::sound::SoundRef GetSound(const boost::any& value);
    // Naming it keeps the "Sound" kind linked into a program.
    static bool Linked();

    float mPan = 0.0f;
    float mVolume = kNoVolume;
    tesk::sound::SoundRef mSound;
};

} // namespace VFS
