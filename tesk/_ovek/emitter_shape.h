// Ovek::emitter_shape: where a particle system places its new particles, and the colour it gives them there.
#pragma once

#include "tesk/_ovek/emitter_shape_params.h"
#include "tesk/core/Color.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

class emitter_shape : public GCRefable {
public:
    // The colour a particle born at the point gets; opaque white means no colour at all.
    virtual Color colour_at(TVector2<float> point) const = 0;
    // A random point relative to the emitter's centre.
    virtual TVector2<float> random_point() const = 0;
    // No shape keeps a generator of its own, so reseeding changes nothing.
    virtual void reseed(int seed);
    // A new shape with the same state; the caller holds its one reference.
    virtual boost::intrusive_ptr<emitter_shape> clone() const = 0;
    // Rebuilds the geometry for a new size (width, height), keeping the ratio.
    virtual void resize(TVector2<float> size) = 0;
    // The centre of the emitter's box measured from its corner: the outer half sizes.
    virtual TVector2<float> get_centre() const = 0;
};

// The shapes an emitter's type names; any other word makes a rectangle.
inline constexpr tesk::Words kEmitterTypes{"emitter type", "rectangle, ellipse, mask"};

// "ellipse" and "mask" name their shapes; every other name, "rectangle" included, gives the
// rectangle. Names compare exactly.
boost::intrusive_ptr<emitter_shape> create_emitter_shape(const nstd::string& type,
                                                         const emitter_shape_params& params);

} // namespace Ovek
