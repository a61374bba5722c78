// The lookups of the names a level's content gives (tesk/core/ContentNames.h): its own objects
// and those of the other levels of the location, their states and animations, the levels, the
// level's containers, photos, cursor and visual modes, its dialog files and the files it names.
// The names it gives into the location and the game around it (hint states, tasks, belt items)
// are looked up by the owner's lookups (LevelBoardOwner::DefineLocationNames).
#pragma once

#include "tesk/core/ContentNames.h"

class Level_Board;

// Defines into names the lookups of level's names. The level and its owner outlive names.
void DefineLevelNames(tesk::NameResolver& names, const Level_Board& level);
