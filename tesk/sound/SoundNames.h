// The lookups of sounds and music that content names (tesk::names::kSound, kMusic): the name is
// a path without its extension, joined to the use's scope, the folder it is relative to (empty:
// the data root); a sound has a ".ogg" or ".wav" file, music an ".ogg" one.
#pragma once

#include "tesk/core/ContentNames.h"

namespace tesk::sound {

void DefineSoundNames(tesk::NameResolver& names);

} // namespace tesk::sound
