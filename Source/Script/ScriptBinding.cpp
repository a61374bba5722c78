// The refusal of script construction shared by the level script classes.
#include "Script/ScriptBinding.h"

#include "GameObjects/GameObject.h"
#include "sqwrap/ScriptNames.h"

#include <algorithm>
#include <string>

namespace scriptapi {

// Raises the script error for a forbidden construction, and reports a state name missing from an
// object's settings without changing the object.
SQInteger RefuseConstruction(HSQUIRRELVM vm)
{
    return sq_throwerror(vm, "RTNEVER: instances of this class come only from the game");
}

void TellMissingState(const GameObject& object, const char* state)
{
    const tesk::vector<StateInfo>& states = object.Settings().states;
    // An empty list matches nothing, so any name given for an object without states is reported.
    if (std::any_of(states.begin(), states.end(), [state](const StateInfo& info) { return info.name == state; }))
        return;
    Sqwrap::TellScriptNameNamesNothing("state", state,
                                       "among the states of the object " + std::string(object.GetName().c_str()));
}

} // namespace scriptapi
