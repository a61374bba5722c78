// ReactionBlock: one named reaction of a game object, and its reading from level content.
#pragma once

#include "Events/GameEvents.h"
#include "Events/SoundAction.h"

// A block's "PSys" child: set when the block has one; play for "play", not for "stop".
struct ParticleRequest {
    bool play = false;
    bool set = false;
};

struct ReactionBlock {
    nstd::string name;
    GameEvents events;
    tesk::vector<AnimaAction> animations;
    ParticleRequest particles;
    tesk::vector<SoundAction> sounds;
    nstd::string awardMusic;  // "music/" + the "PlayAwardMusic" path; empty when none

    // Reads every child of the block element the archive stands on: actions into the
    // bundle, "PlayAwardMusic", "Animation", "PSys" and "Sound" beside it; other children
    // are skipped. True when at least one child counted.
    bool LoadChild(VFS::IOArchive& ar, const ActionContext& context);

    // Raises the bundle, then the award music when there is one.
    void Execute() const;
};
