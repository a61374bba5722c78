// Ovek::ColorizeColorMultiply: scales each channel of a colour by its own factor.
#include "tesk/_ovek/ColorizeColorMultiply.h"

#include "tesk/_ovek/ParticleMath.h"

namespace Ovek {

Color ColorizeColorMultiply::operator()(const Color& colour) const
{
    return Color(NearestInt(fr * float(colour.r)), NearestInt(fg * float(colour.g)),
                 NearestInt(fb * float(colour.b)), NearestInt(fa * float(colour.a)));
}

} // namespace Ovek
