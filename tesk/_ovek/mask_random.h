// Ovek::mask_random: the sampling rule of the mask emitter, which favours the opaque parts of its mask.
#pragma once

#include "tesk/_ovek/mask_sampler.h"
#include "tesk/core/Color.h"

namespace Ovek {

struct mask_random
{
    mask_sampler sampler;

    mask_random(float width, float height, float ratio,
                boost::intrusive_ptr<Fendle::MemoryImage> mask)
        : sampler(width, height, ratio, std::move(mask)) {}

    // The most opaque of four frame points, or of up to ten while none reaches half alpha.
    // Without mask pixels, one frame point.
    TVector2<float> random_point() const;
    // The mask's colour under the point; opaque white (no colour) without mask pixels.
    Color colour_at(TVector2<float> point) const;
    mask_random resized(float width, float height, float ratio) const
    {
        return mask_random(width, height, ratio, sampler.mask);
    }
    TVector2<float> centre() const { return sampler.ring.outer_half(); }
};

} // namespace Ovek
