// The script class "Level_Board": a level as its script sees it, and the making of a
// level's script object from the level file's "ScriptObj".
#pragma once

#include "sqwrap/Object.h"
#include "tesk/core/nstd_string.h"

#include <squirrel.h>

class Level_Board;

// Registers the class into the table (the table "Script") under name.
void RegisterScriptLevelBoard(const Sqwrap::Object& table, const char* name);
// Pushes the level borrowed: once the level has ended, a script that kept the instance
// gets a script error from every method. Null pushes null.
bool PushScriptLevelBoard(HSQUIRRELVM vm, Level_Board* level);
// The level's script object: the script class of path + ".nut" (run when the machine does
// not know it yet) called with the level. Null without an open script machine, or when the
// file or the class is missing (a content error) or the call gives nothing.
Sqwrap::Object MakeLevelScript(Level_Board& level, const nstd::string& path);
