// tesk::DraggingCursorFrames: the built-in grabbing hand of the "DRAGGING" cursor slot.
#pragma once

#include "tesk/render/CursorFrames.h"

namespace tesk {

// A 32 x 32 black-outlined white grabbing hand with its hot spot at (15, 10).
CursorFrames DraggingCursorFrames();

} // namespace tesk
