// Ovek::mask_sampler: the frame geometry together with a mask picture laid over the emitter's box.
#pragma once

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/emitter_ring.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <optional>

namespace Ovek {

struct mask_sampler
{
    emitter_ring ring;
    boost::intrusive_ptr<Fendle::MemoryImage> mask;
    float scale_x = 0.0f;
    float scale_y = 0.0f;

    mask_sampler() = default;
    mask_sampler(float width, float height, float ratio,
                 boost::intrusive_ptr<Fendle::MemoryImage> maskPicture);

    // The 0xAARRGGBB pixel under a point of the emitter's box (the box maps onto the whole
    // mask); none when there is no mask or it holds no 32-bit pixels.
    std::optional<uint32_t> pixel_at(TVector2<float> point) const;
};

} // namespace Ovek
