// The engine's lookups of the names content gives, defined in tesk::GlobalNames() at start,
// before any loading thread: the kinds of tesk/core/NameKinds.h, each looked up by the layer
// that owns what it names.
//
// Names that are paths (files, scenes, animation files, particle files, sounds, music) are
// joined to their use's scope, the folder they are relative to (empty: the data root). Images,
// fonts, cursors and GUI prototypes are ids of the resource manager's entries; a string id is
// looked up in the string table whose id is its scope. A reader whose names mean something of
// its own place (an image id a scene's resources declare, an animation of a button's scene)
// defines those kinds in its own resolver, which falls back on these.
#pragma once

#include "tesk/core/ContentNames.h"

namespace Ovek {

// Defines every engine kind's lookup in names (the global lookups by default). Call again to
// restore them after a test replaced one.
void DefineEngineNames(tesk::NameResolver& names = tesk::GlobalNames());

} // namespace Ovek
