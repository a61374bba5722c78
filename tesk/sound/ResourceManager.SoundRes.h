// The resource manager's sound kind: a named sound of the sound registry with its volume and pan.
#pragma once

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/sound/Sound.h"

namespace Fendle {

class ResourceManager::SoundRes : public BaseRes {
public:
    // Not given in the manifest: the sound keeps its own default.
    static constexpr float kNoVolume = -1.0f;

    SoundRes() : BaseRes(kSound) {}
    bool Parse(ParseContext& context) override;
    bool Load(LoadContext& context) override;
    void Unload() override;
    // Naming it keeps the manifest section "Sound" linked into a program.
    static bool Linked();
    boost::any Value() override { return mSound; }

    float mVolume = kNoVolume;
    float mPan = 0.0f;
    tesk::sound::SoundRef mSound;
};

} // namespace Fendle
