// Ovek::emitter_ref: the emitter part of a particle definition: shape, picture, emit time and modes.
#pragma once

#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/emitter_shape.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

// A copy gets a clone of the shape, so that each copy may resize its own; the picture is shared.
struct emitter_ref
{
    emitter_ref() = default;
    emitter_ref(const emitter_ref& other)
        : shape(other.shape ? other.shape->clone() : nullptr), picture(other.picture), emitTime(other.emitTime),
          blendMode(other.blendMode), tintByEmitter(other.tintByEmitter),
          motionInheritance(other.motionInheritance)
    {
    }
    emitter_ref& operator=(const emitter_ref&) = delete;

    boost::intrusive_ptr<emitter_shape> shape;
    // None draws untextured 4 x 4 cels.
    boost::intrusive_ptr<Fendle::Image> picture;
    // Seconds; negative emits for ever.
    float emitTime = 1.0f;
    // 0 normal alpha, 1 additive.
    int blendMode = 0;
    // Particles take the colour the shape gives at their birth point.
    bool tintByEmitter = false;
    // 0 free, 1 linked to the emitter.
    int motionInheritance = 0;
};

} // namespace Ovek
