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
// lie inside the scripts' folder of the user data (a relative destination is taken inside
// it); anything else is refused, the players' own files and the desktop among them.
// `full` (when given) tells whether the scripts' folder had no room for the copy.
bool DoSysFileCopy(const nstd::string& destination, const nstd::string& source, bool* full = nullptr);

} // namespace Sqwrap
