// Clamping a time into an animation range, and the range's text form.
#include "tesk/_ovek/AnimaRange.h"

#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/core/VfsTheEnumInfo.h"

#include <climits>
#include <cmath>

namespace Ovek {

namespace {

// The words a range's "Clamp" takes, before and after the range (any letter case).
constexpr tesk::Words kClampWords{"clamp mode", "None, Const, Looped, PingPong, Once", tesk::Words::kAnyCase};

// Wraps t into [s, e]. An empty or inverted range cannot wrap: the time is held at the
// boundary it left, as "Const" would hold it, so no division by a zero length happens.
AnimaClampResult Wrap(float t, float s, float e)
{
    if (s <= t && t <= e)
        return {t, 0};
    const float length = e - s;
    if (!(length > 0))
        return t < s ? AnimaClampResult{s, -1} : AnimaClampResult{e, 1};
    // Kept within int so that a time far outside a tiny range converts without overflow.
    const float laps = std::floor((t - s) / length);
    const float boundedLaps = std::fmax(std::fmin(laps, static_cast<float>(INT_MAX / 2)),
                                        static_cast<float>(INT_MIN / 2));
    const int n = static_cast<int>(boundedLaps);
    return {t - length * static_cast<float>(n), n};
}

AnimaClampResult PingPong(float t, float s, float e)
{
    AnimaClampResult r = Wrap(t, s, e + (e - s));
    if (r.time > e)
        r.time = 2 * e - r.time;
    return r;
}

AnimaClampResult ClampSide(AnimaClampMode mode, float t, float s, float e, float boundary, int side)
{
    switch (mode) {
    case AnimaClamp_None:
        return {t, side};
    case AnimaClamp_Looped:
        return Wrap(t, s, e);
    case AnimaClamp_PingPong:
        return PingPong(t, s, e);
    default:
        return {boundary, side};
    }
}

} // namespace

const VFS::EnumInfo& AnimaClampModeInfo()
{
    static const VFS::TheEnumInfo info(0, 4, "None\0Const\0Looped\0PingPong\0Once\0");
    return info;
}

AnimaClampResult AnimaRange::clamp(float t, float s, float e) const
{
    if (t < s)
        return ClampSide(before, t, s, e, s, -1);
    if (t > e)
        return ClampSide(after, t, s, e, e, 1);
    return {t, 0};
}

bool AnimaRange::serialize(VFS::IOArchive& ar)
{
    if (!VFS::EnterTagOf(ar, "Clamp", kClampWords.Kind()))
        return false;
    VFS::ValueIOStream& values = ar.values();
    VFS::SerializeEnumWord(ar, kClampWords, AnimaClampModeInfo(), before);
    VFS::SerializeLiteral(values, " , ");
    VFS::SerializeEnumWord(ar, kClampWords, AnimaClampModeInfo(), after);
    if (!VFS::EnterTagOf(ar, "Range", tesk::kNumber))
        return false;
    VFS::SerializeValue(ar.values(), start);
    VFS::SerializeLiteral(ar.values(), " , ");
    VFS::SerializeValue(ar.values(), end);
    return true;
}

} // namespace Ovek
