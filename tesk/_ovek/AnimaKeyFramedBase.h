// Ovek::AnimaKeyFramedBase: the key times and values of a key-framed animation and their reader.
#pragma once

#include "tesk/_ovek/AnimaRange.h"
#include "tesk/core/VfsFwd.h"

#include <boost/noncopyable.hpp>

#include <memory>

namespace Ovek {

// Keys are stored as one array of ascending times and one array of values of a fixed byte
// size; the typed class reads and writes one value at a time.
class AnimaKeyFramedBase : boost::noncopyable {
public:
    enum Flags : int {
        kSpanStale = 1,      // the cached inverse span must be recomputed
        kSegmentChanged = 2, // the segment moved during the current evaluation
        kQube = 4,           // smooth curve 3b^2 - 2b^3 between keys
        kCubic = 8,          // read and kept; does not change the value
    };

    // At most this many keys are read when the file gives no count: the fixed buffers
    // hold 128 times and 4096 bytes of values.
    static constexpr int kMaxUncountedKeys = 128;
    static constexpr int kUncountedValueBytes = 4096;

    explicit AnimaKeyFramedBase(int valueSize) : mValueSize(valueSize) {}
    virtual ~AnimaKeyFramedBase() = default;

    // Transfers one key value; value points at one stored value.
    virtual bool serializeValue(VFS::IOArchive& ar, void* value) = 0;

    // Reads "KeyFrames" with its "Keys" and fits the key times to range; the new arrays
    // replace the old ones. False when a section is missing or a counted list is short.
    bool loadKeys(VFS::IOArchive& ar, const AnimaRange& range);

    int flags() const { return mFlags; }
    int keyCount() const { return mCount; }
    const float* times() const { return mTimes.get(); }

protected:
    // New arrays are in place: a cached segment may no longer exist in them.
    virtual void keysReplaced() {}
    const void* valueBytes() const { return mValues.get(); }
    int& flagsRef() { return mFlags; }

private:
    bool readKeys(VFS::IOArchive& ar, int size);
    bool readCountedKeys(VFS::IOArchive& ar, int size);
    void readUncountedKeys(VFS::IOArchive& ar);
    bool readKey(VFS::IOArchive& ar, float& time, unsigned char* value);
    void replaceKeys(int count, std::unique_ptr<float[]> times, std::unique_ptr<unsigned char[]> values);
    void fitTimes(const AnimaRange& range);

    int mFlags = kSpanStale;
    int mCount = 0;
    std::unique_ptr<float[]> mTimes;
    std::unique_ptr<unsigned char[]> mValues;
    int mValueSize;
};

} // namespace Ovek
