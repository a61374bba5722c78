// The program-wide switches that turn all particle drawing or all particle updating off, for diagnosis.
#include "tesk/_ovek/ParticleSwitches.h"

namespace Ovek {

namespace {

// Main thread only, like every particle operation.
bool gDrawOff = false;
bool gUpdateOff = false;

} // namespace

bool ToggleParticleDraw()
{
    gDrawOff = !gDrawOff;
    return gDrawOff;
}

bool ToggleParticleUpdate()
{
    gUpdateOff = !gUpdateOff;
    return gUpdateOff;
}

bool ParticleDrawOff() { return gDrawOff; }
bool ParticleUpdateOff() { return gUpdateOff; }

} // namespace Ovek
