// The element forms of the saved-game records.
#include "Profile/ProfileIO.h"

#include "tesk/core/Debug.h"

namespace ProfileIO {

void LogBadSection(const char* file, int line) { tesk::LogStream(tesk::LogAt(file, line)) << "PROFILE: BAD SECTION" << '\n'; }

} // namespace ProfileIO
