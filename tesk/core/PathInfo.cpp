// Probing host paths with stat.
#include "tesk/core/PathInfo.h"

#include <sys/stat.h>

#include "tesk/core/FileSystem.h"

namespace tesk {

// Stats the host form of the path once and keeps only the resulting kind; a null or empty path
// stays kMissing.
PathInfo::PathInfo(const char* path) : mKind(kMissing)
{
    struct stat info;
    if (path == nullptr || path[0] == '\0' || stat(ToHostPath(path).c_str(), &info) != 0)
        return;
    // Whatever is not a folder counts as a file, devices included.
    mKind = S_ISDIR(info.st_mode) ? kFolder : kFile;
}

} // namespace tesk
