// State sets: reading them, binding their animations to a scene and playing them with sounds.
#include "Gui/BaseAnimaSoundable.h"

#include "Events/AnimaAction.h"
#include "Events/ChildElements.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

namespace {

// Sounds of state sets are effects below this folder.
const char kSoundFolder[] = "./sounds/";

// "a b" a range, "a" a fixed value: how many numbers were read.
int ReadOneOrTwo(VFS::IOArchive& archive, const char* name, gamelib::FloatPair& pair)
{
    if (!VFS::EnterAttribOf(archive, name, tesk::kNumber))
        return 0;
    float first = 0.0f, second = 0.0f;
    if (VFS::SerializeFloatPair(archive.values(), first, second)) {
        pair = {first, second};
        return 2;
    }
    if (VFS::EnterAttribOf(archive, name, tesk::kNumber) && VFS::SerializeValue(archive.values(), first)) {
        pair.first = first;
        return 1;
    }
    return 0;
}

// The normalised registered name a state-set path stands for.
nstd::string SoundNameOf(const nstd::string& path)
{
    tesk::sound::SoundRef sound = tesk::sound::Sound::Get(kSoundFolder + path, 0);
    return sound ? sound->GetName() : nstd::string();
}

// An animation of the set: its id names an animated node of the scene the set is bound to, a
// name of the kind tesk::names::kAnimation that the set's owner looks up.
void ReadAnimation(VFS::IOArchive& archive, AnimaAction& action)
{
    tesk::NameUses read;
    {
        tesk::CollectNames collect(read);
        SerializeAnimaActionAttributes(archive, action);
    }
    bool recorded = false;
    for (const tesk::NameUse& use : read.Uses()) {
        recorded = recorded || use.kind == &tesk::names::kAnimation;
        tesk::RecordName(*use.kind, use.name, use.file, use.line, use.scope);
    }
    if (!recorded)
        tesk::RecordName(tesk::names::kAnimation, std::string_view(action.id.c_str(), action.id.size()),
                         archive.File().c_str(), archive.Line());
}

} // namespace

void SoundRecord::Load(VFS::IOArchive& archive)
{
    // A sound the set names and lacks is told when the names of its file are looked up; it
    // stays silent when its state plays.
    VFS::ReadNameAttr(archive, "path", tesk::names::kSound, params.mPath, kSoundFolder);
    nstd::string state;
    if (VFS::ReadWordAttr(archive, "state", kSoundStates, state))
        params.mState = state == kSoundStates("stop") ? 0 : 1;
    VFS::ReadFloatAttr(archive, "pan_coeff", params.mPanCoeff, 1.0f);
    VFS::ReadFloatAttr(archive, "delay", params.mDelay, 0.0f);
    VFS::ReadFloatAttr(archive, "fade_in", params.mFadeIn, 0.0f);
    VFS::ReadFloatAttr(archive, "fade_out", params.mFadeOut, 0.0f);
    bool looped = false;
    params.mLooped = VFS::TryReadBoolAttr(archive, "looped", looped) && looped;
    // One value fixes the volume or the pan (a second end outside the range marks that).
    if (ReadOneOrTwo(archive, "volume", params.mVolumeRange) == 1)
        params.mVolumeRange.second = -1.0f;
    if (ReadOneOrTwo(archive, "pan", params.mPanRange) == 1)
        params.mPanRange.second = -2.0f;
    const int pitches = ReadOneOrTwo(archive, "pitch", params.mPitchPair);
    if (pitches == 1)
        params.mPitchPair.second = -1.0f;
    params.mPitchRand = pitches == 2;
}

