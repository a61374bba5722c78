// The one join for paths that come from content, scripts and profiles: the result
// always lies inside the base folder.
#pragma once

#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

// Joins a relative path below base. Refuses (returns false, out untouched) an empty
// path, an absolute path, a drive prefix, a ".." or empty component, a control
// character, and a result longer than a path may be. "." components are dropped.
bool ContainedJoin(const Path& base, const nstd::string& relative, Path& out);
bool ContainedJoin(const Path& base, const char* relative, Path& out);

} // namespace tesk::vfs
