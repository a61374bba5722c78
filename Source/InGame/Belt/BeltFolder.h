// The folder of the belt's file, scenes and particle systems (one for every location).
#pragma once

#include "tesk/core/Path.h"

inline tesk::vfs::Path BeltFolder() { return tesk::vfs::Path("locations\\!BeltPack"); }
