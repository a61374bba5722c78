// ObjectSoundPlayer: the sound player of one game object: preloads the sounds its blocks name,
// delays, starts and stops them, remembers looped ones while its level is not shown, and
// hands looped sounds over to the next level at a level change.
#pragma once

#include "GameObjects/GameObjectOwner.h"
#include "gamelib/SoundContainer.h"
#include "tesk/core/vector.h"

#include <list>
#include <map>
#include <string>

// One looped sound carried across a level change; the transition drives it.
class ObjectSoundPlayer;

class ObjectSound {
public:
    // t from 0 to 1: towards the destination's values, or towards silence without one.
    void SetCrossfade(float t);
    // The end of the transition: the sound plays on in the destination (true), or stops.
    bool Release();

    bool HasTarget() const { return target != nullptr; }

    SoundAction from;  // the values as playing
    SoundAction to;    // a copy of the destination command
    boost::intrusive_ptr<gamelib::SoundContainer> playing;
    SoundAction* target = nullptr;  // the destination's remembered command
    ObjectSoundPlayer* owner = nullptr;  // the destination's player that remembers it
};

class ObjectSoundPlayer : public ObjectSounds {
public:
    ObjectSoundPlayer() = default;
    ~ObjectSoundPlayer() override;
    ObjectSoundPlayer(const ObjectSoundPlayer&) = delete;
    ObjectSoundPlayer& operator=(const ObjectSoundPlayer&) = delete;

    // ObjectSounds: Preload, Queue, Update and StopAll.
    void Register(const SoundAction& sound) override;
    void Play(const SoundAction& sound, bool audible) override;
    void Update(float dt) override;
    void Reset() override { StopAll(); }
    // Saved: the commands waiting for their delay and the remembered looped ones.
    void SaveSounds(tesk::vector<SoundAction>& delayed, tesk::vector<SoundAction>& looped) const override;
    void RestoreSounds(const tesk::vector<SoundAction>& delayed, const tesk::vector<SoundAction>& looped) override;

    // The remembered looped commands start (the level is shown).
    void StartLevelSounds();
    // Every playing looped sound stops at once; one-shots play out.
    void StopLooped();
    // Stops everything, forgets the preloaded sounds and empties every list.
    void StopAll();
    // Appends the remembered commands as hand-over candidates, owned by this set.
    void CollectLooped(tesk::vector<SoundAction*>& candidates);
    // Moves every playing looped sound into the hand-over list, paired with the first
    // candidate of the same path when there is one.
    void TakeOverLooped(tesk::vector<ObjectSound>& out, tesk::vector<SoundAction*>& candidates);
    // A container that plays on for this set (the end of a hand-over).
    void Adopt(boost::intrusive_ptr<gamelib::SoundContainer> container) { mPlaying.push_back(std::move(container)); }

    const std::list<SoundAction>& Remembered() const { return mRemembered; }
    bool Remembers(const SoundAction* command) const;
    const tesk::vector<SoundAction>& Pending() const { return mPending; }
    const tesk::vector<boost::intrusive_ptr<gamelib::SoundContainer>>& Playing() const { return mPlaying; }
    bool IsPreloaded(const nstd::string& path) const { return mSounds.count(path.c_str()) != 0; }

private:
    void Fire(SoundAction& command);
    void Start(SoundAction& command);
    void RemoveRemembered(const nstd::string& path);

    std::map<std::string, tesk::sound::SoundRef> mSounds;
    // A list: hand-over candidates point at its commands while others are added.
    std::list<SoundAction> mRemembered;
    tesk::vector<SoundAction> mPending;
    tesk::vector<boost::intrusive_ptr<gamelib::SoundContainer>> mPlaying;
};