void AnimaSoundSet::Load(VFS::IOArchive& archive)
{
    const int animationCount = VFS::CountSections(archive, "Animation");
    animations.clear();
    animations.Resize(static_cast<size_t>(std::max(animationCount, 0)));
    for (AnimaAction& action : animations) {
        const bool found = archive.enterSection("Animation");
        if (found)
            ReadAnimation(archive, action);
        archive.leaveSection();
        if (!found)
            break;
    }
    archive.resetSection();
    const int soundCount = VFS::CountSections(archive, "Sound");
    sounds.clear();
    for (int i = 0; i < soundCount; ++i)
        sounds.emplace_back();
    for (SoundRecord& record : sounds) {
        const bool found = archive.enterSection("Sound");
        if (found)
            record.Load(archive);
        archive.leaveSection();
        if (!found)
            break;
    }
    archive.resetSection();
    for (AnimaAction& action : animations)
        if (action.time >= 0.0f)
            action.has_time = true;
    for (SoundRecord& record : sounds)
        record.sound = tesk::sound::Sound::Get(kSoundFolder + record.params.mPath, 0);
}

BaseAnimaSoundable::~BaseAnimaSoundable() = default;

namespace {

// The states the buttons and widgets play their sets in, by the names their code plays them by.
constexpr const char* kPlayedStates[] = {"Init",     "MouseEnter", "MouseLeave", "MouseDown", "MouseUp",
                                         "Disabled", "Enabled",    "Checked",    "unChecked", "Full",
                                         "Filling",  "Empty",      "NeedPhoto",  "NewPage",   "TurnOn",
                                         "Locked",   "UnLocked",   "Hide",       "Appear",    "Activate",
                                         "Deactivate"};

} // namespace

void BaseAnimaSoundable::LoadStates(VFS::IOArchive& archive)
{
    ForEachChildElement(archive, [this](VFS::IOArchive& child) {
        // The element's name is the state the set is played in; one no state has is told when
        // its parent is left.
        for (const char* state : kPlayedStates) {
            if (!child.isTag(state))
                continue;
            AnimaSoundSet set;
            set.Load(child);
            mStates[nstd::string(state)] = set;
            return;
        }
    });
}

void BaseAnimaSoundable::SetStateSet(const nstd::string& name, const AnimaSoundSet& set) { mStates[name] = set; }

void BaseAnimaSoundable::MergeStates(const BaseAnimaSoundable& other)
{
    for (const auto& [name, set] : other.mStates)
        mStates[name] = set;
}

AnimaSoundSet& BaseAnimaSoundable::GetStateSet(const nstd::string& name) { return mStates[name]; }

void BaseAnimaSoundable::BindAnimas(Ovek::SGxNode* scene)
{
    mBindings.clear();
    if (!scene)
        return;
    for (const auto& entry : mStates)
        for (const AnimaAction& action : entry.second.animations)
            BindAnima(*scene, action);
}

namespace {

// The animation control of the node the path names in the scene, or null.
Ovek::AnimaControl* AnimatedNode(Ovek::SGxNode& scene, const nstd::string& id)
{
    nstd::string path = id;
    Ovek::SGxNode* node = scene.findNode(path);
    if (!node)
        return nullptr;
    Ovek::SGxFindVisitorT<Ovek::SGxAnimaControl> finder;
    node->accept(finder);
    return finder.result() ? finder.result()->control() : nullptr;
}

} // namespace

void BaseAnimaSoundable::BindAnima(Ovek::SGxNode& scene, const AnimaAction& action)
{
    if (mBindings.count(action.id) != 0)
        return;
    if (Ovek::AnimaControl* control = AnimatedNode(scene, action.id))
        mBindings[action.id] = control;
}

tesk::NameFound BaseAnimaSoundable::FindAnimation(Ovek::SGxNode* scene, const char* sceneFile,
                                                  const tesk::NameUse& use, std::string& where)
{
    if (scene == nullptr)
        return tesk::NameFound::kUnsound;
    nstd::string path(use.name.c_str());
    if (AnimatedNode(*scene, path) != nullptr)
        return tesk::NameFound::kFound;
    // A node without the animation its scene was told to lack: told once, there.
    if (scene->findNode(path) != nullptr && Ovek::SceneToldUnsound(sceneFile))
        return tesk::NameFound::kUnsound;
    where = std::string("(no animated node of that name in the scene ") + sceneFile + ")";
    return tesk::NameFound::kMissing;
}

