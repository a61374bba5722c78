// Ovek::particle_system_manager: the group the game fills with particle nodes.
#pragma once

#include "tesk/_ovek/SGxVecGroup.h"

namespace Ovek {

// A vector group in every respect; the draw walk drops its finished effects.
class particle_system_manager : public SGxVecGroup {
public:
    ~particle_system_manager() override = default;
};

} // namespace Ovek
