// Sound entries of the resource manager and the manager's sound getters.
#include "tesk/sound/ResourceManager.SoundRes.h"
#include "tesk/core/TeskCommon.h"

#include <cstdlib>

namespace Fendle {

bool ResourceManager::SoundRes::Parse(ParseContext& context)
{
    mVolume = kNoVolume;
    mPan = 0.0f;
    if (!BaseRes::Parse(context))
        return context.Fail("Invalid res");
    // Read as floats (a number beyond their range is infinite, never undefined).
    if (const nstd::string* volume = context.Numbers("volume", false))
        ParseFloatList(*volume, &mVolume, 1);
    if (const nstd::string* pan = context.Numbers("pan", false))
        ParseFloatList(*pan, &mPan, 1);
    return true;
}

// The sound is shared: a volume or pan given here changes it for every user.
bool ResourceManager::SoundRes::Load(LoadContext& context)
{
    // An entry without its file is told at its line; the sound stays silent.
    tesk::sound::Sound::CheckNamed(mManifest.c_str(), mLine, mPath.c_str(), mPath);
    mSound = tesk::sound::Sound::Get(mPath, tesk::sound::kEffect);
    if (!mSound)
        return context.Fail(nstd::string("Failed to load sound: ") + mPath);
    if (mVolume >= 0.0f)
        mSound->mDefaultVolume = mVolume;
    if (mPan != 0.0f)
        mSound->mDefaultPan = mPan;
    mLoaded = true;
    return true;
}

void ResourceManager::SoundRes::Unload()
{
    mSound = nullptr;
    mLoaded = false;
}

tesk::sound::SoundRef ResourceManager::GetSound(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    auto* entry = static_cast<SoundRes*>(LoadRes(id, kSound));
    return entry ? entry->mSound : nullptr;
}

tesk::sound::SoundRef ResourceManager::GetSoundIfLoaded(const nstd::string& id)
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    auto* entry = static_cast<SoundRes*>(FindRes(id, kSound));
    return entry && entry->mLoaded ? entry->mSound : nullptr;
}

tesk::sound::SoundRef ResourceManager::GetLoadedSound(const nstd::string& id)
{
    auto* entry = static_cast<SoundRes*>(GetLoadedRes(id, kSound));
    return entry ? entry->mSound : nullptr;
}

static ResourceManager::ResFactory<ResourceManager::SoundRes> sSoundSection("Sound");

bool ResourceManager::SoundRes::Linked() { return true; }

} // namespace Fendle
