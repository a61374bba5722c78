// The lookup of cursor names (tesk::names::kCursor): a cursor with a fixed name or a "Cursor"
// entry of the resource manager.
#pragma once

#include "tesk/core/ContentNames.h"

namespace tesk {

void DefineCursorNames(NameResolver& names);

} // namespace tesk
