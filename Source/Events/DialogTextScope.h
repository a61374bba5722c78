// The scope a string id is recorded with when it names a text of the location's dialogs (a
// level's DialogPoint waits for one to end): such ids are looked up in the location's dialog
// table, "strings/Dialogs/Location_<location>.str.xml" (Dialogs/DialogFiles.h), not in the
// location's own table.
#pragma once

inline constexpr const char* kDialogTextScope = "strings/Dialogs";