Ovek::AnimaControl* BaseAnimaSoundable::BoundControl(const nstd::string& id) const
{
    auto found = mBindings.find(id);
    return found == mBindings.end() ? nullptr : found->second.get();
}

void BaseAnimaSoundable::PlayState(const nstd::string& name)
{
    auto found = mStates.find(name);
    if (found != mStates.end())
        PlaySet(found->second);
}

void BaseAnimaSoundable::PlaySet(AnimaSoundSet& set)
{
    for (const AnimaAction& action : set.animations)
        PlayAnimaAction(action);
    for (SoundRecord& record : set.sounds)
        PlaySoundRecord(record);
}

void BaseAnimaSoundable::PlayAnimaAction(const AnimaAction& action)
{
    Ovek::AnimaControl* control = BoundControl(action.id);
    if (!control)
        return;
    control->setRate(action.play_rate);
    if (action.has_time)
        control->setTime(action.time, false);
    if (action.state == kAnimationStates("play")) {
        if (control->isPlaying())
            control->stop();
        control->play();
    } else {
        control->stop();
    }
}

void BaseAnimaSoundable::PlaySoundRecord(SoundRecord& record)
{
    gamelib::SoundContainer& player = record.players.emplace_back();
    player.SetSound(record.sound);
    if (record.params.mDelay > 0.0f) {
        player.SetPending(record.params.mDelay, record.IsStop());
        return;
    }
    if (record.IsStop())
        StopSoundRecord(record);
    else
        player.Play(record.params, 0.0f);
}

// The players to stop are found by the registered sound name, so "./sounds/a" written in one
// set stops what "sounds\a" started in another.
void BaseAnimaSoundable::StopSoundRecord(SoundRecord& record)
{
    if (!record.players.empty())
        record.players.front().ResetPending();
    const nstd::string target = SoundNameOf(record.params.mPath);
    if (target.empty())
        return;
    for (auto& entry : mStates)
        for (SoundRecord& other : entry.second.sounds)
            for (gamelib::SoundContainer& player : other.players)
                if (player.GetSound() && player.GetSound()->GetName() == target)
                    player.Stop(record.params);
}

void BaseAnimaSoundable::UpdateSounds(float seconds)
{
    for (auto& entry : mStates)
        for (SoundRecord& record : entry.second.sounds)
            UpdateSoundRecord(record, seconds);
}

void BaseAnimaSoundable::UpdateSoundRecord(SoundRecord& record, float seconds)
{
    for (auto it = record.players.begin(); it != record.players.end();) {
        gamelib::SoundContainer& player = *it;
        if (player.IsPending()) {
            player.Elapsed() += seconds;
            if (player.Elapsed() > player.Delay()) {
                if (player.IsStopPending())
                    StopSoundRecord(record);
                else if (player.Play(record.params, 0.0f))
                    player.ResetPending();
            }
        }
        // The player's own reference to the ended instance goes with it.
        if (!player.IsPending() && !tesk::sound::IsHandlePlaying(player.Handle())) {
            it = record.players.erase(it);
            continue;
        }
        ++it;
    }
}

void BaseAnimaSoundable::ScrubAnimation(const nstd::string& name, float position, float period)
{
    auto found = mStates.find(name);
    if (found == mStates.end() || period == 0.0f)
        return;
    for (AnimaAction& action : found->second.animations) {
        Ovek::AnimaControl* control = BoundControl(action.id);
        if (!control)
            continue;
        const float range = control->range().end - control->range().start;
        action.play_rate = range / period;
        control->setRate(action.play_rate);
        AnimaAction scrubbed = action;
        scrubbed.time = range * position / period;
        PlayAnimaAction(scrubbed);
    }
}
