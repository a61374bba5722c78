// Sound resources of content files: their keys, and the sound registry as their source.
#include "tesk/sound/VfsResIO.Sound.h"

#include "tesk/core/VfsSerialize.h"

namespace VFS {

namespace {

TResFactory<SoundRes> sSoundFactory("Sound");

} // namespace

bool SoundRes::Linked() { return true; }

bool SoundRes::Read(IOArchive& ar)
{
    BaseRes::Read(ar);
    SerializeAttr(ar, "pan", mPan, 0.0f);
    SerializeAttr(ar, "volume", mVolume, kNoVolume);
    return true;
}

bool SoundRes::Load(const ResScope& scope)
{
    mLoaded = true;
    if (!mId.empty() && scope.map)
        mSound = GetSound(scope.map->get(mId));
    if (!mSound && IsResRef(mPath)) {
        mSound = scope.map ? GetSound(scope.map->get(ResRefId(mPath))) : nullptr;
        return mSound != nullptr;
    }
    if (!mSound && !mPath.empty()) {
        const nstd::string inFolder = tesk::vfs::Path(scope.folder / mPath).Text();
        // Told where it is declared when neither name has a file; the node stays silent.
        if (!tesk::sound::Sound::HasFile(mPath))
            tesk::sound::Sound::CheckNamed(mNamedIn.c_str(), mLine, mPath.c_str(), inFolder);
        mSound = tesk::sound::Sound::Get(inFolder, tesk::sound::kEffect);
        if (!mSound)
            mSound = tesk::sound::Sound::Get(mPath, tesk::sound::kEffect);
    }
    if (!mSound)
        return false;
    if (mVolume >= 0.0f)
        mSound->mDefaultVolume = mVolume;
    if (mPan != 0.0f)
        mSound->mDefaultPan = mPan;
    return true;
}

tesk::sound::SoundRef SoundRes::GetSound(const boost::any& value)
{
    auto* counted = boost::any_cast<tesk::sound::SoundRef>(&value);
    return counted ? *counted : nullptr;
}

} // namespace VFS
