// Ovek::SGxPSys: the scene node that is a particle system, updated and drawn by the draw walk.
#include "tesk/_ovek/SGxPSys.h"

namespace Ovek {

SGxPSys::SGxPSys(const particle_system_definition& definition, TVector2<float> position, float depth,
                 TVector2<float> motion)
    : particle_system(definition, position, depth, motion)
{
}

SGxPSys::SGxPSys(const particle_system_definition& definition, const Vector3& position)
    : particle_system(definition, TVector2<float>(position.x, position.y), position.z, TVector2<float>())
{
}

SGxPSys::~SGxPSys() = default;

} // namespace Ovek
