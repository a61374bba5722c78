// The per-frame game update event and the usual way to listen to it.
#pragma once

#include "tesk/core/Generator.h"

namespace gamelib::event {

// Raised by the game's frame update while a game board runs, and by each level board for
// its own objects.
struct GameUpdate {
    // The framework tick times 0.01: seconds.
    float dt = 0.0f;
};

} // namespace gamelib::event

// Subscribes to the global game update channel with priority 0.
inline void SubscribeGameUpdate(Ovek::Subscriber<gamelib::event::GameUpdate>* subscriber)
{
    Ovek::Generator<gamelib::event::GameUpdate>::Instance().Subscribe(subscriber, 0);
}
