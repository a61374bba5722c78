// The refusal of script construction shared by the level script classes.
#include "Script/ScriptBinding.h"

namespace scriptapi {

SQInteger RefuseConstruction(HSQUIRRELVM vm)
{
    return sq_throwerror(vm, "RTNEVER: instances of this class come only from the game");
}

} // namespace scriptapi
