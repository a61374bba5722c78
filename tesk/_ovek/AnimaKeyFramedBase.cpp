// Reading the key frames of an animation and fitting their times to its range.
#include "tesk/_ovek/AnimaKeyFramedBase.h"

#include "tesk/core/Debug.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSectionScope.h"
#include "tesk/core/VfsSerialize.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Ovek {

bool AnimaKeyFramedBase::loadKeys(VFS::IOArchive& ar, const AnimaRange& range)
{
    VFS::SectionScope keyFrames(ar, "KeyFrames");
    if (!keyFrames.IsEntered())
        return false;
    if (VFS::SerializeFlagAttr(ar, "qube", false))
        mFlags |= kQube;
    if (VFS::SerializeFlagAttr(ar, "cubic", false))
        mFlags |= kCubic;
    VFS::SectionScope keys(ar, "Keys");
    if (!keys.IsEntered())
        return false;
    int size = 0;
    const bool sized = VFS::SerializeAttr(ar, "size", size, 0);
    if (sized && size == 0) {
        replaceKeys(0, nullptr, nullptr);
        return true;
    }
    if (!readKeys(ar, size > 0 ? size : 0))
        return false;
    fitTimes(range);
    return true;
}

bool AnimaKeyFramedBase::readKeys(VFS::IOArchive& ar, int size)
{
    VFS::EnterTagOf(ar, nullptr, tesk::kNumber);
    VFS::SerializeLiteral(ar.values(), " ( ");
    if (size > 0)
        return readCountedKeys(ar, size);
    readUncountedKeys(ar);
    return true;
}

// A counted list must hold every key it announces; the count is refused before anything
// is allocated when no content list could need it.
bool AnimaKeyFramedBase::readCountedKeys(VFS::IOArchive& ar, int size)
{
    if (size > VFS::kMaxLoadedCount) {
        VFS::TellRoomMet(ar, std::to_string(size) + " animation keys announced; at most " +
                                 std::to_string(VFS::kMaxLoadedCount) + " are read");
        return false;
    }
    std::unique_ptr<float[]> times(new float[size]);
    std::unique_ptr<unsigned char[]> values(new unsigned char[size_t(size) * mValueSize]);
    for (int i = 0; i < size; ++i)
        if (!readKey(ar, times[i], values.get() + size_t(i) * mValueSize))
            return false;
    replaceKeys(size, std::move(times), std::move(values));
    return true;
}

void AnimaKeyFramedBase::readUncountedKeys(VFS::IOArchive& ar)
{
    const int limit = std::min(kMaxUncountedKeys, kUncountedValueBytes / mValueSize);
    float timeBuffer[kMaxUncountedKeys];
    unsigned char valueBuffer[kUncountedValueBytes];
    int count = 0;
    while (count < limit && readKey(ar, timeBuffer[count], valueBuffer + size_t(count) * mValueSize))
        ++count;
    // Keys past the room are left out, and the author learns how to keep them.
    float moreTime = 0;
    std::unique_ptr<unsigned char[]> moreValue(new unsigned char[size_t(mValueSize)]);
    if (count == limit && readKey(ar, moreTime, moreValue.get()))
        VFS::TellRoomMet(ar, "more than " + std::to_string(limit) +
                                 " animation keys without a \"size\"; only the first " + std::to_string(limit) +
                                 " are read (a \"size\" reads them all)");
    std::unique_ptr<float[]> times(new float[count]);
    std::unique_ptr<unsigned char[]> values(new unsigned char[size_t(count) * mValueSize]);
    std::copy_n(timeBuffer, count, times.get());
    std::memcpy(values.get(), valueBuffer, size_t(count) * mValueSize);
    replaceKeys(count, std::move(times), std::move(values));
}

// One pair "(t, v)" and the separator after it.
bool AnimaKeyFramedBase::readKey(VFS::IOArchive& ar, float& time, unsigned char* value)
{
    if (!VFS::SerializeValue(ar.values(), time))
        return false;
    VFS::SerializeLiteral(ar.values(), " , ");
    std::memset(value, 0, mValueSize);
    if (!serializeValue(ar, value))
        return false;
    VFS::SerializeLiteral(ar.values(), " ) , ( ");
    return true;
}

void AnimaKeyFramedBase::replaceKeys(int count, std::unique_ptr<float[]> times,
                                     std::unique_ptr<unsigned char[]> values)
{
    mCount = count;
    mTimes = std::move(times);
    mValues = std::move(values);
    mFlags |= kSpanStale;
    keysReplaced();
}

// Maps the first key time d to the range start a and the last e to the end b linearly.
// When the keys or the range have no length the formula would divide by zero; the map
// then takes the limit it tends to: every interior time becomes a.
void AnimaKeyFramedBase::fitTimes(const AnimaRange& range)
{
    if (mCount < 1)
        return;
    float* t = mTimes.get();
    const float a = range.start;
    const float b = range.end;
    const float d = t[0];
    const float e = t[mCount - 1];
    if (d == a && e == b)
        return;
    t[0] = a;
    t[mCount - 1] = b;
    const bool degenerate = b - a == 0 || e - d == 0;
    for (int i = 1; i < mCount - 1; ++i)
        t[i] = degenerate ? a : (b - a) / (e - d) * (t[i] + (e * a - b * d) / (b - a));
}

} // namespace Ovek
