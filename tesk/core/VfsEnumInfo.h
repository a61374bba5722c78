// The names of an enumeration, so that its values travel by name in text archives.
#pragma once

namespace VFS {

class EnumInfo {
public:
    virtual ~EnumInfo() = default;

    virtual int minValue() const = 0;
    virtual int maxValue() const = 0;
    virtual const char* nameOf(int value) const = 0;
    virtual int valueOf(const char* name) const = 0;
};

// An enumerated field on its way through an archive.
struct EnumBinding {
    const EnumInfo& info;
    int value;
};

} // namespace VFS
