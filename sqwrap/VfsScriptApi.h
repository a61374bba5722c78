// The "VFS" table of the root script API: the XML reader class and path and file functions.
#pragma once

#include "sqwrap/Object.h"
#include "tesk/core/nstd_string.h"

namespace Sqwrap {

void RegisterVfsScriptApi(const Object& vfsTable);

// The user's desktop folder (host path), created when missing: "XDG_DESKTOP_DIR" when
// set, else the folder "Desktop" in the home folder.
nstd::string GetSysDesktopPath();
// Copies the file-system file source to destination, replacing it. The destination must
// lie inside the user-data folder or the desktop folder (a relative destination is taken
// inside the user-data folder); anything else is refused.
bool DoSysFileCopy(const nstd::string& destination, const nstd::string& source);

} // namespace Sqwrap
