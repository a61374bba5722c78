// Ovek::SGxPSys: the scene node that is a particle system, updated and drawn by the draw walk.
#pragma once

#include "tesk/_ovek/SGxNode.h"
#include "tesk/_ovek/SGxRenderNode.h"
#include "tesk/_ovek/SGxVisitor.h"
#include "tesk/_ovek/particle_system.h"
#include "tesk/core/Vector3.h"

namespace Ovek {

// The emitter position is in the frame of the node's parent; the draw walk turns it into
// the node's place in the scene, and removes the node once the effect has ended.
class SGxPSys : public SGxNode, public SGxRenderNode, public particle_system {
public:
    SGxPSys(const particle_system_definition& definition, TVector2<float> position, float depth,
            TVector2<float> motion);
    // x and y are the position, z the depth; the emitter does not move.
    SGxPSys(const particle_system_definition& definition, const Vector3& position);
    // The particle system part goes first, then the node.
    ~SGxPSys() override;

    void accept(SGxVisitor& visitor) override { visitor.visit(*this); }
    void render(tesk::Render& renderer, const SGxContext& context) override { draw(renderer, context); }
};

} // namespace Ovek
