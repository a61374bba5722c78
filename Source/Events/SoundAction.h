// SoundAction: one "Sound" command of a reaction block.
#pragma once

#include "gamelib/SoundParams.h"

class ObjectSoundPlayer;

// The play parameters of the command, plus the two words a level change uses while it
// hands a remembered looped sound over to another level.
struct SoundAction : gamelib::SoundParams {
    SoundAction() : gamelib::SoundParams(nstd::string()) {}

    bool taken = false;                  // continued by a hand-over; not started again
    bool optional = false;               // an object kind's default: absent from the content, it is left out unreported
    ObjectSoundPlayer* owner = nullptr;  // the player remembering it during a hand-over
};
