// Files named by layout and button elements, relative to the file being read.
#pragma once

#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

// folder joined with name and then extension (".xml" for scenes); false, out untouched, when
// the name is empty or would leave the folder (absolute, a drive, "..").
bool LayoutFilePath(const tesk::vfs::Path& folder, const nstd::string& name, const char* extension,
                    tesk::vfs::Path& out);
