// Ovek::direction_spread: a unit direction turned by a random angle within a spread.
#pragma once

#include "tesk/core/TVector2.h"

namespace Ovek {

class direction_spread {
public:
    direction_spread() = default;
    // The vector is normalised (a zero vector stays as it is); the spread is wrapped into
    // [0, 2pi) and then limited to pi.
    direction_spread(TVector2<float> vector, float spread);

    // The direction turned by an angle drawn in [-spread, spread] on the particle generator.
    TVector2<float> draw() const;

    TVector2<float> direction() const { return mDirection; }
    float spread() const { return mSpread; }

private:
    TVector2<float> mDirection;
    float mSpread = 0.0f;
};

} // namespace Ovek
