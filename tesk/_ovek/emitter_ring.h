// Ovek::emitter_ring: the geometry of the elliptic and rectangular emitters, an inner box and a ring around it.
#pragma once

#include "tesk/core/TVector2.h"

namespace Ovek {

struct emitter_ring
{
    float ring_x = 0.0f;
    float ring_y = 0.0f;
    float inner_x = 0.0f;
    float inner_y = 0.0f;

    emitter_ring() = default;
    // The ratio is the inner size over the outer size w x h.
    emitter_ring(float width, float height, float ratio);

    // The outer half sizes: the centre of the emitter's box seen from its corner.
    TVector2<float> outer_half() const { return {ring_x + inner_x, ring_y + inner_y}; }
    // A point of the frame: each coordinate drawn across the ring and pushed outward past the inner box.
    TVector2<float> frame_point() const;
};

} // namespace Ovek
