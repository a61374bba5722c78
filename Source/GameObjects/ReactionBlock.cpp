// Reading a reaction block's children: actions, award music, animations, particles, sounds.
#include "GameObjects/ReactionBlock.h"

#include "Events/AnimaAction.h"
#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/GameNames.h"
#include "tesk/core/Debug.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/sound/Sound.h"

#include <cmath>

namespace {

// One or two numbers of an attribute; the count read (0 when absent).
int ReadOneOrTwo(VFS::IOArchive& ar, const char* name, float& first, float& second)
{
    tesk::DeclareRead declare(tesk::kNumber);
    if (!ar.enterAttrib(name))
        return 0;
    float a = NAN;
    float b = NAN;
    VFS::SerializeFloatPair(ar.values(), a, b);
    if (std::isnan(a))
        return 0;
    first = a;
    if (std::isnan(b))
        return 1;
    second = b;
    return 2;
}

// A value out of its range is kept as written; the content's author is told. The box is
// for developers only: in a player's run the note goes to the log.
void CheckRange(float value, float low, float high, const nstd::string& objectName, const char* what)
{
    if (value >= low && value <= high)
        return;
    nstd::string text = "gameobjects.xml " + objectName + " Sound: " + what;
    if (tesk::gDeveloperMode)
        TESK_MSGBOX(text.c_str());
    else
        TESK_LOG << text.c_str() << '\n';
}

void CheckPair(int count, const gamelib::FloatPair& pair, float low, float high, const nstd::string& objectName,
               const char* what)
{
    if (count == 2)
        CheckRange(pair.second, low, high, objectName, what);
    if (count >= 1)
        CheckRange(pair.first, low, high, objectName, what);
}

// The words a "PSys" child's state is compared with.
constexpr tesk::Words kParticleStates{"particle state", "play, stop"};

// A "Sound" child; false when it names no (contained) sound file.
bool ReadSound(VFS::IOArchive& ar, const ActionContext& context, SoundAction& sound)
{
    nstd::string path;
    VFS::ReadNameAttr(ar, "path", tesk::kText, path);
    if (path.empty())
        return false;
    if (!JoinContentPath("sounds\\", path, sound.mPath)) {
        ReportContentError(context.defaultObjectName + ": Sound -> path '" + WrittenPath(path) + "' leaves the sounds folder");
        return false;
    }
    // Told where it is named; the object goes on without it (its player finds none).
    tesk::sound::Sound::CheckNamed(ar.File().c_str(), ar.Line(), path.c_str(), sound.mPath);
    VFS::TryReadFloatAttr(ar, "delay", sound.mDelay);
    VFS::TryReadFloatAttr(ar, "fade_in", sound.mFadeIn);
    VFS::TryReadFloatAttr(ar, "fade_out", sound.mFadeOut);
    VFS::TryReadFloatAttr(ar, "pan_coeff", sound.mPanCoeff);
    VFS::TryReadBoolAttr(ar, "looped", sound.mLooped);
    nstd::string state;
    if (VFS::ReadWordAttr(ar, "state", kSoundStates, state))
        sound.mState = state == kSoundStates("stop") ? 0 : 1;

    const int pans = ReadOneOrTwo(ar, "pan", sound.mPanRange.first, sound.mPanRange.second);
    CheckPair(pans, sound.mPanRange, -1.0f, 1.0f, context.defaultObjectName, "pan (-1,1)");
    const int volumes = ReadOneOrTwo(ar, "volume", sound.mVolumeRange.first, sound.mVolumeRange.second);
    CheckPair(volumes, sound.mVolumeRange, 0.0f, 1.0f, context.defaultObjectName, "volume (0,1)");
    if (ReadOneOrTwo(ar, "pitch", sound.mPitchPair.first, sound.mPitchPair.second) == 2)
        sound.mPitchRand = true;
    return true;
}

// One child of a block; true when it counts.
bool LoadBlockChild(ReactionBlock& block, VFS::IOArchive& ar, const ActionContext& context)
{
    if (block.events.LoadAction(ar, context))
        return true;
    if (ar.isTag("PlayAwardMusic")) {
        nstd::string path;
        VFS::ReadNameAttr(ar, "path", tesk::names::kMusic, path, "music/");
        if (path.empty())
            return false;
        if (!JoinContentPath("music/", path, block.awardMusic)) {
            ReportContentError(context.defaultObjectName + ": PlayAwardMusic -> path '" + WrittenPath(path) +
                               "' leaves the music folder");
            return false;
        }
        return true;
    }
    if (ar.isTag("Animation")) {
        AnimaAction action;
        ReadActionRecord(ar, action, context);
        block.animations.push_back(action);
        return true;
    }
    if (ar.isTag("PSys")) {
        nstd::string state;
        VFS::ReadWordAttr(ar, "state", kParticleStates, state);
        if (state == kParticleStates("play"))
            block.particles.play = true;
        else if (state == kParticleStates("stop"))
            block.particles.play = false;
        block.particles.set = true;
        return true;
    }
    if (ar.isTag("Sound")) {
        SoundAction sound;
        if (!ReadSound(ar, context, sound))
            return false;
        block.sounds.push_back(sound);
        return true;
    }
    return false;
}

} // namespace

bool ReactionBlock::LoadChild(VFS::IOArchive& ar, const ActionContext& context)
{
    bool any = false;
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (LoadBlockChild(*this, child, context))
            any = true;
    });
    return any;
}
