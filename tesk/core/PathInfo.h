// What a probe of a host path found: nothing, a file or a folder.
#pragma once

#include "tesk/core/nstd_string.h"

namespace tesk {

class PathInfo
{
public:
    // Bit 0: the path exists; bit 1: it is a folder.
    enum Kind { kMissing = 0, kFile = 1, kFolder = 3 };

    // Probes the path (symbolic links are followed); unreadable counts as missing.
    explicit PathInfo(const char* path);
    explicit PathInfo(const nstd::string& path) : PathInfo(path.c_str()) {}

    Kind GetKind() const { return mKind; }
    bool Exists() const { return (mKind & 1) != 0; }
    bool IsFolder() const { return (mKind & 2) != 0; }
    bool IsFile() const { return mKind == kFile; }

private:
    Kind mKind;
};

} // namespace tesk
