// The element forms of the saved-game records.
#include "Profile/ProfileIO.h"

#include "tesk/core/Debug.h"

namespace ProfileIO {

void LogBadSection(const char* file, int line) { tesk::LogStream(tesk::LogAt(file, line)) << "PROFILE: BAD SECTION" << '\n'; }

} // namespace ProfileIO

namespace ProfileIO {

int CountChildren(VFS::IOArchive& ar, const char* item)
{
    int count = 0;
    for (;;) {
        const bool found = ar.enterSection(item);
        ar.leaveSection();
        if (!found)
            break;
        ++count;
    }
    ar.resetSection();
    return count;
}

} // namespace ProfileIO
