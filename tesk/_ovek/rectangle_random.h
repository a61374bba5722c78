// Ovek::rectangle_random: the sampling rule of the rectangle emitter.
#pragma once

#include "tesk/_ovek/ring_random.h"

namespace Ovek {

struct rectangle_random : ring_random<rectangle_random>
{
    using ring_random::ring_random;

    TVector2<float> random_point() const;
};

} // namespace Ovek
