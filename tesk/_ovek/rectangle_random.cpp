// Ovek::rectangle_random: the sampling rule of the rectangle emitter.
#include "tesk/_ovek/rectangle_random.h"

namespace Ovek {

// Both coordinates are pushed outward, so with a ratio above 0 the points fall in the four
// corner blocks outside the inner box.
TVector2<float> rectangle_random::random_point() const
{
    return ring.frame_point();
}

} // namespace Ovek
