// Ovek::ring_random: what the ellipse and rectangle rules share: the ring geometry, no colour, rebuilding on resize.
#pragma once

#include "tesk/_ovek/emitter_ring.h"
#include "tesk/core/Color.h"

namespace Ovek {

template <class Rule>
struct ring_random
{
    emitter_ring ring;

    ring_random(float width, float height, float ratio) : ring(width, height, ratio) {}

    // Opaque white: these shapes do not colour their particles.
    Color colour_at(TVector2<float>) const { return kOpaqueWhite; }
    Rule resized(float width, float height, float ratio) const { return Rule(width, height, ratio); }
    TVector2<float> centre() const { return ring.outer_half(); }
};

} // namespace Ovek
