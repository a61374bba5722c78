// BaseAnimaSoundable: named state sets of animation commands and sounds, played by name.
#pragma once

#include "Events/ActionRecords.h"
#include "gamelib/SoundContainer.h"
#include "gamelib/SoundParams.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"
#include "tesk/sound/Sound.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <map>

namespace Ovek {
class SGxNode;
}

// One "Sound" of a state set and the players it has started that are still pending or playing.
struct SoundRecord {
    gamelib::SoundParams params{nstd::string()};
    tesk::sound::SoundRef sound;
    std::list<gamelib::SoundContainer> players;

    bool IsStop() const { return params.mState == 0; }
    // Reads the "Sound" element the archive stands on; the path is kept as written.
    void Load(VFS::IOArchive& archive);
};

// What one state does: its animation commands, then its sounds, each in document order.
struct AnimaSoundSet {
    tesk::vector<AnimaAction> animations;
    tesk::vector<SoundRecord> sounds;

    // Reads the element the archive stands on: its "Animation" children, then its "Sound"
    // children; a "size" attribute gives the count of both lists.
    void Load(VFS::IOArchive& archive);
};

class BaseAnimaSoundable {
public:
    // Ordered with the engine string ordering, as the sets play in name order.
    using StateMap = std::map<nstd::string, AnimaSoundSet>;

    virtual ~BaseAnimaSoundable();

    // Every child element of the element the archive stands on becomes the set of its name.
    void LoadStates(VFS::IOArchive& archive);
    void SetStateSet(const nstd::string& name, const AnimaSoundSet& set);
    void MergeStates(const BaseAnimaSoundable& other);
    // Created empty when absent.
    AnimaSoundSet& GetStateSet(const nstd::string& name);
    bool HasStateSet(const nstd::string& name) const { return mStates.count(name) != 0; }
    const StateMap& States() const { return mStates; }

    // Binds the animation commands of every set to the first animation control at or below
    // the node their id names in the scene; without a scene nothing is bound.
    void BindAnimas(Ovek::SGxNode* scene);
    // The control an animation id drives, or null.
    Ovek::AnimaControl* BoundControl(const nstd::string& id) const;
    // The lookup of an animation a state set names (tesk::names::kAnimation): an animated node
    // of the scene the sets are bound to (BindAnimas), the file sceneFile. No scene: kUnsound
    // (a scene that is missing has been told).
    static tesk::NameFound FindAnimation(Ovek::SGxNode* scene, const char* sceneFile, const tesk::NameUse& use,
                                         std::string& where);

    // Plays the set of that exact name; nothing when there is none.
    void PlayState(const nstd::string& name);
    // Starts pending sounds whose delay has passed and drops players whose sound ended.
    void UpdateSounds(float seconds);
    // Drives the named set's animations as a progress display: each runs over its range in
    // period seconds and stands at position.
    void ScrubAnimation(const nstd::string& name, float position, float period);

protected:
    void BindAnima(Ovek::SGxNode& scene, const AnimaAction& action);
    void PlaySet(AnimaSoundSet& set);
    void PlayAnimaAction(const AnimaAction& action);
    void PlaySoundRecord(SoundRecord& record);
    void StopSoundRecord(SoundRecord& record);
    void UpdateSoundRecord(SoundRecord& record, float seconds);

private:
    StateMap mStates;
    std::map<nstd::string, boost::intrusive_ptr<Ovek::AnimaControl>> mBindings;
};
