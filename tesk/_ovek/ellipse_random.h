// Ovek::ellipse_random: the sampling rule of the ellipse emitter.
#pragma once

#include "tesk/_ovek/ring_random.h"

namespace Ovek {

struct ellipse_random : ring_random<ellipse_random>
{
    using ring_random::ring_random;

    TVector2<float> random_point() const;
};

} // namespace Ovek
