// The string ids a dialog file gives, read as the file is named (by a level's action, a hint
// state), so that a misspelt id is told when the naming file is read, not when the dialog plays.
#pragma once

#include "tesk/core/ContentNames.h"
#include "tesk/core/Vfs.h"

#include <string_view>

// The scope a dialog file is named with when its texts are those of the common table (the
// action's common_dialog): the engine's table of that id.
inline constexpr std::string_view kCommonDialogScope = "STR_COMMON";

// Adds the ids of the file's texts and answers, as string ids with `scope` (the table they are
// looked up in), at the dialog file's lines. A file that is not there or does not read adds
// nothing (it is told as that file).
void CollectDialogTextIds(const tesk::vfs::Path& file, std::string_view scope, tesk::NameUses& names);
