// Ovek::emitter_shape: where a particle system places its new particles, and the colour it gives them there.
#include "tesk/_ovek/emitter_shape.h"

#include "tesk/_ovek/ellipse_random.h"
#include "tesk/_ovek/emitter_shape_t.h"
#include "tesk/_ovek/mask_random.h"
#include "tesk/_ovek/rectangle_random.h"

namespace Ovek {

void emitter_shape::reseed(int)
{
}

boost::intrusive_ptr<emitter_shape> create_emitter_shape(const nstd::string& type,
                                                         const emitter_shape_params& params)
{
    const float w = params.width;
    const float h = params.height;
    const float r = params.ratio;
    if (type == kEmitterTypes("ellipse"))
        return new emitter_shape_t<ellipse_random>(ellipse_random(w, h, r), r);
    if (type == kEmitterTypes("mask"))
        return new emitter_shape_t<mask_random>(mask_random(w, h, r, params.mask), r);
    return new emitter_shape_t<rectangle_random>(rectangle_random(w, h, r), r);
}

} // namespace Ovek
