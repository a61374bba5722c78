// The angle keys of particle files: degrees in the file, radians kept within an interval at run time.
#include "tesk/_ovek/ParticleAngles.h"

#include "tesk/core/TeskCommon.h"
#include "tesk/core/VfsSerialize.h"

namespace Ovek {

void SerializeAngleAttr(VFS::IOArchive& ar, const char* name, float& radians,
                        const AngleInterval* interval, bool negated)
{
    const float sign = negated ? -1.0f : 1.0f;
    float degrees = sign * radians / kDegreesToRadians;
    VFS::SerializeAttr(ar, name, degrees, 0.0f);
    if (ar.isSaving())
        return;
    if (interval)
        degrees = WrapFloat(interval->low, degrees, interval->high);
    radians = sign * degrees * kDegreesToRadians;
}

} // namespace Ovek
