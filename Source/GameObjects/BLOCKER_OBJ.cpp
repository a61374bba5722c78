// Blocker objects: states and blocks run, the mouse never meets them.
#include "GameObjects/BLOCKER_OBJ.h"

BLOCKER_OBJ::BLOCKER_OBJ(int32_t kind) : GameObject(kind)
{
    mHighlight = Ovek::Color(kBlockerHighlight);
}
