// The program-wide switches that turn all particle drawing or all particle updating off, for diagnosis.
#pragma once

namespace Ovek {

// Each flips its switch and returns the new value (true: off).
bool ToggleParticleDraw();
bool ToggleParticleUpdate();

bool ParticleDrawOff();
bool ParticleUpdateOff();

} // namespace Ovek
